#include "wizard/CSetFDKeyInfoPage.h"

#include "common/DllModule.h"
#include "common/Keys.h"
#include "common/ModuleSupport.h"
#include "rcp/widgets/AutoUICreate.h"
#include "rcp/widgets/Style.h"
#include "wizard/CSelectionListenerAgent.h"
#include "wizard/KeyInfoSupport.h"

using rcp::widgets::Combo;
using rcp::widgets::Control;

namespace {

const wchar_t* const PageKey = L"corvid.rcp.wizards.SetFDKeyInfoPage";

constexpr int MaxUnitCount = 999;
constexpr std::int64_t MaxThousandths = 100000LL * 1000;

std::wstring Trimmed(const std::wstring& text)
{
    const auto first = text.find_first_not_of(L" \t\u3000");
    if (first == std::wstring::npos)
        return {};
    return text.substr(first, text.find_last_not_of(L" \t\u3000") - first + 1);
}

// The digit of an ASCII or full-width digit character, -1 for any other.
int Digit(wchar_t c)
{
    if (c >= L'0' && c <= L'9')
        return c - L'0';
    if (c >= L'\uFF10' && c <= L'\uFF19')
        return c - L'\uFF10';
    return -1;
}

std::wstring Text(const tessel::share_ptr<Combo>& combo)
{
    return combo ? combo->getText() : std::wstring();
}

// The settings array of the plant type's own list ("燃煤发电工程本期单台容量").
std::vector<std::wstring> PlantList(const rcp::wizard::DialogSettings& settings, const std::wstring& plantType,
                                    const wchar_t* list)
{
    return plantType.empty() ? std::vector<std::wstring>() : settings.getArray(plantType + list);
}

} // namespace

CSetFDKeyInfoPage::CSetFDKeyInfoPage()
    : CKeyInfoPage(L"  请您填写新建工程基本信息", common::PageImage(PageKey), true,
                   L"     注：新建工程后，电厂类型、组价方式不可再调整。")
{
    // No voltage level: a plant is priced by its type and size.
    SetKeysNotShown({keys::VoltageLevel});
}

CSetFDKeyInfoPage::~CSetFDKeyInfoPage() = default;

std::optional<int> CSetFDKeyInfoPage::ParseUnitCount(const std::wstring& text)
{
    const std::wstring trimmed = Trimmed(text);
    if (trimmed.empty() || trimmed.size() > 3)
        return std::nullopt;
    int count = 0;
    for (wchar_t c : trimmed) {
        const int digit = Digit(c);
        if (digit < 0)
            return std::nullopt;
        count = count * 10 + digit;
    }
    if (count < 1 || count > MaxUnitCount)
        return std::nullopt;
    return count;
}

std::optional<std::int64_t> CSetFDKeyInfoPage::ParseMegawatts(const std::wstring& text)
{
    const std::wstring trimmed = Trimmed(text);
    std::int64_t whole = 0;
    std::int64_t fraction = 0;
    int wholeDigits = 0;
    int decimals = -1; // -1: no point yet
    for (wchar_t c : trimmed) {
        if ((c == L'.' || c == L'\uFF0E') && decimals < 0) {
            decimals = 0;
            continue;
        }
        const int digit = Digit(c);
        if (digit < 0)
            return std::nullopt;
        if (decimals < 0) {
            if (++wholeDigits > 6)
                return std::nullopt;
            whole = whole * 10 + digit;
        } else {
            if (++decimals > 3)
                return std::nullopt;
            fraction = fraction * 10 + digit;
        }
    }
    if (wholeDigits == 0 || decimals == 0)
        return std::nullopt;
    for (int d = decimals < 0 ? 0 : decimals; d < 3; ++d)
        fraction *= 10;
    const std::int64_t thousandths = whole * 1000 + fraction;
    if (thousandths <= 0 || thousandths > MaxThousandths)
        return std::nullopt;
    return thousandths;
}

std::wstring CSetFDKeyInfoPage::MegawattsText(std::int64_t thousandths)
{
    std::wstring text = std::to_wstring(thousandths / 1000);
    std::int64_t fraction = thousandths % 1000;
    if (fraction == 0)
        return text;
    std::wstring decimals = std::to_wstring(fraction + 1000).substr(1);
    while (!decimals.empty() && decimals.back() == L'0')
        decimals.pop_back();
    return text + L"." + decimals;
}

void CSetFDKeyInfoPage::createControl(rcp::widgets::Composite* parent)
{
    auto composite = std::make_shared<rcp::widgets::Composite>(parent, rcp::widgets::NONE);
    composite->setThemeClass(rcp::widgets::THEME_BACKGROUND_WHITE);
    rcp::widgets::AutoUICreate ui;
    ui.createView(composite.get(), CDllModule::Get().GetModuleInstance(), 224);
    setControl(composite);

    m_pricing = ui.findWidget<Combo>(1044);
    m_plantType = ui.findWidget<Combo>(1037);
    m_unitCapacity = ui.findWidget<Combo>(1050);
    m_unitCount = ui.findWidget<Combo>(1051);
    m_capacity = ui.findWidget<Combo>(1052);
    m_cooling = ui.findWidget<Combo>(1053);
    m_nature = ui.findWidget<Combo>(1042);
    m_region = ui.findWidget<Combo>(1039);
    m_altitude = ui.findWidget<Combo>(1065);
    m_location = ui.findWidget<Combo>(1045);
    m_ownerMaterial = ui.findWidget<Combo>(1041);
    m_tax = ui.findWidget<Combo>(1046);
    m_altitudeLabel = ui.findWidgetById(1012);
    m_ownerMaterialLabel = ui.findWidgetById(1062);

    for (Combo* combo : {m_plantType.get(), m_unitCapacity.get(), m_unitCount.get(), m_region.get(), m_location.get()})
        if (combo)
            combo->addSelectionListener(std::make_shared<CSelectionListenerAgent>(this));

    const std::pair<Combo*, const wchar_t*> tips[] = {
        {m_pricing.get(), L"综合单价：由人材机费用及其价差、管理费、利润组成；全费用综合单价：由直接费、间接费、利润、税金组成。"},
        {m_plantType.get(), L"用于确定工程项目划分模板和措施项目费率"},
        {m_unitCapacity.get(), L"用于确定按台计的项目的机组容量调整系数和措施项目费率"},
        {m_unitCount.get(), L"本期建设的机组台数"},
        {m_capacity.get(), L"本期建设的装机容量：本期台数×本期单台容量"},
        {m_cooling.get(), L"用于确定冷却设备的调整系数"},
        {m_region.get(), L"用于确定措施、规费项目费率"},
        {m_location.get(), L"用于确定工程调差系数"},
        {m_altitude.get(), L"用于确定人工海拔调整系数和机械海拔调整系数"},
        {m_ownerMaterial.get(), L"用于确定取费表、工程费用模板"},
        {m_tax.get(), L"用于确定工程所使用的计税方式"}};
    for (const auto& [combo, tip] : tips)
        if (combo)
            combo->setToolTipText(tip);

    if (auto settings = getDialogSettings())
        keyinfo::RestoreRemembered(*settings, {keys::BillStandard, keys::ProjectCategory, keys::RegionType,
                                               keys::ProjectLocation, keys::PricingMethod, keys::TaxMethod,
                                               keys::ReformNature, keys::UnitCapacity, keys::UnitCount,
                                               keys::PhaseCapacity, keys::CoolingMethod, keys::Altitude});
}

bool CSetFDKeyInfoPage::HasUnits() const
{
    auto settings = getDialogSettings();
    return settings && !PlantList(*settings, Text(m_plantType), L"本期单台容量").empty();
}

void CSetFDKeyInfoPage::ApplyPlantType(const std::wstring& unitCapacity, const std::wstring& unitCount,
                                       const std::wstring& capacity, const std::wstring& cooling)
{
    auto settings = getDialogSettings();
    if (!settings)
        return;
    const std::wstring plantType = Text(m_plantType);
    const std::vector<std::wstring> units = PlantList(*settings, plantType, L"本期单台容量");
    keyinfo::Fill(m_unitCapacity.get(), units);
    keyinfo::Select(m_unitCapacity.get(), unitCapacity);
    if (units.empty()) {
        // A plant without units (a solar plant) is as large as its capacity says.
        keyinfo::Fill(m_unitCount.get(), {});
        keyinfo::Fill(m_capacity.get(), PlantList(*settings, plantType, L"本期容量"));
        keyinfo::Show(m_capacity.get(), capacity);
    } else {
        keyinfo::Fill(m_unitCount.get(), settings->getArray(L"本期台数"));
        keyinfo::Show(m_unitCount.get(), unitCount);
        keyinfo::Fill(m_capacity.get(), {});
    }
    for (Combo* combo : {m_unitCapacity.get(), m_unitCount.get()})
        if (combo)
            combo->setEnabled(!units.empty());
    if (m_capacity)
        m_capacity->setEnabled(units.empty() && !plantType.empty());
    const std::vector<std::wstring> coolings = PlantList(*settings, plantType, L"冷却方式");
    keyinfo::Fill(m_cooling.get(), coolings);
    keyinfo::Select(m_cooling.get(), cooling);
    if (m_cooling)
        m_cooling->setEnabled(!coolings.empty());
    ShowCapacity();
}

void CSetFDKeyInfoPage::ShowCapacity()
{
    if (!m_capacity || !HasUnits())
        return;
    const std::optional<int> count = ParseUnitCount(Text(m_unitCount));
    const std::optional<std::int64_t> unit = ParseMegawatts(Text(m_unitCapacity));
    m_capacity->setText(count && unit ? MegawattsText(*count * *unit) : std::wstring());
}

void CSetFDKeyInfoPage::FillLocationList()
{
    auto settings = getDialogSettings();
    const std::wstring region = Text(m_region);
    keyinfo::FillLocations(m_location.get(), settings ? settings->get(L"插件名称") : std::wstring(), &region);
}

void CSetFDKeyInfoPage::FillLists()
{
    auto settings = getDialogSettings();
    if (!settings)
        return;
    for (Combo* combo : {m_pricing.get(), m_plantType.get(), m_nature.get(), m_region.get(), m_altitude.get(),
                         m_ownerMaterial.get(), m_tax.get()})
        if (combo)
            combo->removeAll();
    keyinfo::Fill(m_pricing.get(), settings->getArray(L"2014版清单规范组价方式"));
    keyinfo::Select(m_pricing.get(), settings->get(keys::PricingMethod));
    keyinfo::Fill(m_plantType.get(), settings->getArray(L"工程类别"));
    keyinfo::Select(m_plantType.get(), settings->get(keys::ProjectCategory));
    keyinfo::FitDropDown(m_plantType.get());
    ApplyPlantType(settings->get(keys::UnitCapacity), settings->get(keys::UnitCount),
                   settings->get(keys::PhaseCapacity), settings->get(keys::CoolingMethod));
    keyinfo::Fill(m_nature.get(), settings->getArray(L"工程性质"));
    keyinfo::Select(m_nature.get(), settings->get(keys::ReformNature));
    keyinfo::Fill(m_region.get(), settings->getArray(L"地区类型"));
    keyinfo::Select(m_region.get(), settings->get(keys::RegionType));
    FillLocationList();
    keyinfo::Select(m_location.get(), settings->get(keys::ProjectLocation));
    keyinfo::Fill(m_altitude.get(), settings->getArray(L"海拔高度"));
    keyinfo::Select(m_altitude.get(), settings->get(keys::Altitude));
    keyinfo::Fill(m_ownerMaterial.get(), settings->getArray(L"甲供材料计入综合单价"));
    keyinfo::Select(m_ownerMaterial.get(), settings->get(keys::OwnerMaterialInUnitPrice));
    keyinfo::Fill(m_tax.get(), settings->getArray(L"2014版清单规范计税方式"));
    keyinfo::Select(m_tax.get(), settings->get(keys::TaxMethod));
}


bool CSetFDKeyInfoPage::AltitudeRowShown() const
{
    return !IsBillOfQuantities();
}

void CSetFDKeyInfoPage::EnableAndShow()
{
    auto settings = getDialogSettings();
    if (!settings)
        return;
    for (Control* control : {m_ownerMaterialLabel.get(), static_cast<Control*>(m_ownerMaterial.get())})
        if (control)
            control->setVisible(OwnerRowShown());
    for (Control* control : {m_altitudeLabel.get(), static_cast<Control*>(m_altitude.get())})
        if (control)
            control->setVisible(AltitudeRowShown());

    Combo* const all[] = {m_pricing.get(),  m_plantType.get(), m_unitCapacity.get(), m_unitCount.get(),
                          m_capacity.get(), m_cooling.get(),   m_nature.get(),       m_region.get(),
                          m_altitude.get(), m_location.get(),  m_ownerMaterial.get(), m_tax.get()};
    for (Combo* combo : all)
        if (combo)
            combo->setExplicitChoice(false);
    for (Combo* combo : {m_plantType.get(), m_nature.get(), m_region.get()})
        if (combo)
            combo->setEnabled(true);
    BeginImported();
    if (keyinfo::IsImportStage(settings->get(keys::NewProjectStage))) {
        // The bill's plant and units, fixed where they fit the lists.
        FixImported(m_plantType.get(), keys::ProjectCategory, L"电厂类型");
        FixImported(m_pricing.get(), keys::PricingMethod, L"组价方式");
        FixImported(m_region.get(), keys::RegionType, L"地区类型");
        FixImported(m_tax.get(), keys::TaxMethod, L"计税方式");
        if (HasUnits()) {
            FixImported(m_unitCapacity.get(), keys::UnitCapacity, L"本期单台容量");
            FixImported(m_unitCount.get(), keys::UnitCount, L"本期台数",
                        ParseUnitCount(ImportedValue(keys::UnitCount)).has_value());
        } else if (m_capacity && m_capacity->getEnabled()) {
            FixImported(m_capacity.get(), keys::PhaseCapacity, L"本期容量",
                        ParseMegawatts(ImportedValue(keys::PhaseCapacity)).has_value());
        }
        if (m_cooling && m_cooling->getItemCount() > 0)
            FixImported(m_cooling.get(), keys::CoolingMethod, L"冷却方式");
    } else {
        for (Combo* combo : {m_pricing.get(), m_tax.get()})
            if (combo && combo->getItemCount() > 1)
                combo->setEnabled(true);
    }
    EndImported();
    // A list without items offers nothing to choose; the typed ones take any number.
    for (Combo* combo : all)
        if (combo && combo->getItemCount() == 0 && combo->isDropDownList())
            combo->setEnabled(false);
    FollowLocation(m_altitude.get(), m_location.get(), false);
}


bool CSetFDKeyInfoPage::Collect(keyinfo::Missing& missing)
{
    auto settings = getDialogSettings();
    if (!settings)
        return false;
    const std::optional<int> count = ParseUnitCount(Text(m_unitCount));
    const std::optional<std::int64_t> capacity = ParseMegawatts(Text(m_capacity));
    // In the order Tab takes the user through the page; a typed number that cannot be
    // right is named where it stands.
    const auto wrongNumber = [&missing](Combo* combo, const std::wstring& sentence) {
        if (!missing.sentence.empty() || !combo || !combo->getVisible() || !combo->getEnabled() ||
            combo->getText().empty())
            return;
        missing.control = combo;
        missing.sentence = sentence + L"（现为“" + combo->getText() + L"”），请重新填写。";
        missing.incomplete = false;
    };
    Require(m_pricing.get(), L"组价方式", missing);
    Require(m_plantType.get(), L"电厂类型", missing);
    Require(m_unitCapacity.get(), L"本期单台容量", missing);
    Require(m_unitCount.get(), L"本期台数", missing);
    if (!count)
        wrongNumber(m_unitCount.get(), L"本期台数应为 1 至 999 的整数");
    Require(m_capacity.get(), L"本期容量", missing);
    if (!capacity)
        wrongNumber(m_capacity.get(), L"本期容量应为大于 0、不超过 100000 的兆瓦数，最多三位小数");
    Require(m_cooling.get(), L"冷却方式", missing);
    Require(m_nature.get(), L"工程性质", missing);
    Require(m_region.get(), L"地区类型", missing);
    Require(m_altitude.get(), L"海拔高度", missing);
    Require(m_location.get(), L"工程所在地", missing);
    Require(m_ownerMaterial.get(), L"甲供材料计入综合单价", missing);
    Require(m_tax.get(), L"计税方式", missing);

    settings->put(keys::BillStandard, L"2014版");
    settings->put(keys::ProjectCategory, Text(m_plantType));
    settings->put(keys::PricingMethod, Text(m_pricing));
    settings->put(keys::TaxMethod, Text(m_tax));
    settings->put(keys::RegionType, Text(m_region));
    settings->put(keys::ProjectLocation, Text(m_location));
    settings->put(keys::ReformNature, Text(m_nature));
    const bool units = HasUnits();
    settings->put(keys::UnitCapacity, units ? Text(m_unitCapacity) : L"");
    settings->put(keys::UnitCount, units && count ? std::to_wstring(*count) : (units ? Text(m_unitCount) : L""));
    if (units) {
        const std::optional<std::int64_t> unit = ParseMegawatts(Text(m_unitCapacity));
        settings->put(keys::PhaseCapacity, count && unit ? MegawattsText(*count * *unit) : L"");
    } else {
        settings->put(keys::PhaseCapacity, capacity ? MegawattsText(*capacity) : Text(m_capacity));
    }
    // A plant type without cooling methods (a wind farm, a solar plant) has none.
    settings->put(keys::CoolingMethod, m_cooling && m_cooling->getItemCount() > 0 ? Text(m_cooling) : L"");
    const bool ownerShown = OwnerRowShown();
    settings->put(keys::OwnerMaterialTaxed, ownerShown ? L"招标方" : L"");
    settings->put(keys::OwnerMaterialInUnitPrice, ownerShown ? Text(m_ownerMaterial) : L"");
    settings->put(keys::Altitude, AltitudeRowShown() ? Text(m_altitude) : L"");
    return missing.sentence.empty();
}

void CSetFDKeyInfoPage::widgetSelected(rcp::widgets::SelectionEvent& event)
{
    if (!event.widget)
        return;
    if (m_plantType && event.widget == m_plantType.get()) {
        ApplyPlantType(Text(m_unitCapacity), Text(m_unitCount), Text(m_capacity), Text(m_cooling));
    } else if ((m_unitCapacity && event.widget == m_unitCapacity.get()) ||
               (m_unitCount && event.widget == m_unitCount.get())) {
        ShowCapacity();
    } else if (m_region && event.widget == m_region.get()) {
        FillLocationList();
        if (m_location)
            m_location->setEnabled(m_location->getItemCount() > 0);
        FollowLocation(m_altitude.get(), m_location.get(), true);
    } else if (m_location && event.widget == m_location.get()) {
        FollowLocation(m_altitude.get(), m_location.get(), true);
    }
}

void CSetFDKeyInfoPage::widgetModified(rcp::widgets::SelectionEvent& event)
{
    if (m_unitCount && event.widget == m_unitCount.get())
        ShowCapacity();
}
