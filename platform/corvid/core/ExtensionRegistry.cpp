#include "corvid/ExtensionRegistry.h"

#include "tessel/HostPath.h"
#include "tessel/Xml.h"

namespace corvid {

namespace {

using tessel::access::CXmlElement;

class ConfigurationElement : public rcp::IConfigurationElement {
public:
    explicit ConfigurationElement(const CXmlElement& element)
        : m_name(element.GetElementName()), m_attributes(element.GetAttributes())
    {
        for (const CXmlElement& child : element.GetChildElements())
            m_children.push_back(std::make_shared<ConfigurationElement>(child));
    }

    std::wstring getName() const override { return m_name; }
    std::wstring getAttribute(const std::wstring& name) const override
    {
        for (const auto& [key, value] : m_attributes)
            if (key == name)
                return value;
        return {};
    }
    std::vector<std::pair<std::wstring, std::wstring>> getAttributes() const override { return m_attributes; }
    std::vector<tessel::share_ptr<rcp::IConfigurationElement>> getChildren() const override { return m_children; }

private:
    std::wstring m_name;
    std::vector<std::pair<std::wstring, std::wstring>> m_attributes;
    std::vector<tessel::share_ptr<rcp::IConfigurationElement>> m_children;
};

class Extension : public rcp::IExtension {
public:
    Extension(std::wstring contributor, tessel::share_ptr<rcp::IConfigurationElement> element)
        : m_contributor(std::move(contributor)), m_element(std::move(element))
    {
    }
    std::wstring getContributor() const override { return m_contributor; }
    tessel::share_ptr<rcp::IConfigurationElement> getConfigurationElement() const override { return m_element; }

private:
    std::wstring m_contributor;
    tessel::share_ptr<rcp::IConfigurationElement> m_element;
};

class ExtensionPoint : public rcp::IExtensionPoint {
public:
    ExtensionPoint(std::wstring id, std::vector<tessel::share_ptr<rcp::IExtension>> extensions)
        : m_id(std::move(id)), m_extensions(std::move(extensions))
    {
    }
    std::wstring getId() const override { return m_id; }
    std::vector<tessel::share_ptr<rcp::IExtension>> getExtensions() const override { return m_extensions; }

private:
    std::wstring m_id;
    std::vector<tessel::share_ptr<rcp::IExtension>> m_extensions;
};

} // namespace

bool ReadPluginManifest(const std::string& posixPath, PluginManifest& manifest, std::wstring& error)
{
    const std::wstring shown = tessel::path::FromPosix(posixPath);
    tessel::access::CXmlDocument document;
    if (!document.LoadFile(shown)) {
        error = L"插件清单 " + shown + L" 无法读取：" + document.GetLastError();
        return false;
    }
    CXmlElement root = document.GetElementRoot();
    if (root.GetElementName() != L"plugin") {
        error = L"插件清单 " + shown + L" 的文档元素不是 <plugin>";
        return false;
    }
    PluginManifest result;
    result.id = root.GetAttribute(L"id");
    result.name = root.GetAttribute(L"name");
    result.library = root.GetAttribute(L"library");
    result.activator = root.GetAttribute(L"activator");
    if (result.id.empty()) {
        error = L"插件清单 " + shown + L" 没有插件标识（id）";
        return false;
    }
    for (const CXmlElement& extension : root.GetChildElements(L"extension")) {
        std::wstring point = extension.GetAttribute(L"point");
        if (point.empty()) {
            error = L"插件清单 " + shown + L" 有一个没有 point 的 <extension>";
            return false;
        }
        result.extensions.emplace_back(
            point, std::make_shared<Extension>(result.id, std::make_shared<ConfigurationElement>(extension)));
    }
    manifest = std::move(result);
    return true;
}

tessel::share_ptr<rcp::IExtensionPoint> ExtensionRegistry::getExtensionPoint(const std::wstring& id) const
{
    std::lock_guard lock(m_mutex);
    auto it = m_points.find(id);
    if (it == m_points.end())
        return nullptr;
    return std::make_shared<ExtensionPoint>(id, it->second);
}

void ExtensionRegistry::AddManifest(const PluginManifest& manifest)
{
    std::lock_guard lock(m_mutex);
    for (const auto& [point, extension] : manifest.extensions)
        m_points[point].push_back(extension);
}

void ExtensionRegistry::Clear()
{
    std::lock_guard lock(m_mutex);
    m_points.clear();
}

ExtensionRegistry& ExtensionRegistry::Instance()
{
    static ExtensionRegistry registry;
    return registry;
}

} // namespace corvid

namespace rcp {

IExtensionRegistry* Platform::getExtensionRegistry()
{
    return &corvid::ExtensionRegistry::Instance();
}

} // namespace rcp
