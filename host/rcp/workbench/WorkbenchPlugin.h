#pragma once

#include "rcp/workbench/ImageDescriptor.h"
#include "rcp/workbench/WizardRegistry.h"
#include "tessel/share_ptr.h"

#include <string>

namespace rcp {

class CORVID_API WorkbenchPlugin {
public:
    // The workbench of this host process; never null.
    static WorkbenchPlugin* getDefault();

    // The descriptor of an image key: the key names a file below the application's
    // "resource\" folder (for example "toolicon16\wizard.png"). Never null; the empty
    // key gives an empty descriptor.
    static tessel::share_ptr<ImageDescriptor> getImageDescriptor(const std::wstring& key);

    // The registry of the new-project dialog's entries (a WizardRegistry); never null.
    tessel::share_ptr<IWizardRegistry> getWizardRegistry();

private:
    WorkbenchPlugin() = default;
};

} // namespace rcp
