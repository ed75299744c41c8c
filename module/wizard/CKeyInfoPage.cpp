#include "wizard/CKeyInfoPage.h"

#include "common/Keys.h"
#include "common/ModuleSupport.h"
#include "wizard/KeyInfoSupport.h"

namespace {

// The settings keys the type page writes from an imported bill of quantities.
const wchar_t* const ImportedKeys[] = {L"清单规范", L"工程类别", L"电压等级", L"地区类型", L"工程所在地",
                                       L"组价方式", L"计税方式", L"本期容量", L"本期台数", L"本期单台容量",
                                       L"冷却方式", L"工程改造性质"};

std::wstring ImportNote(const std::wstring& name, const std::wstring& value)
{
    return value.empty() ? L"导入的工程量清单没有“" + name + L"”"
                         : L"导入的工程量清单的“" + name + L"”为“" + value + L"”，不在可选项中";
}

} // namespace

CKeyInfoPage::CKeyInfoPage(const std::wstring& title, tessel::share_ptr<rcp::ImageDescriptor> image,
                           bool rememberReformNature, const std::wstring& message)
    : WizardPage(keyinfo::KeyInfoPageName, title, image), m_rememberReformNature(rememberReformNature),
      m_message(message)
{
    if (!message.empty())
        setMessage(message, rcp::Interface::IMessageProvider::NONE);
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
        CaptureImported();
        FillLists();
        EnableAndShow();
    } else if (getPreviousPage() == pageShown) {
        keyinfo::Missing ignored;
        Collect(ignored);
    }
}

bool CKeyInfoPage::pageChanging(rcp::Interface::IWizardPage* targetPage)
{
    if (targetPage == this || targetPage == getPreviousPage())
        return true;
    keyinfo::Missing missing;
    if (!Collect(missing)) {
        common::ShowWarning(L"新建工程",
                            (missing.incomplete ? std::wstring(keyinfo::IncompleteMessage) : std::wstring()) +
                                missing.sentence);
        // After the message: the box gives the keyboard back to the window when it closes.
        if (missing.control)
            missing.control->setFocus();
        return false;
    }
    if (auto settings = getDialogSettings())
        keyinfo::RememberChoices(*settings, settings->get(L"专业类型"), m_rememberReformNature, m_keysNotShown);
    return true;
}

void CKeyInfoPage::widgetDefaultSelected(rcp::widgets::SelectionEvent&) {}

bool CKeyInfoPage::OwnerRowShown() const
{
    auto settings = getDialogSettings();
    if (!settings)
        return false;
    return !(IsBillOfQuantities() ||
             (settings->get(L"工程性质") == L"检修工程" && settings->get(L"专业类型") != L"变电"));
}

bool CKeyInfoPage::IsBillOfQuantities() const
{
    auto settings = getDialogSettings();
    return settings && settings->get(keys::NewProjectStage) == L"工程量清单";
}

void CKeyInfoPage::FollowLocation(rcp::widgets::Combo* altitude, rcp::widgets::Combo* location,
                                  bool locationChanged) const
{
    auto settings = getDialogSettings();
    if (!altitude || !location || !settings)
        return;
    const bool plateau = keyinfo::IsPlateau(location->getText(), settings->get(L"插件名称"));
    if (plateau && locationChanged && altitude->getItemCount() > 0 && altitude->getText() == altitude->getItem(0))
        altitude->setText(L"");
    altitude->setExplicitChoice(plateau);
}

void CKeyInfoPage::Require(rcp::widgets::Combo* combo, const std::wstring& name, keyinfo::Missing& missing) const
{
    if (missing.control || !missing.sentence.empty() || !combo)
        return;
    if (!combo->getVisible() || !combo->getEnabled() || !combo->getText().empty())
        return;
    missing.control = combo;
    std::wstring note;
    for (const auto& [noted, value] : m_importNotes)
        if (noted == name)
            note = L"（" + value + L"）";
    missing.sentence = L"请选择“" + name + L"”" + note + L"。";
}

void CKeyInfoPage::CaptureImported()
{
    auto settings = getDialogSettings();
    if (!settings || !keyinfo::IsImportStage(settings->get(keys::NewProjectStage))) {
        m_importedFile.clear();
        m_imported.clear();
        return;
    }
    // Captured once per bill: what the page writes back (the user's choices) is not the
    // bill's.
    const std::wstring file = settings->get(L"工程量清单文件");
    if (file == m_importedFile && !m_imported.empty())
        return;
    m_importedFile = file;
    m_imported.clear();
    for (const wchar_t* key : ImportedKeys)
        m_imported[key] = settings->get(key);
}

std::wstring CKeyInfoPage::ImportedValue(const std::wstring& key) const
{
    const auto found = m_imported.find(key);
    return found == m_imported.end() ? std::wstring() : found->second;
}

void CKeyInfoPage::BeginImported()
{
    m_importNotes.clear();
}

void CKeyInfoPage::FixImported(rcp::widgets::Combo* combo, const std::wstring& key, const std::wstring& name)
{
    const std::wstring value = ImportedValue(key);
    FixImported(combo, key, name, !value.empty() && combo && combo->indexOf(value) >= 0);
}

void CKeyInfoPage::FixImported(rcp::widgets::Combo* combo, const std::wstring& key, const std::wstring& name,
                               bool accepted)
{
    if (!combo)
        return;
    combo->setEnabled(!accepted);
    combo->setExplicitChoice(!accepted);
    if (!accepted)
        m_importNotes.emplace_back(name, ImportNote(name, ImportedValue(key)));
}

void CKeyInfoPage::EndImported()
{
    std::wstring text;
    for (const auto& [name, note] : m_importNotes)
        text += (text.empty() ? L"" : L"；") + note;
    if (text.empty())
        setMessage(m_message, rcp::Interface::IMessageProvider::NONE);
    else
        setMessage(text + L"，请选择。", rcp::Interface::IMessageProvider::WARNING);
}
