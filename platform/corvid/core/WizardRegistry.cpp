#include "rcp/workbench/WizardRegistry.h"

#include "corvid/ExtensionRegistry.h"
#include "corvid/NewWizards.h"
#include "corvid/PluginRegistry.h"
#include "rcp/workbench/WorkbenchPlugin.h"

#include <algorithm>

namespace rcp::extensionpoint {

CustomWizardDescriptor::CustomWizardDescriptor() = default;
CustomWizardDescriptor::~CustomWizardDescriptor() = default;

tessel::share_ptr<rcp::Interface::IWizard> CustomWizardDescriptor::createWizard()
{
    return nullptr;
}

bool CustomWizardDescriptor::canFinishEarly() const
{
    return false;
}

// This descriptor makes no wizard, so no pages; a subclass whose wizard has pages says so.
bool CustomWizardDescriptor::hasPages() const
{
    return false;
}

std::wstring CustomWizardDescriptor::getId() const
{
    return GetProperty(L"wizardid");
}

std::wstring CustomWizardDescriptor::getCategory() const
{
    return GetProperty(L"category");
}

std::wstring CustomWizardDescriptor::getTitle() const
{
    return GetProperty(L"title");
}

std::wstring CustomWizardDescriptor::getSubtitle() const
{
    return GetProperty(L"subtitle");
}

tessel::share_ptr<rcp::ImageDescriptor> CustomWizardDescriptor::GetImage() const
{
    return rcp::WorkbenchPlugin::getImageDescriptor(getIcon());
}

std::wstring CustomWizardDescriptor::getIcon() const
{
    return GetProperty(L"icon");
}

std::wstring CustomWizardDescriptor::getExtension() const
{
    return GetProperty(L"extension");
}

bool CustomWizardDescriptor::GetDefault() const
{
    return m_default;
}

void CustomWizardDescriptor::SetDefault(bool isDefault)
{
    m_default = isDefault;
}

std::map<std::wstring, std::wstring>* CustomWizardDescriptor::GetProperties()
{
    return &m_properties;
}

std::wstring CustomWizardDescriptor::GetProperty(const std::wstring& key) const
{
    auto it = m_properties.find(key);
    return it == m_properties.end() ? std::wstring() : it->second;
}

void CustomWizardDescriptor::SetProperty(const std::wstring& key, const std::wstring& value)
{
    m_properties[key] = value;
}

} // namespace rcp::extensionpoint

namespace rcp {

using extensionpoint::IWizardDescriptor;

WizardRegistry::WizardRegistry() = default;
WizardRegistry::~WizardRegistry() = default;

std::vector<tessel::share_ptr<IWizardDescriptor>> WizardRegistry::getWizards() const
{
    std::lock_guard lock(m_mutex);
    std::vector<tessel::share_ptr<IWizardDescriptor>> descriptors;
    descriptors.reserve(m_byId.size());
    for (const Entry& entry : m_descriptors)
        descriptors.push_back(entry.descriptor);
    return descriptors;
}

tessel::share_ptr<IWizardDescriptor> WizardRegistry::findWizard(const std::wstring& id) const
{
    std::lock_guard lock(m_mutex);
    const auto found = m_byId.find(id);
    return found == m_byId.end() ? nullptr : found->second->descriptor;
}

void WizardRegistry::AddWizardDescriptor(const tessel::share_ptr<IWizardDescriptor>& descriptor)
{
    if (!descriptor)
        return;
    std::wstring id = descriptor->getId();
    std::lock_guard lock(m_mutex);
    if (const auto found = m_byId.find(id); found != m_byId.end()) {
        found->second->descriptor = descriptor;
        return;
    }
    m_descriptors.push_back(Entry{id, descriptor});
    m_byId.emplace(std::move(id), std::prev(m_descriptors.end()));
}

bool WizardRegistry::RemoveWizardDescriptor(const tessel::share_ptr<IWizardDescriptor>& descriptor)
{
    if (!descriptor)
        return false;
    const std::wstring id = descriptor->getId();
    std::lock_guard lock(m_mutex);
    auto found = m_byId.find(id);
    std::list<Entry>::iterator entry;
    if (found != m_byId.end() && found->second->descriptor == descriptor) {
        entry = found->second;
    } else {
        // Its id changed since it was added: look for the descriptor itself.
        entry = std::find_if(m_descriptors.begin(), m_descriptors.end(),
                             [&](const Entry& e) { return e.descriptor == descriptor; });
        if (entry == m_descriptors.end())
            return false;
        found = m_byId.find(entry->id);
    }
    if (found != m_byId.end() && found->second == entry)
        m_byId.erase(found);
    m_descriptors.erase(entry);
    return true;
}

WorkbenchPlugin* WorkbenchPlugin::getDefault()
{
    static WorkbenchPlugin workbench;
    return &workbench;
}

tessel::share_ptr<IWizardRegistry> WorkbenchPlugin::getWizardRegistry()
{
    static const tessel::share_ptr<IWizardRegistry> registry = std::make_shared<WizardRegistry>();
    return registry;
}

} // namespace rcp

namespace corvid {

const wchar_t* const DefaultWizardCategory = L"corvid.category.Other";

namespace {

using rcp::IConfigurationElement;

template <class T>
tessel::share_ptr<T> Create(const std::wstring& key)
{
    sof::framework::IObject* raw = PluginRegistry::CreateObject(key);
    if (!raw)
        return nullptr;
    tessel::share_ptr<sof::framework::IObject> object(raw);
    return tessel::dynamic_share_cast<T>(object);
}

void CollectPages(const IConfigurationElement& element, std::vector<std::wstring>& pages)
{
    for (const auto& child : element.getChildren()) {
        if (!child)
            continue;
        if (child->getName() == L"WizardPage")
            pages.push_back(child->getAttribute(L"class"));
        CollectPages(*child, pages);
    }
}

// An entry of "corvid.ui.newWizards": its attributes are its properties.
class ExtensionWizardDescriptor : public rcp::extensionpoint::CustomWizardDescriptor {
public:
    explicit ExtensionWizardDescriptor(const IConfigurationElement& element)
    {
        SetProperty(L"wizardid", element.getAttribute(L"id"));
        SetProperty(L"title", element.getAttribute(L"name"));
        const std::wstring category = element.getAttribute(L"category");
        SetProperty(L"category", category.empty() ? std::wstring(DefaultWizardCategory) : category);
        SetProperty(L"subtitle", element.getAttribute(L"description"));
        SetProperty(L"icon", element.getAttribute(L"icon"));
        SetProperty(L"extension", element.getAttribute(L"extension"));
        SetProperty(L"class", element.getAttribute(L"class"));
        // What the new-project dialog groups by and says of the entry.
        SetProperty(L"profession", element.getAttribute(L"pluginName"));
        SetProperty(L"details", element.getAttribute(L"details"));
        SetDefault(element.getAttribute(L"default") == L"true");
        m_settings.emplace_back(L"插件名称", element.getAttribute(L"pluginName"));
        m_settings.emplace_back(L"TemplatePath", element.getAttribute(L"templatePath"));
        m_settings.emplace_back(L"extension", element.getAttribute(L"extension"));
        for (const auto& child : element.getChildren())
            if (child && child->getName() == L"Setting" && !child->getAttribute(L"key").empty())
                m_settings.emplace_back(child->getAttribute(L"key"), child->getAttribute(L"value"));
        CollectPages(element, m_pages);
    }

    tessel::share_ptr<rcp::Interface::IWizard> createWizard() override
    {
        std::wstring error;
        return Make(error);
    }

    bool hasPages() const override { return !m_pages.empty(); }

    tessel::share_ptr<rcp::Interface::IWizard> Make(std::wstring& error) const
    {
        const std::wstring wizardClass = GetProperty(L"class");
        auto wizard = Create<rcp::Interface::IWizard>(wizardClass);
        if (!wizard) {
            error = L"向导 " + getId() + L" 的类 " + wizardClass + L" 不能创建向导";
            return nullptr;
        }
        // The entry's own values are there before any page exists.
        if (auto settings = wizard->getDialogSettings())
            for (const auto& [key, value] : m_settings)
                settings->put(key, value);
        for (const std::wstring& pageClass : m_pages) {
            auto page = Create<rcp::Interface::IWizardPage>(pageClass);
            if (!page) {
                error = L"向导 " + getId() + L" 的页面类 " + pageClass + L" 不能创建向导页";
                return nullptr;
            }
            wizard->addPage(page);
        }
        return wizard;
    }

private:
    std::vector<std::pair<std::wstring, std::wstring>> m_settings;
    std::vector<std::wstring> m_pages;
};

int AddWizards(const IConfigurationElement& element, rcp::WizardRegistry& registry)
{
    int added = 0;
    for (const auto& child : element.getChildren()) {
        if (!child)
            continue;
        if (child->getName() == L"wizard") {
            registry.AddWizardDescriptor(std::make_shared<ExtensionWizardDescriptor>(*child));
            ++added;
        } else {
            added += AddWizards(*child, registry);
        }
    }
    return added;
}

rcp::WizardRegistry* HostRegistry()
{
    return dynamic_cast<rcp::WizardRegistry*>(rcp::WorkbenchPlugin::getDefault()->getWizardRegistry().get());
}

} // namespace

int AddExtensionWizards(const PluginManifest& manifest)
{
    rcp::WizardRegistry* registry = HostRegistry();
    int added = 0;
    for (const auto& [point, extension] : manifest.extensions)
        if (point == L"corvid.ui.newWizards" && extension && extension->getConfigurationElement() && registry)
            added += AddWizards(*extension->getConfigurationElement(), *registry);
    return added;
}

tessel::share_ptr<rcp::Interface::IWizard> CreateNewWizard(const std::wstring& wizardId, std::wstring& error)
{
    auto descriptor = rcp::WorkbenchPlugin::getDefault()->getWizardRegistry()->findWizard(wizardId);
    if (!descriptor) {
        error = L"没有标识为 " + wizardId + L" 的新建向导";
        return nullptr;
    }
    if (auto* entry = dynamic_cast<ExtensionWizardDescriptor*>(descriptor.get()))
        return entry->Make(error);
    auto wizard = descriptor->createWizard();
    if (!wizard)
        error = L"向导 " + wizardId + L" 不能创建向导";
    return wizard;
}

void PutNewProjectValues(rcp::wizard::DialogSettings& settings, const NewProjectValues& values)
{
    std::wstring folder = values.folder;
    if (folder.empty() || folder.back() != L'\\')
        folder += L'\\';
    settings.put(L"ProName", values.name);
    settings.put(L"ProPath", folder);
    settings.put(L"RealProPath", folder);
    settings.put(L"是否为网络工程", values.network ? L"是" : L"否");
}

} // namespace corvid
