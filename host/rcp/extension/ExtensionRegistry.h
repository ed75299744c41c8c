#pragma once

#include "sof/framework/IObject.h"
#include "tessel/share_ptr.h"

#include <string>
#include <utility>
#include <vector>

namespace rcp {

// One element of a plug-in's contribution: name, attributes and children, as written
// in its plugin.xml.
class CORVID_API IConfigurationElement : public virtual sof::framework::IObject {
public:
    virtual std::wstring getName() const = 0;
    // "" when the attribute is absent.
    virtual std::wstring getAttribute(const std::wstring& name) const = 0;
    virtual std::vector<std::pair<std::wstring, std::wstring>> getAttributes() const = 0;
    virtual std::vector<tessel::share_ptr<IConfigurationElement>> getChildren() const = 0;
};

// One contribution to an extension point.
class CORVID_API IExtension : public virtual sof::framework::IObject {
public:
    // The identifier of the contributing plug-in.
    virtual std::wstring getContributor() const = 0;
    // The extension's own element; its children are the contributed elements.
    virtual tessel::share_ptr<IConfigurationElement> getConfigurationElement() const = 0;
};

class CORVID_API IExtensionPoint : public virtual sof::framework::IObject {
public:
    virtual std::wstring getId() const = 0;
    // Contributions in the order the plug-ins were loaded.
    virtual std::vector<tessel::share_ptr<IExtension>> getExtensions() const = 0;
};

class CORVID_API IExtensionRegistry : public virtual sof::framework::IObject {
public:
    // The extension point of that id, or null when no plug-in contributes to it.
    virtual tessel::share_ptr<IExtensionPoint> getExtensionPoint(const std::wstring& id) const = 0;
};

class CORVID_API Platform {
public:
    static IExtensionRegistry* getExtensionRegistry();
};

} // namespace rcp
