#include "common/Keys.h"
#include "plugin/QxBillNewZBTBProjectRCPPlugin.h"

#include "create/CCreateBillProjectService.h"
#include "plugin/ObjectCreator.h"
#include "rcp/extension/ExtensionRegistry.h"
#include "rcp/workbench/WorkbenchPlugin.h"

namespace {

const std::wstring PluginObjectKey = L"rcp::core::plugin::qxbillnewtbproject";

// Depth first: a "WizardPage" element contributes its page; children are walked
// whatever the parent's name. The first entry of a page class wins.
void CollectTitleImages(const rcp::IConfigurationElement& element,
                        std::unordered_map<std::wstring, std::wstring>& images)
{
    if (element.getName() == L"WizardPage") {
        std::wstring pageClass = element.getAttribute(L"class");
        if (images.find(pageClass) == images.end())
            images.emplace(pageClass, element.getAttribute(L"TitleImage"));
    }
    for (const auto& child : element.getChildren())
        if (child)
            CollectTitleImages(*child, images);
}

} // namespace

QX_REGISTER_CLASS(PluginObjectKey.c_str(), CQxBillNewZBTBProjectRCPPlugin);

CQxBillNewZBTBProjectRCPPlugin::CQxBillNewZBTBProjectRCPPlugin()
{
    common::BecomeDefaultPlugin(this);
}

CQxBillNewZBTBProjectRCPPlugin::~CQxBillNewZBTBProjectRCPPlugin()
{
    m_loadNewWizardService.reset();
    // A destroyed activator must not stay the default plug-in.
    common::LeaveDefaultPlugin(this);
}

void CQxBillNewZBTBProjectRCPPlugin::startPlugin(sof::framework::IBundleContext* context)
{
    if (context == nullptr)
        return;
    m_serviceLocator = std::make_unique<CServiceLocator>(context);
    m_loadNewWizardService = std::make_shared<CLoadNewWizardService>();
    context->registerService(keys::LoadNewWizardServiceName, m_loadNewWizardService, sof::framework::Properties());
    // The creation service: after this the registry holds its only reference.
    tessel::share_ptr<sof::framework::IService> creationService = std::make_shared<CCreateBillProjectService>();
    context->registerService(keys::CreateBillProjectServiceName, creationService, sof::framework::Properties());
}

void CQxBillNewZBTBProjectRCPPlugin::stopPlugin(sof::framework::IBundleContext*)
{
    // Neither service is unregistered: the registry keeps its own references.
    m_loadNewWizardService.reset();
    m_serviceLocator.reset();
}

CServiceLocator* CQxBillNewZBTBProjectRCPPlugin::getServiceLocator() const
{
    return m_serviceLocator.get();
}

tessel::share_ptr<rcp::ImageDescriptor> CQxBillNewZBTBProjectRCPPlugin::GetPageImageDescriptor(
    const std::wstring& pageClassKey)
{
    // A host without any "WizardPage" element is searched again on every lookup.
    if (m_pageTitleImages.empty())
        LoadPageTitleImages();
    auto it = m_pageTitleImages.find(pageClassKey);
    return rcp::WorkbenchPlugin::getImageDescriptor(it == m_pageTitleImages.end() ? std::wstring() : it->second);
}

void CQxBillNewZBTBProjectRCPPlugin::LoadPageTitleImages()
{
    rcp::IExtensionRegistry* registry = rcp::Platform::getExtensionRegistry();
    if (registry == nullptr)
        return;
    auto point = registry->getExtensionPoint(L"corvid.ui.newWizards");
    if (!point)
        return;
    for (const auto& extension : point->getExtensions())
        if (extension)
            if (auto element = extension->getConfigurationElement())
                CollectTitleImages(*element, m_pageTitleImages);
}

CQxBillNewZBTBProjectRCPPlugin* getDefaultPlugin()
{
    // Only the activator becomes the default plug-in.
    return static_cast<CQxBillNewZBTBProjectRCPPlugin*>(common::DefaultPlugin());
}
