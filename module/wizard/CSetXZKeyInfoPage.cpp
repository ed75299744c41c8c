#include "wizard/CSetXZKeyInfoPage.h"

#include "common/DllModule.h"
#include "common/HostFolders.h"
#include "common/Keys.h"
#include "common/ModuleSupport.h"
#include "rcp/widgets/AutoUICreate.h"
#include "rcp/widgets/Style.h"
#include "wizard/CSelectionListenerAgent.h"
#include "wizard/KeyInfoSupport.h"

using rcp::widgets::Combo;
using rcp::widgets::Control;

namespace {

const wchar_t* const PageKey = L"corvid.rcp.wizards.SetXZKeyInfoPage";

std::wstring VoltageArray(const std::wstring& division)
{
    return division == L"架空输电线路工程" || division == L"通信线路工程" ? L"架空输电线路工程电压等级" : L"电压等级";
}

} // namespace

// Template 219 has no region type (and no project nature, which this page does not remember).
CSetXZKeyInfoPage::CSetXZKeyInfoPage() : CKeyInfoPage(L"  请设置工程基本信息", common::PageImage(PageKey), false, L"")
{
    SetKeysNotShown({keys::RegionType});
}

CSetXZKeyInfoPage::~CSetXZKeyInfoPage() = default;

void CSetXZKeyInfoPage::createControl(rcp::widgets::Composite* parent)
{
    auto composite = std::make_shared<rcp::widgets::Composite>(parent, rcp::widgets::NONE);
    composite->setThemeClass(rcp::widgets::THEME_BACKGROUND_WHITE);
    rcp::widgets::AutoUICreate ui;
    ui.createView(composite.get(), CDllModule::Get().GetModuleInstance(), 219);
    setControl(composite);

    m_billStandard = ui.findWidget<Combo>(1071);
    m_division = ui.findWidget<Combo>(1063);
    m_voltage = ui.findWidget<Combo>(1064);
    m_location = ui.findWidget<Combo>(1045);
    m_altitude = ui.findWidget<Combo>(1065);
    m_ownerTaxed = ui.findWidget<Combo>(1066);
    m_ownerMaterial = ui.findWidget<Combo>(1067);
    m_altitudeLabel = ui.findWidgetById(1012);
    m_ownerTaxedLabel = ui.findWidgetById(1068);
    m_ownerMaterialLabel = ui.findWidgetById(1070);
    m_pricing = ui.findWidget<Combo>(1072);
    m_tax = ui.findWidget<Combo>(1046);
    m_warning = ui.findWidget<rcp::widgets::Label>(1049);
    if (m_warning)
        m_warning->setImage(GetWarningImage());

    if (m_billStandard)
        m_billStandard->addSelectionListener(std::make_shared<CSelectionListenerAgent>(this));
    if (m_division)
        m_division->addSelectionListener(std::make_shared<CSelectionListenerAgent>(this));

    const std::pair<Combo*, const wchar_t*> tips[] = {
        {m_pricing.get(), L"综合单价：由人材机费用及其价差、管理费、利润组成；全费用综合单价：由直接费、间接费、利润、税金组成。"},
        {m_division.get(), L"用于确定工程项目划分模板"},
        {m_voltage.get(), L"用于确定措施、规费项目费率"},
        {m_location.get(), L"用于确定工程调差系数"},
        {m_altitude.get(), L"用于确定人工海拔调整系数和机械海拔调整系数"},
        {m_ownerMaterial.get(), L"用于确定取费表、工程费用模板"},
        {m_billStandard.get(), L"用于确定工程所使用的清单计价规范"},
        {m_tax.get(), L"用于确定工程所使用的计税方式"},
        {m_ownerTaxed.get(), L"用于确定工程中税金的计算"}};
    for (const auto& [combo, tip] : tips)
        if (combo)
            combo->setToolTipText(tip);
    if (m_altitude)
        m_altitude->setDroppedWidth(220);

    if (auto settings = getDialogSettings())
        keyinfo::RestoreRemembered(*settings, {keys::BillStandard, keys::ProjectCategory, keys::VoltageLevel,
                                               keys::Altitude, keys::ProjectLocation, keys::PricingMethod,
                                               keys::TaxMethod});
}

void CSetXZKeyInfoPage::FillVoltage(const std::wstring& division, const std::wstring& value)
{
    auto settings = getDialogSettings();
    if (!m_voltage || !settings)
        return;
    keyinfo::Fill(m_voltage.get(), settings->getArray(VoltageArray(division)));
    keyinfo::Select(m_voltage.get(), value);
}

void CSetXZKeyInfoPage::FillLists()
{
    auto settings = getDialogSettings();
    if (!settings)
        return;
    for (Combo* combo : {m_billStandard.get(), m_division.get(), m_voltage.get(), m_altitude.get(),
                         m_ownerTaxed.get(), m_ownerMaterial.get(), m_pricing.get(), m_tax.get()})
        if (combo)
            combo->removeAll();

    std::vector<std::wstring> standards = settings->getArray(keys::BillStandard);
    CServiceLocator* locator = common::Locator();
    if (auto service = locator ? locator->GetMainModuleService() : nullptr)
        service->AdjustChoiceList(standards, settings->get(L"专业类型"));
    keyinfo::Fill(m_billStandard.get(), standards);
    keyinfo::Select(m_billStandard.get(), settings->get(keys::BillStandard));
    if (m_billStandard && standards.size() == 1) {
        m_billStandard->select(0);
        m_billStandard->setEnabled(false);
    }

    keyinfo::Fill(m_division.get(), settings->getArray(L"工程类别"));
    keyinfo::Select(m_division.get(), settings->get(keys::ProjectCategory));
    keyinfo::FitDropDown(m_division.get());
    // The voltage list follows the item division of the settings, not the combo's text.
    FillVoltage(settings->get(keys::ProjectCategory), settings->get(keys::VoltageLevel));
    keyinfo::Fill(m_pricing.get(), settings->getArray(L"2014版清单规范组价方式"));
    keyinfo::Select(m_pricing.get(), settings->get(keys::PricingMethod));
    keyinfo::Fill(m_tax.get(), settings->getArray(L"2014版清单规范计税方式"));
    keyinfo::Select(m_tax.get(), settings->get(keys::TaxMethod));
    keyinfo::Fill(m_altitude.get(), settings->getArray(L"海拔高度"));
    keyinfo::Select(m_altitude.get(), settings->get(keys::Altitude));
    keyinfo::FillLocations(m_location.get(), settings->get(L"插件名称"), nullptr);
    keyinfo::Select(m_location.get(), settings->get(keys::ProjectLocation));
    keyinfo::Fill(m_ownerTaxed.get(), settings->getArray(L"甲供材料是否计取税金"));
    keyinfo::Select(m_ownerTaxed.get(), settings->get(keys::OwnerMaterialTaxed));
    keyinfo::Fill(m_ownerMaterial.get(), settings->getArray(L"甲供材料计入综合单价"));
    keyinfo::Select(m_ownerMaterial.get(), settings->get(keys::OwnerMaterialInUnitPrice));
}

// The altitude row follows the owner-supplied row here.
bool CSetXZKeyInfoPage::RowsShown() const
{
    return OwnerRowShown();
}

void CSetXZKeyInfoPage::EnableAndShow()
{
    auto settings = getDialogSettings();
    if (!settings)
        return;
    const bool shown = RowsShown();
    for (Control* control : {m_altitudeLabel.get(), static_cast<Control*>(m_altitude.get()),
                             m_ownerMaterialLabel.get(), static_cast<Control*>(m_ownerMaterial.get())})
        if (control)
            control->setVisible(shown);

    Combo* const all[] = {m_billStandard.get(), m_division.get(), m_voltage.get(), m_location.get(),
                          m_altitude.get(), m_ownerTaxed.get(), m_ownerMaterial.get(), m_pricing.get(), m_tax.get()};
    for (Combo* combo : all)
        if (combo)
            combo->setExplicitChoice(false);
    BeginImported();
    if (keyinfo::IsImportStage(settings->get(keys::NewProjectStage))) {
        if (m_billStandard)
            m_billStandard->setEnabled(false);
        FixImported(m_division.get(), keys::ProjectCategory, L"项目划分");
        FixImported(m_voltage.get(), keys::VoltageLevel, L"电压等级");
        FixImported(m_pricing.get(), keys::PricingMethod, L"组价方式");
        FixImported(m_tax.get(), keys::TaxMethod, L"计税方式");
    } else {
        for (Combo* combo : {m_division.get(), m_voltage.get()})
            if (combo)
                combo->setEnabled(true);
        for (Combo* combo : {m_billStandard.get(), m_pricing.get(), m_tax.get()})
            if (combo && combo->getItemCount() > 1)
                combo->setEnabled(true);
    }
    EndImported();
    // A list without items offers nothing to choose.
    for (Combo* combo : all)
        if (combo && combo->getItemCount() == 0)
            combo->setEnabled(false);
    // The altitude band decides the labour and machinery of a high-altitude line.
    if (m_altitude)
        m_altitude->setExplicitChoice(true);
}

bool CSetXZKeyInfoPage::Collect(keyinfo::Missing& missing)
{
    auto settings = getDialogSettings();
    if (!settings)
        return false;
    auto text = [](const tessel::share_ptr<Combo>& combo) { return combo ? combo->getText() : std::wstring(); };
    // In the order Tab takes the user through the page.
    const std::pair<Combo*, const wchar_t*> required[] = {
        {m_pricing.get(), L"组价方式"}, {m_division.get(), L"项目划分"}, {m_voltage.get(), L"电压等级"},
        {m_location.get(), L"工程所在地"}, {m_altitude.get(), L"海拔高度"},
        {m_ownerMaterial.get(), L"甲供材料计入综合单价"}, {m_tax.get(), L"计税方式"}};
    for (const auto& [combo, name] : required)
        Require(combo, name, missing);

    settings->put(keys::BillStandard, L"2014版");
    settings->put(keys::ProjectCategory, text(m_division));
    settings->put(keys::VoltageLevel, text(m_voltage));
    settings->put(keys::ProjectLocation, text(m_location));
    settings->put(keys::PricingMethod, text(m_pricing));
    settings->put(keys::TaxMethod, text(m_tax));
    const bool shown = RowsShown();
    settings->put(keys::Altitude, shown ? text(m_altitude) : L"");
    settings->put(keys::OwnerMaterialTaxed, shown ? L"招标方" : L"");
    settings->put(keys::OwnerMaterialInUnitPrice, shown ? text(m_ownerMaterial) : L"");
    return missing.sentence.empty();
}

void CSetXZKeyInfoPage::widgetSelected(rcp::widgets::SelectionEvent& event)
{
    auto settings = getDialogSettings();
    if (!event.widget || !settings)
        return;
    if (m_division && event.widget == m_division.get()) {
        FillVoltage(m_division->getText(), m_voltage ? m_voltage->getText() : std::wstring());
        if (m_voltage)
            m_voltage->setEnabled(m_voltage->getItemCount() > 0);
    } else if (m_billStandard && event.widget == m_billStandard.get()) {
        const bool edition2014 = m_billStandard->getText() == L"2014版";
        const std::wstring pricing = m_pricing ? m_pricing->getText() : std::wstring();
        const std::wstring tax = m_tax ? m_tax->getText() : std::wstring();
        keyinfo::Fill(m_pricing.get(), settings->getArray(edition2014 ? L"2014版清单规范组价方式" : L"组价方式"));
        keyinfo::Select(m_pricing.get(), pricing);
        keyinfo::Fill(m_tax.get(), settings->getArray(edition2014 ? L"2014版清单规范计税方式" : L"计税方式"));
        keyinfo::Select(m_tax.get(), tax);
    }
}
