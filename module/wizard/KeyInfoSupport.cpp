#include "wizard/KeyInfoSupport.h"

#include "common/Keys.h"
#include "common/ModuleSupport.h"
#include "rcp/widgets/Display.h"
#include "rcp/widgets/Style.h"
#include "tessel/FileToolkit.h"
#include "tessel/StringToolkit.h"
#include "vemo/common/ConfigToolkit.h"

#include <algorithm>

namespace keyinfo {

namespace {

std::wstring AdjustmentConfiguration()
{
    return CConfigToolkit::GetSystemDirectory() + L"Template\\工程方案模板\\费率配置\\调差系数文件配置.xmd";
}

} // namespace

bool IsImportStage(const std::wstring& stage)
{
    return stage == L"工程量清单导招标" || stage == L"工程量清单导投标";
}

void Fill(rcp::widgets::Combo* combo, const std::vector<std::wstring>& items)
{
    if (!combo)
        return;
    combo->removeAll();
    combo->setItems(items);
}

void Select(rcp::widgets::Combo* combo, const std::wstring& value)
{
    if (combo)
        combo->setText(combo->indexOf(value) >= 0 ? value : std::wstring());
}

void Show(rcp::widgets::Combo* combo, const std::wstring& value)
{
    if (combo && !combo->isDropDownList())
        combo->setText(value);
    else
        Select(combo, value);
}

void FitDropDown(rcp::widgets::Combo* combo)
{
    if (!combo)
        return;
    std::wstring longest;
    for (const std::wstring& item : combo->getItems())
        if (item.size() > longest.size())
            longest = item;
    combo->setDroppedWidth(combo->getTextWidth(longest) + 26);
}

void FillLocations(rcp::widgets::Combo* combo, const std::wstring& pluginName, const std::wstring* regionType)
{
    if (!combo)
        return;
    combo->removeAll();
    CServiceLocator* locator = common::Locator();
    auto service = locator ? locator->GetTemplateConfigService() : nullptr;
    if (!service)
        return;
    Bill_Rcp::Service_Rcp::ConditionMap conditions;
    if (regionType)
        conditions[L"地区类型"] = *regionType;
    conditions[L"配置文件路径"] = AdjustmentConfiguration();
    conditions[L"插件名称"] = pluginName;
    std::wstring answer;
    std::wstring unused;
    service->FindFormula(L"工程所在地", L"", conditions, answer, unused);
    using tessel::commkit::CStringToolkit;
    const int count = CStringToolkit::CountWord(answer, L',');
    for (int word = 1; word <= count; ++word)
        combo->add(CStringToolkit::ReadWord(answer, word, L','));
    FitDropDown(combo);
}

std::vector<std::wstring> PlateauLocations(const std::wstring& pluginName)
{
    std::vector<std::wstring> locations;
    CServiceLocator* locator = common::Locator();
    auto service = locator ? locator->GetTemplateConfigService() : nullptr;
    if (!service)
        return locations;
    Bill_Rcp::Service_Rcp::ConditionMap conditions;
    conditions[L"配置文件路径"] = AdjustmentConfiguration();
    conditions[L"插件名称"] = pluginName;
    std::wstring answer;
    std::wstring unused;
    if (!service->FindFormula(L"高原地区", L"", conditions, answer, unused))
        return locations;
    using tessel::commkit::CStringToolkit;
    const int count = CStringToolkit::CountWord(answer, L',');
    for (int word = 1; word <= count; ++word)
        if (std::wstring location = CStringToolkit::ReadWord(answer, word, L','); !location.empty())
            locations.push_back(location);
    return locations;
}

bool IsPlateau(const std::wstring& location, const std::wstring& pluginName)
{
    if (location.empty())
        return false;
    const std::vector<std::wstring> plateau = PlateauLocations(pluginName);
    return std::find(plateau.begin(), plateau.end(), location) != plateau.end();
}

std::wstring PlateauSentence(const std::wstring& location, const std::wstring& profession)
{
    return L"工程所在地" + location + L"是高原地区，本工程没有选择海拔高度，按海拔" + PlainAltitude +
           L"计价；要按实际海拔计价，" +
           (profession == L"线路" ? L"请用“新建高海拔线路清单计价工程”新建。" : L"请在工程基本信息页选择海拔高度。");
}

std::wstring PlateauWarning(const rcp::wizard::DialogSettings& settings)
{
    const std::wstring location = settings.get(keys::ProjectLocation);
    if (settings.get(keys::NewProjectStage) == L"工程量清单" || !settings.get(keys::Altitude).empty() ||
        !IsPlateau(location, settings.get(L"插件名称")))
        return {};
    return PlateauSentence(location, settings.get(L"专业类型"));
}

void RememberChoices(const rcp::wizard::DialogSettings& settings, const std::wstring& profession,
                     bool withReformNature, const std::vector<std::wstring>& notShown)
{
    CServiceLocator* locator = common::Locator();
    auto config = locator ? locator->GetUserConfigService() : nullptr;
    if (!config)
        return;
    const auto remember = [&](const std::wstring& key) {
        if (std::find(notShown.begin(), notShown.end(), key) == notShown.end())
            config->Set(profession + key, settings.get(key));
    };
    const std::wstring stage = settings.get(keys::NewProjectStage);
    config->Set(profession + keys::NewProjectStage, stage);
    if (!IsImportStage(stage)) {
        std::vector<std::wstring> list = {keys::BillStandard, keys::ProjectCategory, keys::VoltageLevel,
                                          keys::RegionType,        keys::ProjectLocation, keys::PricingMethod,
                                          keys::TaxMethod,         keys::UnitCount,       keys::UnitCapacity,
                                          keys::PhaseCapacity,     keys::DesignDepth,     keys::CoolingMethod};
        if (withReformNature)
            list.push_back(keys::ReformNature);
        for (const std::wstring& key : list)
            remember(key);
    }
    if (stage != L"工程量清单")
        for (const std::wstring& key : {keys::Altitude, keys::OwnerMaterialTaxed, keys::OwnerMaterialInUnitPrice})
            remember(key);
    const std::wstring network = settings.get(L"是否为网络工程");
    if (network != L"是") {
        if (auto store = locator->GetUserConfigStore())
            store->SetValue(keys::NewProjectPath, tessel::commkit::CFileToolkit::FormatDirectory(
                                                      tessel::commkit::CFileToolkit::GetFileDirectory(
                                                          settings.get(L"工程文件路径"))));
        config->Set(keys::NewProjectPath, settings.get(L"RealProPath"));
    }
    config->Set(keys::DefaultNetworkProject, network);
}

void RestoreRemembered(rcp::wizard::DialogSettings& settings, const std::vector<std::wstring>& importableKeys)
{
    CServiceLocator* locator = common::Locator();
    auto config = locator ? locator->GetUserConfigService() : nullptr;
    if (!config)
        return;
    const std::wstring profession = settings.get(L"专业类型");
    if (!IsImportStage(settings.get(keys::NewProjectStage)))
        for (const std::wstring& key : importableKeys)
            settings.put(key, config->Get(profession + key));
    for (const std::wstring& key : {keys::OwnerMaterialTaxed, keys::OwnerMaterialInUnitPrice})
        settings.put(key, config->Get(profession + key));
}

} // namespace keyinfo
