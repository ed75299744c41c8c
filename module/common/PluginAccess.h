#pragma once

// What the folders below the plug-in's entry reach of its activator: the service
// locator and the wizard pages' title images. The activator registers itself here when
// it is constructed and leaves when it is destroyed, so nothing below it includes the
// activator; a build without the activator (the fuzz targets) simply finds none.

#include "rcp/workbench/ImageDescriptor.h"
#include "tessel/share_ptr.h"

#include <string>

class CServiceLocator;

namespace common {

class IPluginAccess {
public:
    // Null before start and after stop.
    virtual CServiceLocator* getServiceLocator() const = 0;

    // The title image of a wizard page class (its "TitleImage" in the plug-in manifest);
    // the descriptor of the empty key for a page that is not listed.
    virtual tessel::share_ptr<rcp::ImageDescriptor> GetPageImageDescriptor(const std::wstring& pageClassKey) = 0;

protected:
    ~IPluginAccess() = default;
};

// The activator constructed last; null before the first and once that one is destroyed.
IPluginAccess* DefaultPlugin();

// For the activator only: becomes the default plug-in; Leave(plugin) clears it when
// plugin is still the default one.
void BecomeDefaultPlugin(IPluginAccess* plugin);
void LeaveDefaultPlugin(const IPluginAccess* plugin);

} // namespace common
