#include "wizard/CCreateFinishPage.h"

#include "common/DllModule.h"
#include "common/Keys.h"
#include "common/ModuleSupport.h"
#include "rcp/widgets/AutoUICreate.h"
#include "rcp/widgets/Style.h"
#include "tessel/FileToolkit.h"
#include "tessel/LibToolkit.h"
#include "tessel/Xml.h"
#include "vemo/toolkit/CommonToolkit.h"
#include "wizard/CKeyInfoPage.h"
#include "wizard/CNewTBWizard.h"
#include "wizard/KeyInfoSupport.h"

using tessel::access::CXmlDocument;
using tessel::access::CXmlElement;

namespace {

const wchar_t* const PageKey = L"corvid.rcp.wizards.CreateFinishPage";
const wchar_t* const PageName = L"新建工程——完成";

// The message under the title, with the item division by the name the product gives it.
std::wstring FixedChoicesMessage(const std::wstring& division)
{
    return L"      新建完成后，“" + division + L"”、“组价方式”选项不可再次编辑。";
}

} // namespace

CCreateFinishPage::CCreateFinishPage() : WizardPage(PageName, L"  完成", common::PageImage(PageKey))
{
    setMessage(FixedChoicesMessage(L"项目划分"), rcp::Interface::IMessageProvider::NONE);
}

CCreateFinishPage::~CCreateFinishPage() = default;

void CCreateFinishPage::createControl(rcp::widgets::Composite* parent)
{
    using namespace rcp::widgets;
    auto composite = std::make_shared<Composite>(parent, NONE);
    composite->setThemeClass(THEME_BACKGROUND_WHITE);
    AutoUICreate ui;
    ui.createView(composite.get(), CDllModule::Get().GetModuleInstance(), 221);

    m_watermark = ui.findWidget<Label>(1017);
    if (m_watermark)
        m_watermark->setImage(
            Image::win32_new(tessel::commkit::CLibToolkit::GetAppModulePath() + L"resource\\toolicon16\\watermark.bmp"));

    m_heading = std::make_shared<Label>(composite.get(), WRAP | LEFT);
    m_heading->setText(L"以下是您要新建的工程信息，请核对无误后点击“完成”按钮开始新建工程。");
    if (auto place = ui.findWidgetById(1016))
        m_heading->setBounds(place->getBounds());

    m_summary = std::make_shared<Text>(composite.get(), READ_ONLY | MULTI | BORDER | WRAP | LEFT | V_SCROLL);
    if (auto place = ui.findWidgetById(1002))
        m_summary->setBounds(place->getBounds());
    m_summary->setBackground(0xFFFFFF);
    setControl(composite);
}

// The window says which page it shows: this page's own name. (It used to repeat the key
// information page's, so the finish page was titled 设置工程基本信息.)
rcp::Interface::IWizardPage* CCreateFinishPage::getPreviousPage()
{
    if (auto* wizard = getWizard())
        wizard->setWindowTitle(PageName);
    return WizardPage::getPreviousPage();
}

bool CCreateFinishPage::BuildSummary(const rcp::wizard::DialogSettings& settings, std::wstring& summary)
{
    std::wstring division;
    return BuildSummary(settings, summary, division);
}

bool CCreateFinishPage::BuildSummary(const rcp::wizard::DialogSettings& settings, std::wstring& summary,
                                     std::wstring& division)
{
    CXmlDocument document;
    if (!document.LoadFile(CNewTBWizard::FieldConfigurationPath(settings)))
        return false;
    summary.clear();
    division = L"项目划分";
    for (const CXmlElement& field : document.GetElementRoot().GetChildElements()) {
        const std::wstring name = field.GetAttribute(L"name");
        if (field.GetAttribute(L"inFinishPage") != L"true")
            continue;
        std::wstring value = settings.get(name);
        if (value.empty())
            continue;
        if (name == keys::NewProjectStage)
            value = CCommonToolkit::ChangePrjPhaseTypeName(settings.get(keys::BillStandard), value);
        // A path as the system writes it; the settings keep the host's.
        if (name == L"工程量清单文件" || name == L"工程文件路径")
            value = tessel::commkit::CFileToolkit::GetDisplayPath(value);
        const std::wstring label = field.GetAttribute(L"label");
        const std::wstring unit = field.GetAttribute(L"unit");
        if (name == keys::ProjectCategory && !label.empty())
            division = label;
        if (!summary.empty())
            summary += L"\r\n";
        summary += (label.empty() ? name : label) + L"：" + value + (unit.empty() ? L"" : L" " + unit);
    }
    if (const std::wstring warning = keyinfo::PlateauWarning(settings); !warning.empty())
        summary += (summary.empty() ? L"" : L"\r\n\r\n") + (L"注意：" + warning);
    return true;
}

void CCreateFinishPage::pageChanged(rcp::Interface::IWizardPage*, rcp::Interface::IWizardPage* pageShown)
{
    auto settings = getDialogSettings();
    if (!settings)
        return;
    if (pageShown == this) {
        std::wstring summary;
        std::wstring division;
        if (m_summary && BuildSummary(*settings, summary, division)) {
            m_summary->setText(summary);
            setMessage(FixedChoicesMessage(division), rcp::Interface::IMessageProvider::NONE);
        }
        if (m_summary)
            m_summary->setFocus();
        return;
    }
    rcp::Interface::IWizardPage* previous = getPreviousPage();
    if (previous == pageShown)
        return;
    // What the key information page before this one does not show stays as remembered.
    const auto* keyPage = dynamic_cast<const CKeyInfoPage*>(previous);
    keyinfo::RememberChoices(*settings, settings->get(L"专业类型"), false,
                             keyPage ? keyPage->KeysNotShown() : std::vector<std::wstring>());
}

bool CCreateFinishPage::pageChanging(rcp::Interface::IWizardPage*)
{
    return true;
}
