#include "wizard/CSelectPrjTypePage.h"

#include "check/CCheckDZBSProjectFile.h"
#include "common/DllModule.h"
#include "common/HostFolders.h"
#include "common/Keys.h"
#include "common/ModuleSupport.h"
#include "rcp/widgets/AutoUICreate.h"
#include "rcp/widgets/Display.h"
#include "rcp/widgets/Style.h"
#include "tessel/FileToolkit.h"
#include "tessel/Xml.h"
#include "vemo/common/ConfigToolkit.h"
#include "vemo/model/BillApi.h"
#include "vemo/toolkit/CommonToolkit.h"
#include "wizard/CSelectionListenerAgent.h"

#include <memory>
#include <unordered_map>

using rcp::widgets::Button;
using rcp::widgets::Control;
using tessel::access::CXmlDocument;
using tessel::access::CXmlElement;
using tessel::commkit::CFileToolkit;

namespace {

const wchar_t* const PageName = L"新建工程——选择工程类型";
const wchar_t* const PageKey = L"corvid.rcp.wizards.SelectPrjTypePage";
const wchar_t* const MessageTitle = L"新建工程";

constexpr int Radio1020 = 1020; // 新建工程量清单
constexpr int Radio1021 = 1021; // 导入工程量清单新建招标控制价
constexpr int Radio1022 = 1022; // 新建投标报价
constexpr int Radio1023 = 1023; // 新建招标控制价
constexpr int Radio1024 = 1024; // 导入工程量清单新建投标报价
constexpr int FileEdit = 1025;
constexpr int BrowseButton = 1026;
constexpr int ImportGroup = 1028;

// Stage written to "新建工程阶段" and the category of the template name's "[项目类型]".
const wchar_t* StageOf(int radio)
{
    switch (radio) {
    case Radio1020:
        return L"工程量清单";
    case Radio1023:
        return L"招标控制价";
    case Radio1021:
        return L"工程量清单导招标";
    case Radio1022:
        return L"投标报价";
    case Radio1024:
        return L"工程量清单导投标";
    default:
        return L"";
    }
}

const wchar_t* CategoryOf(int radio)
{
    switch (radio) {
    case Radio1020:
        return L"工程量清单";
    case Radio1023:
    case Radio1021:
        return L"招标控制价";
    case Radio1022:
    case Radio1024:
        return L"投标报价";
    default:
        return L"";
    }
}

// The decimal number the whole text spells, or -1.
int DecimalValue(const std::wstring& text)
{
    if (text.empty() || text.size() > 6)
        return -1;
    int value = 0;
    for (wchar_t c : text) {
        if (c < L'0' || c > L'9')
            return -1;
        value = value * 10 + (c - L'0');
    }
    return value;
}

bool Selected(const tessel::share_ptr<Button>& radio)
{
    return radio && radio->getSelection();
}

// The properties an accepted import copies, in the order they are read; "项目类型" of
// the project is written under "工程类别".
const wchar_t* const ImportedKeys[] = {L"清单规范", L"项目类型", L"电压等级", L"地区类型", L"工程所在地",
                                       L"装机容量", L"组价方式", L"本期容量", L"本期台数", L"本期单台容量",
                                       L"计税方式", L"工程深度", L"冷却方式", L"工程改造性质"};

std::wstring SettingsKeyOf(const wchar_t* importedKey)
{
    return std::wstring(importedKey) == L"项目类型" ? std::wstring(L"工程类别") : std::wstring(importedKey);
}

const wchar_t* const BoqFileKey = L"工程量清单文件";

} // namespace

CSelectPrjTypePage::CSelectPrjTypePage() : WizardPage(PageName, L"  请选择新建工程的类型", common::PageImage(PageKey))
{
    setMessage(L"     注：新建工程后，工程类型不可再调整。", rcp::Interface::IMessageProvider::NONE);
}

CSelectPrjTypePage::~CSelectPrjTypePage() = default;

void CSelectPrjTypePage::createControl(rcp::widgets::Composite* parent)
{
    BuildControls(parent, 121, false, false);
}

void CSelectPrjTypePageNB::createControl(rcp::widgets::Composite* parent)
{
    BuildControls(parent, 222, false, true);
}

void CSelectPrjTypePageTB::createControl(rcp::widgets::Composite* parent)
{
    BuildControls(parent, 333, true, true);
}

void CSelectPrjTypePage::BuildControls(rcp::widgets::Composite* parent, int templateId, bool bidSide,
                                       bool hideImportSet)
{
    auto composite = std::make_shared<rcp::widgets::Composite>(parent, rcp::widgets::NONE);
    composite->setThemeClass(rcp::widgets::THEME_BACKGROUND_WHITE);
    rcp::widgets::AutoUICreate ui;
    ui.createView(composite.get(), CDllModule::Get().GetModuleInstance(), templateId);
    setControl(composite);

    m_radio1020 = ui.findWidget<Button>(Radio1020);
    m_radio1023 = ui.findWidget<Button>(Radio1023);
    m_radio1022 = ui.findWidget<Button>(Radio1022);
    m_radio1021 = ui.findWidget<Button>(Radio1021);
    m_radio1024 = ui.findWidget<Button>(Radio1024);
    auto edit = ui.findWidget<rcp::widgets::Text>(FileEdit);
    auto browse = ui.findWidget<Button>(BrowseButton);
    auto group = ui.findWidgetById(ImportGroup);
    if (bidSide) {
        m_bidEdit = edit;
        m_bidBrowse = browse;
        m_bidGroup = group;
    } else {
        m_tenderEdit = edit;
        m_tenderBrowse = browse;
        m_tenderGroup = group;
    }
    if (group)
        group->setBackground(0xFFFFFF);
    if (hideImportSet)
        ShowImportSet(false);

    auto agent = std::make_shared<CSelectionListenerAgent>(this);
    for (const auto& control : {m_radio1020, m_radio1023, m_radio1022, m_radio1021, m_radio1024, browse})
        if (control)
            control->addSelectionListener(agent);
}

rcp::Interface::IWizardPage* CSelectPrjTypePage::getNextPage()
{
    if (auto* wizard = getWizard())
        wizard->setWindowTitle(PageName);
    return WizardPage::getNextPage();
}

void CSelectPrjTypePage::pageChanged(rcp::Interface::IWizardPage* pageLeft, rcp::Interface::IWizardPage* pageShown)
{
    if (pageShown == this) {
        // Back from the next page keeps the user's current choice and file.
        if (getNextPage() != pageLeft)
            RestoreStage();
        return;
    }
    WriteStage();
    LoadTemplateLists();
}

bool CSelectPrjTypePage::pageChanging(rcp::Interface::IWizardPage*)
{
    if (Selected(m_radio1021) || Selected(m_radio1024))
        return CheckImport();
    return true;
}

void CSelectPrjTypePage::widgetSelected(rcp::widgets::SelectionEvent& event)
{
    Control* widget = event.widget;
    if (!widget)
        return;
    auto is = [widget](const tessel::share_ptr<Button>& control) { return control && control.get() == widget; };
    if (is(m_radio1024) || is(m_radio1021)) {
        SelectOnly(widget);
        ShowImportSet(true);
    } else if (is(m_radio1020) || is(m_radio1022) || is(m_radio1023)) {
        SelectOnly(widget);
        ShowImportSet(false);
        if (auto edit = m_tenderGroup ? m_tenderEdit : m_bidEdit)
            edit->setText(L"");
        m_chosenPath.clear();
        RestoreSettingsBeforeImport();
    } else if (is(m_tenderBrowse) || is(m_bidBrowse)) {
        Browse();
    }
}

void CSelectPrjTypePage::widgetDefaultSelected(rcp::widgets::SelectionEvent&) {}

void CSelectPrjTypePage::SelectOnly(Control* radio)
{
    for (const auto& other : {m_radio1020, m_radio1023, m_radio1022, m_radio1021, m_radio1024})
        if (other && other.get() != radio && other->getSelection())
            other->setSelection(false);
}

void CSelectPrjTypePage::ShowImportSet(bool visible)
{
    const bool tender = m_tenderGroup != nullptr;
    for (const auto& control : {tender ? m_tenderGroup : m_bidGroup,
                                tessel::share_ptr<Control>(tender ? m_tenderBrowse : m_bidBrowse),
                                tessel::share_ptr<Control>(tender ? m_tenderEdit : m_bidEdit)})
        if (control)
            control->setVisible(visible);
}

void CSelectPrjTypePage::RestoreStage()
{
    CServiceLocator* locator = common::Locator();
    auto config = locator ? locator->GetUserConfigService() : nullptr;
    if (!config)
        return;
    auto settings = getDialogSettings();
    std::wstring stage = config->Get((settings ? settings->get(L"专业类型") : std::wstring()) +
                                     keys::NewProjectStage);
    const int number = DecimalValue(stage);
    if (number >= Radio1020 && number <= Radio1024)
        stage = StageOf(number);

    tessel::share_ptr<Button> picked;
    if (stage == L"招标控制价")
        picked = m_radio1023;
    else if (stage == L"工程量清单导招标")
        picked = m_radio1021;
    else if (stage == L"投标报价")
        picked = m_radio1022;
    else if (stage == L"工程量清单导投标")
        picked = m_radio1024;
    if (!picked)
        picked = m_radio1020 ? m_radio1020 : m_radio1022;

    rcp::widgets::SelectionEvent event;
    if (picked) {
        picked->setSelection(true);
        event.widget = picked.get();
    }
    widgetSelected(event);
}

std::wstring CSelectPrjTypePage::StageOfSelection() const
{
    const std::pair<const tessel::share_ptr<Button>*, int> order[] = {
        {&m_radio1020, Radio1020}, {&m_radio1022, Radio1022}, {&m_radio1024, Radio1024},
        {&m_radio1023, Radio1023}, {&m_radio1021, Radio1021}};
    for (const auto& [radio, id] : order)
        if (Selected(*radio))
            return StageOf(id);
    return {};
}

std::wstring CSelectPrjTypePage::CategoryOfSelection() const
{
    const std::pair<const tessel::share_ptr<Button>*, int> order[] = {
        {&m_radio1020, Radio1020}, {&m_radio1023, Radio1023}, {&m_radio1021, Radio1021},
        {&m_radio1024, Radio1024}, {&m_radio1022, Radio1022}};
    for (const auto& [radio, id] : order)
        if (Selected(*radio))
            return CategoryOf(id);
    return {};
}

void CSelectPrjTypePage::WriteStage()
{
    if (auto settings = getDialogSettings())
        settings->put(keys::NewProjectStage, StageOfSelection());
}

void CSelectPrjTypePage::LoadTemplateLists()
{
    auto settings = getDialogSettings();
    if (!settings)
        return;
    const std::wstring joined = settings->get(L"模板路径") + settings->get(L"模板名称");
    std::wstring name = CFileToolkit::GetFileLogicName(joined);
    common::ReplaceAll(name, L"[专业类型]", L"[" + settings->get(L"专业类型") + L"]");
    common::ReplaceAll(name, L"[项目类型]", L"[" + CategoryOfSelection() + L"]");
    CXmlDocument document;
    if (!document.LoadFile(CFileToolkit::GetFileDirectory(joined) + name))
        return;
    const CXmlElement lists = document.GetElementRoot().GetChildElement(L"Template");
    for (const CXmlElement& item : lists.GetChildElements(L"Item")) {
        std::vector<std::wstring> values;
        for (const CXmlElement& child : item.GetChildElements())
            values.push_back(child.GetAttribute(L"值"));
        settings->put(item.GetAttribute(L"名称"), values);
    }
}

std::wstring CSelectPrjTypePage::FileExtension() const
{
    CXmlDocument system;
    if (!system.LoadFile(CConfigToolkit::GetSystemDirectory() + L"System.xmd"))
        return {};
    auto settings = getDialogSettings();
    std::wstring profession = settings ? settings->get(L"专业类型") : std::wstring();
    if (profession == L"送电")
        profession = L"线路";
    return system.GetElementRoot()
        .GetChildElement(L"TemplateExtendNameList")
        .GetChildElement(L"计价" + profession + L"招标工程")
        .GetElementText();
}

void CSelectPrjTypePage::Browse()
{
    CServiceLocator* locator = common::Locator();
    auto service = locator ? locator->GetFileDialogService() : nullptr;
    service::filedialog::IQxFileDialog* dialog = service ? service->CreateFileDialog() : nullptr;
    if (!dialog)
        return;
    std::unique_ptr<service::filedialog::IQxFileDialog, void (*)(service::filedialog::IQxFileDialog*)> release(
        dialog, [](service::filedialog::IQxFileDialog* d) { d->Release(); });

    auto settings = getDialogSettings();
    auto value = [&settings](const wchar_t* key) { return settings ? settings->get(key) : std::wstring(); };
    const std::wstring extension = FileExtension();
    std::wstring profession = value(L"专业类型");
    if (profession == L"线路")
        profession = L"送电";
    dialog->SetProperties({{L"专业类型", profession}, {L"工程类型", L"工程量清单"}, {L"插件名称", value(L"插件名称")}});
    dialog->AddFilter(L"工程量清单(*" + extension + L")", L"*" + extension);
    dialog->SetTitle(L"导入工程量清单");

    auto config = locator->GetUserConfigService();
    const std::wstring tenderFolder = config ? config->Get(keys::ImportBoqForTenderPath) : std::wstring();
    const std::wstring bidFolder = config ? config->Get(keys::ImportBoqForBidPath) : std::wstring();
    if (m_tenderEdit && !tenderFolder.empty())
        dialog->SetInitialLocation(tenderFolder);
    else if (m_bidEdit && !bidFolder.empty())
        dialog->SetInitialLocation(bidFolder);
    else
        dialog->SetInitialLocation(value(L"用户工程目录"));

    const std::wstring path = dialog->Open();
    if (path.empty() || !CFileToolkit::FileExist(path))
        return;
    // The field shows the path as the system writes it; the settings keep the host's.
    if (m_tenderEdit) {
        m_tenderEdit->setText(CFileToolkit::GetDisplayPath(path));
        if (settings)
            settings->put(keys::ImportBoqForTenderPath, path);
    } else if (m_bidEdit) {
        m_bidEdit->setText(CFileToolkit::GetDisplayPath(path));
        if (settings)
            settings->put(keys::ImportBoqForBidPath, path);
    }
    m_chosenPath = path;
}

bool CSelectPrjTypePage::CheckImport()
{
    if (m_chosenPath.empty()) {
        common::ShowWarning(MessageTitle, L"请选择要导入的工程量清单！");
        return false;
    }
    if (!CCommonToolkit::CheckProjectFileLength(m_chosenPath, 220))
        return false;
    auto settings = getDialogSettings();
    auto value = [&settings](const wchar_t* key) { return settings ? settings->get(key) : std::wstring(); };
    std::wstring error;
    {
        auto checker = std::make_unique<CCheckDZBSProjectFile>(value(L"工程性质"), value(L"专业类型"),
                                                               value(L"工程创建模板"));
        if (!checker->CheckProjectFile(m_chosenPath, error)) {
            common::ShowWarning(MessageTitle, error);
            return false;
        }
    }
    // The same bill again (Back from the key information page, then Next): its values
    // were read, and what the user changed on the next page since then stays.
    const bool alreadyRead = m_importWritten && m_propertiesRead == m_chosenPath;
    KeepSettingsBeforeImport();
    if (settings)
        settings->put(BoqFileKey, m_chosenPath);
    if (alreadyRead)
        return true;
    m_propertiesRead.clear();
    if (!ReadProjectProperties(error)) {
        common::ShowWarning(MessageTitle, error);
        return false;
    }
    m_propertiesRead = m_chosenPath;
    return true;
}

bool CSelectPrjTypePage::ReadProjectProperties(std::wstring& error)
{
    const std::wstring copyPath = common::NewWorkingCopyPathIn(GetTempFolder());
    common::FileRemover removeCopy(copyPath);
    if (copyPath.empty() || !CFileToolkit::CopyFile(m_chosenPath, copyPath, true)) {
        error = L"拷贝临时文件时发生错误。";
        return false;
    }

    // Declared after the copy's remover: the project is closed and released before the copy goes.
    common::ProjectHandle project = common::OpenProject(&VemoProjectLib::IBillProject::Open, copyPath, 0);
    if (!project) {
        error = L"打开工程量清单工程失败。";
        return false;
    }

    bool ok = true;
    try {
        auto settings = getDialogSettings();
        VemoProjectLib::IBillProjectInfo* info = project->GetCommonPart()->GetProjectInfo();
        if (info && settings)
            for (const wchar_t* key : ImportedKeys)
                settings->put(SettingsKeyOf(key), info->GetInfo(key, L""));
    } catch (...) {
        error = L"读取设置工程量清单属性失败。";
        ok = false;
    }
    return ok;
}

void CSelectPrjTypePage::KeepSettingsBeforeImport()
{
    auto settings = getDialogSettings();
    if (!settings || m_importWritten)
        return;
    m_beforeImport.clear();
    m_beforeImport.emplace_back(BoqFileKey, settings->get(BoqFileKey));
    for (const wchar_t* key : ImportedKeys)
        m_beforeImport.emplace_back(SettingsKeyOf(key), settings->get(SettingsKeyOf(key)));
    m_importWritten = true;
}

void CSelectPrjTypePage::RestoreSettingsBeforeImport()
{
    auto settings = getDialogSettings();
    if (!settings || !m_importWritten)
        return;
    for (const auto& [key, value] : m_beforeImport)
        settings->put(key, value);
    m_beforeImport.clear();
    m_importWritten = false;
    m_propertiesRead.clear();
}
