#include "wizard/CKeyInfoPage.h"

#include "common/ModuleSupport.h"
#include "wizard/KeyInfoSupport.h"

CKeyInfoPage::CKeyInfoPage(const std::wstring& title, tessel::share_ptr<rcp::ImageDescriptor> image,
                           bool rememberReformNature)
    : WizardPage(keyinfo::KeyInfoPageName, title, image), m_rememberReformNature(rememberReformNature)
{
}

rcp::Interface::IWizardPage* CKeyInfoPage::getPreviousPage()
{
    if (auto* wizard = getWizard())
        wizard->setWindowTitle(keyinfo::KeyInfoPageName);
    return WizardPage::getPreviousPage();
}

void CKeyInfoPage::pageChanged(rcp::Interface::IWizardPage*, rcp::Interface::IWizardPage* pageShown)
{
    if (pageShown == this) {
        FillLists();
        EnableAndShow();
    } else if (getPreviousPage() == pageShown) {
        Collect();
    }
}

bool CKeyInfoPage::pageChanging(rcp::Interface::IWizardPage* targetPage)
{
    if (targetPage == this || targetPage == getPreviousPage())
        return true;
    if (!Collect()) {
        common::ShowWarning(L"新建工程", keyinfo::IncompleteMessage);
        return false;
    }
    if (auto settings = getDialogSettings())
        keyinfo::RememberChoices(*settings, settings->get(L"专业类型"), m_rememberReformNature, m_keysNotShown);
    return true;
}
