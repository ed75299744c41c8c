#include "wizard/CSetGWKeyInfoPage.h"

#include "common/DllModule.h"
#include "common/Keys.h"
#include "common/ModuleSupport.h"
#include "rcp/widgets/AutoUICreate.h"
#include "rcp/widgets/Style.h"
#include "wizard/CSelectionListenerAgent.h"
#include "wizard/KeyInfoSupport.h"

using rcp::widgets::Combo;

namespace {

const wchar_t* const PageKey = L"corvid.rcp.wizards.SetGWKeyInfoPage";

// The array of voltage levels for an item division; "" when the division has none.
std::wstring VoltageArray(const std::wstring& division)
{
    if (division == L"换流站工程")
        return L"换流站工程电压等级";
    if (division == L"架空输电线路工程" || division == L"通信线路工程")
        return L"架空输电线路工程电压等级";
    if (division == L"接地极极址工程")
        return L"";
    return L"电压等级";
}

} // namespace

CSetGWKeyInfoPage::CSetGWKeyInfoPage()
    : CKeyInfoPage(L"  请您填写新建工程基本信息", common::PageImage(PageKey), true,
                   L"     注：新建工程后，项目划分、组价方式不可再调整。")
{
}

CSetGWKeyInfoPage::~CSetGWKeyInfoPage() = default;

void CSetGWKeyInfoPage::createControl(rcp::widgets::Composite* parent)
{
    auto composite = std::make_shared<rcp::widgets::Composite>(parent, rcp::widgets::NONE);
    composite->setThemeClass(rcp::widgets::THEME_BACKGROUND_WHITE);
    auto settings = getDialogSettings();
    const std::wstring profession = settings ? settings->get(L"专业类型") : std::wstring();
    rcp::widgets::AutoUICreate ui;
    m_lineTemplate = profession == L"线路";
    ui.createView(composite.get(), CDllModule::Get().GetModuleInstance(), m_lineTemplate ? 334 : 220);
    setControl(composite);
    // 334 has no altitude and hides the project nature.
    if (m_lineTemplate)
        SetKeysNotShown({keys::Altitude, keys::ReformNature});

    m_division = ui.findWidget<Combo>(1037);
    m_voltage = ui.findWidget<Combo>(1038);
    m_region = ui.findWidget<Combo>(1039);
    m_location = ui.findWidget<Combo>(1045);
    m_ownerMaterial = ui.findWidget<Combo>(1041);
    m_pricing = ui.findWidget<Combo>(1044);
    m_nature = ui.findWidget<Combo>(1042);
    m_ownerMaterialLabel = ui.findWidgetById(1062);
    m_tax = ui.findWidget<Combo>(1046);
    m_altitude = ui.findWidget<Combo>(1065);
    m_altitudeLabel = ui.findWidgetById(1012);

    for (Combo* combo : {m_division.get(), m_region.get(), m_location.get()})
        if (combo)
            combo->addSelectionListener(std::make_shared<CSelectionListenerAgent>(this));

    const std::pair<Combo*, const wchar_t*> tips[] = {
        {m_pricing.get(), L"综合单价：由人材机费用及其价差、管理费、利润组成；全费用综合单价：由直接费、间接费、利润、税金组成。"},
        {m_division.get(), L"用于确定工程项目划分模板"},
        {m_region.get(), L"用于确定措施、规费项目费率"},
        {m_voltage.get(), L"用于确定措施、规费项目费率"},
        {m_location.get(), L"用于确定工程调差系数"},
        {m_ownerMaterial.get(), L"用于确定取费表、工程费用模板"},
        {m_tax.get(), L"用于确定工程所使用的计税方式"},
        {m_altitude.get(), L"用于确定人工海拔调整系数和机械海拔调整系数"}};
    for (const auto& [combo, tip] : tips)
        if (combo)
            combo->setToolTipText(tip);

    std::vector<std::wstring> restored = {keys::BillStandard, keys::ProjectCategory, keys::VoltageLevel,
                                          keys::RegionType,   keys::ProjectLocation, keys::PricingMethod,
                                          keys::TaxMethod,    keys::ReformNature};
    if (m_altitude)
        restored.push_back(keys::Altitude);
    if (settings)
        keyinfo::RestoreRemembered(*settings, restored);
}

void CSetGWKeyInfoPage::FillVoltage(const std::wstring& division, const std::wstring& value)
{
    if (!m_voltage)
        return;
    m_voltage->removeAll();
    auto settings = getDialogSettings();
    const std::wstring array = VoltageArray(division);
    if (array.empty()) {
        m_voltage->setText(L"");
        m_voltage->setEnabled(false);
        return;
    }
    keyinfo::Fill(m_voltage.get(), settings ? settings->getArray(array) : std::vector<std::wstring>());
    keyinfo::Select(m_voltage.get(), value);
}

void CSetGWKeyInfoPage::FillNature(const std::wstring& division, const std::wstring& value)
{
    if (!m_nature)
        return;
    m_nature->removeAll();
    auto settings = getDialogSettings();
    const std::wstring profession = settings ? settings->get(L"专业类型") : std::wstring();
    if (division == L"通信站工程" || profession != L"变电") {
        m_nature->setText(L"");
        m_nature->setEnabled(false);
    } else {
        keyinfo::Fill(m_nature.get(), settings->getArray(division == L"变电站工程" ? L"变电站工程性质" : L"工程性质"));
        m_nature->setEnabled(m_nature->getItemCount() > 0);
    }
    keyinfo::FitDropDown(m_nature.get());
    keyinfo::Select(m_nature.get(), value);
}

void CSetGWKeyInfoPage::FillLocationList()
{
    auto settings = getDialogSettings();
    const std::wstring region = m_region ? m_region->getText() : std::wstring();
    keyinfo::FillLocations(m_location.get(), settings ? settings->get(L"插件名称") : std::wstring(), &region);
}

void CSetGWKeyInfoPage::FillLists()
{
    auto settings = getDialogSettings();
    if (!settings)
        return;
    for (Combo* combo : {m_division.get(), m_voltage.get(), m_region.get(), m_ownerMaterial.get(), m_pricing.get(),
                         m_nature.get(), m_tax.get(), m_altitude.get()})
        if (combo)
            combo->removeAll();
    const std::wstring profession = settings->get(L"专业类型");

    keyinfo::Fill(m_division.get(),
                  settings->getArray(profession == L"变电" ? L"2014版清单规范工程类别" : L"工程类别"));
    keyinfo::Select(m_division.get(), settings->get(keys::ProjectCategory));
    keyinfo::FitDropDown(m_division.get());
    const std::wstring division = m_division ? m_division->getText() : std::wstring();

    FillVoltage(division, settings->get(keys::VoltageLevel));
    keyinfo::Fill(m_pricing.get(), settings->getArray(L"2014版清单规范组价方式"));
    keyinfo::Select(m_pricing.get(), settings->get(keys::PricingMethod));
    keyinfo::Fill(m_region.get(), settings->getArray(L"地区类型"));
    keyinfo::Select(m_region.get(), settings->get(keys::RegionType));
    FillLocationList();
    keyinfo::Select(m_location.get(), settings->get(keys::ProjectLocation));
    FillNature(division, settings->get(keys::ReformNature));
    keyinfo::Fill(m_ownerMaterial.get(), settings->getArray(L"甲供材料计入综合单价"));
    keyinfo::Select(m_ownerMaterial.get(), settings->get(keys::OwnerMaterialInUnitPrice));
    keyinfo::Fill(m_tax.get(), settings->getArray(L"2014版清单规范计税方式"));
    keyinfo::Select(m_tax.get(), settings->get(keys::TaxMethod));
    keyinfo::Fill(m_altitude.get(), settings->getArray(L"海拔高度"));
    keyinfo::Select(m_altitude.get(), settings->get(keys::Altitude));
}


bool CSetGWKeyInfoPage::AltitudeRowShown() const
{
    return m_altitude && !IsBillOfQuantities();
}

void CSetGWKeyInfoPage::EnableAndShow()
{
    auto settings = getDialogSettings();
    if (!settings)
        return;
    const std::wstring stage = settings->get(keys::NewProjectStage);
    const std::wstring profession = settings->get(L"专业类型");
    const bool ownerShown = OwnerRowShown();
    for (rcp::widgets::Control* control : {m_ownerMaterialLabel.get(), static_cast<rcp::widgets::Control*>(m_ownerMaterial.get())})
        if (control)
            control->setVisible(ownerShown);
    for (rcp::widgets::Control* control : {m_altitudeLabel.get(), static_cast<rcp::widgets::Control*>(m_altitude.get())})
        if (control)
            control->setVisible(AltitudeRowShown());

    Combo* const all[] = {m_division.get(), m_pricing.get(), m_voltage.get(), m_region.get(), m_location.get(),
                          m_ownerMaterial.get(), m_nature.get(), m_tax.get(), m_altitude.get()};
    for (Combo* combo : all)
        if (combo)
            combo->setExplicitChoice(false);
    const bool groundElectrode = m_division && m_division->getText() == L"接地极极址工程";
    BeginImported();
    if (keyinfo::IsImportStage(stage)) {
        // The bill's values, fixed where the lists offer them.
        FixImported(m_division.get(), keys::ProjectCategory, L"项目划分");
        if (groundElectrode && m_voltage)
            m_voltage->setEnabled(false);
        else
            FixImported(m_voltage.get(), keys::VoltageLevel, L"电压等级");
        FixImported(m_region.get(), keys::RegionType, L"地区类型");
        FixImported(m_pricing.get(), keys::PricingMethod, L"组价方式");
        FixImported(m_tax.get(), keys::TaxMethod, L"计税方式");
        if (m_nature)
            m_nature->setEnabled(false);
    } else {
        for (Combo* combo : {m_division.get(), m_region.get(), m_nature.get()})
            if (combo)
                combo->setEnabled(true);
        if (m_voltage)
            m_voltage->setEnabled(!groundElectrode);
        for (Combo* combo : {m_pricing.get(), m_tax.get()})
            if (combo && combo->getItemCount() > 1)
                combo->setEnabled(true);
    }
    EndImported();
    if (m_nature)
        m_nature->setEnabled(settings->get(keys::ProjectCategory) != L"通信站工程" && profession == L"变电");
    // A list without items offers nothing to choose.
    for (Combo* combo : all)
        if (combo && combo->getItemCount() == 0)
            combo->setEnabled(false);
    FollowLocation(m_altitude.get(), m_location.get(), false);
}


bool CSetGWKeyInfoPage::Collect(keyinfo::Missing& missing)
{
    auto settings = getDialogSettings();
    if (!settings)
        return false;
    auto text = [](const tessel::share_ptr<Combo>& combo) { return combo ? combo->getText() : std::wstring(); };
    // In the order Tab takes the user through the page.
    const std::pair<Combo*, const wchar_t*> line[] = {
        {m_pricing.get(), L"组价方式"}, {m_division.get(), L"项目划分"}, {m_voltage.get(), L"电压等级"},
        {m_region.get(), L"地区类型"}, {m_ownerMaterial.get(), L"甲供材料计入综合单价"},
        {m_location.get(), L"工程所在地"}, {m_nature.get(), L"工程性质"}, {m_tax.get(), L"计税方式"}};
    const std::pair<Combo*, const wchar_t*> station[] = {
        {m_pricing.get(), L"组价方式"}, {m_division.get(), L"项目划分"}, {m_nature.get(), L"工程性质"},
        {m_region.get(), L"地区类型"}, {m_voltage.get(), L"电压等级"}, {m_location.get(), L"工程所在地"},
        {m_ownerMaterial.get(), L"甲供材料计入综合单价"}, {m_tax.get(), L"计税方式"}, {m_altitude.get(), L"海拔高度"}};
    if (m_lineTemplate)
        for (const auto& [combo, name] : line)
            Require(combo, name, missing);
    else
        for (const auto& [combo, name] : station)
            Require(combo, name, missing);

    settings->put(keys::BillStandard, L"2014版");
    settings->put(keys::ProjectCategory, text(m_division));
    settings->put(keys::VoltageLevel, text(m_voltage));
    settings->put(keys::RegionType, text(m_region));
    settings->put(keys::ProjectLocation, text(m_location));
    settings->put(keys::PricingMethod, text(m_pricing));
    settings->put(keys::TaxMethod, text(m_tax));
    settings->put(keys::ReformNature, text(m_nature));
    // A row the page hides hands over nothing, as the bill of quantities' rows.
    const bool ownerShown = OwnerRowShown();
    settings->put(keys::OwnerMaterialTaxed, ownerShown ? L"招标方" : L"");
    settings->put(keys::OwnerMaterialInUnitPrice, ownerShown ? text(m_ownerMaterial) : L"");
    if (m_altitude)
        settings->put(keys::Altitude, AltitudeRowShown() ? text(m_altitude) : L"");
    return missing.sentence.empty();
}

void CSetGWKeyInfoPage::widgetSelected(rcp::widgets::SelectionEvent& event)
{
    if (!event.widget)
        return;
    if (m_division && event.widget == m_division.get()) {
        const std::wstring division = m_division->getText();
        const std::wstring voltage = m_voltage ? m_voltage->getText() : std::wstring();
        const std::wstring nature = m_nature ? m_nature->getText() : std::wstring();
        FillVoltage(division, voltage);
        if (m_voltage && !VoltageArray(division).empty())
            m_voltage->setEnabled(m_voltage->getItemCount() > 0);
        FillNature(division, nature);
    } else if (m_region && event.widget == m_region.get()) {
        FillLocationList();
        if (m_location)
            m_location->setEnabled(m_location->getItemCount() > 0);
        FollowLocation(m_altitude.get(), m_location.get(), true);
    } else if (m_location && event.widget == m_location.get()) {
        FollowLocation(m_altitude.get(), m_location.get(), true);
    }
}
