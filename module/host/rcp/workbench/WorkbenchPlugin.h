#pragma once

#include "rcp/workbench/ImageDescriptor.h"
#include "tessel/share_ptr.h"

#include <string>

namespace rcp {

class CORVID_API WorkbenchPlugin {
public:
    // The descriptor of an image key: the key names a file below the application's
    // "resource\" folder (for example "toolicon16\wizard.png"). Never null; the empty
    // key gives an empty descriptor.
    static tessel::share_ptr<ImageDescriptor> getImageDescriptor(const std::wstring& key);
};

} // namespace rcp
