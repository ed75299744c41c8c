/*
 * Creates a wizard from its declaration in the corvid.ui.newWizards extension point. The
 * declaration is searched for by id, its class attribute is turned into an object through
 * PluginRegistry, and each WizardPage child then becomes a page of that object. Any failing step
 * yields null and a text in error, which stays untouched on success.
 */
#include "corvid/NewWizards.h"

#include "corvid/PluginRegistry.h"
#include "rcp/extension/ExtensionRegistry.h"

namespace corvid {

namespace {

using rcp::IConfigurationElement;

// Searches depth first and tests an element before its children, so wizards nested in other
// elements are found too and the first match in document order wins.
tessel::share_ptr<IConfigurationElement> FindWizard(const tessel::share_ptr<IConfigurationElement>& element,
                                                    const std::wstring& id)
{
    if (!element)
        return nullptr;
    if (element->getName() == L"wizard" && element->getAttribute(L"id") == id)
        return element;
    for (const auto& child : element->getChildren())
        if (auto found = FindWizard(child, id))
            return found;
    return nullptr;
}

template <class T>
tessel::share_ptr<T> Create(const std::wstring& key)
{
    sof::framework::IObject* raw = PluginRegistry::CreateObject(key);
    if (!raw)
        return nullptr;
    // The holder is set up before the cast, so an object that is not a T is let go on return and
    // the caller sees null.
    tessel::share_ptr<sof::framework::IObject> object(raw);
    return tessel::dynamic_share_cast<T>(object);
}

} // namespace

tessel::share_ptr<rcp::Interface::IWizard> CreateNewWizard(const std::wstring& wizardId, std::wstring& error)
{
    rcp::IExtensionRegistry* registry = rcp::Platform::getExtensionRegistry();
    auto point = registry ? registry->getExtensionPoint(L"corvid.ui.newWizards") : nullptr;
    tessel::share_ptr<IConfigurationElement> element;
    if (point)
        for (const auto& extension : point->getExtensions())
            if (!element)
                element = FindWizard(extension->getConfigurationElement(), wizardId);
    if (!element) {
        error = L"no wizard \"" + wizardId + L"\" in corvid.ui.newWizards";
        return nullptr;
    }
    std::wstring wizardClass = element->getAttribute(L"class");
    auto wizard = Create<rcp::Interface::IWizard>(wizardClass);
    if (!wizard) {
        error = L"wizard \"" + wizardId + L"\": class \"" + wizardClass + L"\" answers no wizard";
        return nullptr;
    }
    // Only direct children count, and pages are added in declaration order. One page that cannot
    // be created gives up the whole wizard.
    for (const auto& child : element->getChildren()) {
        if (child->getName() != L"WizardPage")
            continue;
        std::wstring pageClass = child->getAttribute(L"class");
        auto page = Create<rcp::Interface::IWizardPage>(pageClass);
        if (!page) {
            error = L"wizard \"" + wizardId + L"\": page class \"" + pageClass + L"\" answers no wizard page";
            return nullptr;
        }
        wizard->addPage(page);
    }
    return wizard;
}

} // namespace corvid
