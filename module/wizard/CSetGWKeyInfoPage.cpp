#include "wizard/CSetGWKeyInfoPage.h"

#include "common/ModuleSupport.h"
#include "plugin/DllModule.h"
#include "plugin/Keys.h"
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

CSetGWKeyInfoPage::CSetGWKeyInfoPage() : CKeyInfoPage(L"  请您填写新建工程基本信息", common::PageImage(PageKey), true)
{
    setMessage(L"     注：新建工程后，项目划分、组价方式不可再调整。", rcp::Interface::IMessageProvider::NONE);
}

CSetGWKeyInfoPage::~CSetGWKeyInfoPage() = default;

void CSetGWKeyInfoPage::createControl(rcp::widgets::Composite* parent)
{
    auto composite = std::make_shared<rcp::widgets::Composite>(parent, rcp::widgets::NONE);
    composite->setThemeClass(rcp::widgets::THEME_BACKGROUND_WHITE);
    auto settings = getDialogSettings();
    const std::wstring profession = settings ? settings->get(L"专业类型") : std::wstring();
    rcp::widgets::AutoUICreate ui;
    ui.createView(composite.get(), CDllModule::Get().GetModuleInstance(), profession == L"线路" ? 334 : 220);
    setControl(composite);
    // Neither template has an altitude; 334 hides the project nature.
    if (profession == L"线路")
        SetKeysNotShown({keys::Altitude, keys::ReformNature});
    else
        SetKeysNotShown({keys::Altitude});

    m_division = ui.findWidget<Combo>(1037);
    m_voltage = ui.findWidget<Combo>(1038);
    m_region = ui.findWidget<Combo>(1039);
    m_location = ui.findWidget<Combo>(1045);
    m_ownerMaterial = ui.findWidget<Combo>(1041);
    m_pricing = ui.findWidget<Combo>(1044);
    m_nature = ui.findWidget<Combo>(1042);
    m_ownerMaterialLabel = ui.findWidgetById(1062);

    if (m_division)
        m_division->addSelectionListener(std::make_shared<CSelectionListenerAgent>(this));
    if (m_region)
        m_region->addSelectionListener(std::make_shared<CSelectionListenerAgent>(this));

    const std::pair<Combo*, const wchar_t*> tips[] = {
        {m_pricing.get(), L"综合单价：由人材机费用及其价差、管理费、利润组成；全费用综合单价：由直接费、间接费、利润、税金组成。"},
        {m_division.get(), L"用于确定工程项目划分模板"},
        {m_region.get(), L"用于确定措施、规费项目费率"},
        {m_voltage.get(), L"用于确定措施、规费项目费率"},
        {m_location.get(), L"用于确定工程调差系数"},
        {m_ownerMaterial.get(), L"用于确定取费表、工程费用模板"}};
    for (const auto& [combo, tip] : tips)
        if (combo)
            combo->setToolTipText(tip);

    if (settings)
        keyinfo::RestoreRemembered(*settings, {keys::BillStandard, keys::ProjectCategory, keys::VoltageLevel,
                                               keys::RegionType, keys::ProjectLocation, keys::PricingMethod,
                                               keys::TaxMethod, keys::ReformNature});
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
        m_nature->setEnabled(true);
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
                         m_nature.get()})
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
}

void CSetGWKeyInfoPage::EnableAndShow()
{
    auto settings = getDialogSettings();
    if (!settings)
        return;
    const std::wstring stage = settings->get(keys::NewProjectStage);
    const std::wstring profession = settings->get(L"专业类型");
    const bool hideOwner = stage == L"工程量清单" || (settings->get(L"工程性质") == L"检修工程" && profession != L"变电");
    for (rcp::widgets::Control* control : {m_ownerMaterialLabel.get(), static_cast<rcp::widgets::Control*>(m_ownerMaterial.get())})
        if (control)
            control->setVisible(!hideOwner);

    if (keyinfo::IsImportStage(stage)) {
        for (Combo* combo : {m_division.get(), m_voltage.get(), m_region.get(), m_pricing.get(), m_nature.get()})
            if (combo)
                combo->setEnabled(false);
    } else {
        for (Combo* combo : {m_division.get(), m_region.get(), m_nature.get()})
            if (combo)
                combo->setEnabled(true);
        if (m_voltage)
            m_voltage->setEnabled(!m_division || m_division->getText() != L"接地极极址工程");
        if (m_pricing && m_pricing->getItemCount() > 1)
            m_pricing->setEnabled(true);
    }
    if (m_nature)
        m_nature->setEnabled(settings->get(keys::ProjectCategory) != L"通信站工程" && profession == L"变电");
}

bool CSetGWKeyInfoPage::Collect()
{
    auto settings = getDialogSettings();
    if (!settings)
        return false;
    auto text = [](const tessel::share_ptr<Combo>& combo) { return combo ? combo->getText() : std::wstring(); };
    auto enabled = [](const tessel::share_ptr<Combo>& combo) { return combo && combo->getEnabled(); };
    const std::wstring division = text(m_division);
    const std::wstring pricing = text(m_pricing);
    const std::wstring region = text(m_region);
    const std::wstring location = text(m_location);
    const std::wstring voltage = text(m_voltage);
    const std::wstring nature = text(m_nature);
    bool ok = !division.empty() && !pricing.empty() && !region.empty() && !location.empty();
    if (voltage.empty() && enabled(m_voltage))
        ok = false;
    if (nature.empty() && enabled(m_nature))
        ok = false;

    settings->put(keys::BillStandard, L"2014版");
    settings->put(keys::ProjectCategory, division);
    settings->put(keys::VoltageLevel, voltage);
    settings->put(keys::RegionType, region);
    settings->put(keys::ProjectLocation, location);
    settings->put(keys::PricingMethod, pricing);
    settings->put(keys::TaxMethod, L"增值税");
    settings->put(keys::ReformNature, nature);
    if (settings->get(keys::NewProjectStage) != L"工程量清单") {
        const std::wstring owner = text(m_ownerMaterial);
        settings->put(keys::OwnerMaterialTaxed, L"招标方");
        settings->put(keys::OwnerMaterialInUnitPrice, owner);
        if (owner.empty())
            ok = false;
    } else {
        settings->put(keys::OwnerMaterialTaxed, L"");
        settings->put(keys::OwnerMaterialInUnitPrice, L"");
    }
    return ok;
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
            m_voltage->setEnabled(true);
        FillNature(division, nature);
    } else if (m_region && event.widget == m_region.get()) {
        FillLocationList();
    }
}

void CSetGWKeyInfoPage::widgetDefaultSelected(rcp::widgets::SelectionEvent&) {}
