#include "rcp/wizard/Wizard.h"

#include <algorithm>

namespace rcp::wizard {

using rcp::Interface::IWizardContainer;
using rcp::Interface::IWizardPage;

Wizard::Wizard() : m_settings(std::make_shared<DialogSettings>(std::wstring())) {}
Wizard::~Wizard() = default;

void Wizard::addPage(const tessel::share_ptr<IWizardPage>& page)
{
    if (!page)
        return;
    m_pages.push_back(page);
    page->setWizard(this);
}

std::vector<tessel::share_ptr<IWizardPage>> Wizard::getPages() const
{
    return m_pages;
}

int Wizard::getPageCount() const
{
    return static_cast<int>(m_pages.size());
}

IWizardPage* Wizard::getStartingPage() const
{
    return m_pages.empty() ? nullptr : m_pages.front().get();
}

IWizardPage* Wizard::getNextPage(IWizardPage* page) const
{
    auto it = std::find_if(m_pages.begin(), m_pages.end(), [page](const auto& p) { return p.get() == page; });
    if (it == m_pages.end() || it + 1 == m_pages.end())
        return nullptr;
    return (it + 1)->get();
}

IWizardPage* Wizard::getPreviousPage(IWizardPage* page) const
{
    auto it = std::find_if(m_pages.begin(), m_pages.end(), [page](const auto& p) { return p.get() == page; });
    if (it == m_pages.end() || it == m_pages.begin())
        return nullptr;
    return (it - 1)->get();
}

IWizardContainer* Wizard::getContainer() const
{
    return m_container;
}

void Wizard::setContainer(IWizardContainer* container)
{
    m_container = container;
}

tessel::share_ptr<DialogSettings> Wizard::getDialogSettings() const
{
    return m_settings;
}

void Wizard::setDialogSettings(const tessel::share_ptr<DialogSettings>& settings)
{
    m_settings = settings;
}

tessel::share_ptr<rcp::widgets::Shell> Wizard::getShell() const
{
    return m_container ? m_container->getShell() : nullptr;
}

std::wstring Wizard::getWindowTitle() const
{
    return m_windowTitle;
}

void Wizard::setWindowTitle(const std::wstring& title)
{
    m_windowTitle = title;
    if (m_container)
        m_container->updateWindowTitle();
}

void Wizard::createPageControls(rcp::widgets::Composite* pageContainer)
{
    for (const auto& page : m_pages)
        if (!page->getControl())
            page->createControl(pageContainer);
}

bool Wizard::canFinish()
{
    return std::all_of(m_pages.begin(), m_pages.end(), [](const auto& page) { return page->isPageComplete(); });
}

bool Wizard::needsFinishButton()
{
    return true;
}

bool Wizard::setButtonVisiable()
{
    return true;
}

bool Wizard::setWizardSize(rcp::widgets::Size&)
{
    return true;
}

bool Wizard::finishWizard()
{
    return true;
}

bool Wizard::performCancel()
{
    return true;
}

} // namespace rcp::wizard
