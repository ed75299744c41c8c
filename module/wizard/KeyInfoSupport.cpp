#include "wizard/KeyInfoSupport.h"

#include "common/ModuleSupport.h"
#include "plugin/Keys.h"
#include "rcp/widgets/Display.h"
#include "rcp/widgets/Style.h"
#include "tessel/FileToolkit.h"
#include "tessel/StringToolkit.h"
#include "vemo/common/ConfigToolkit.h"

#include <algorithm>

namespace keyinfo {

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
    conditions[L"配置文件路径"] =
        CConfigToolkit::GetSystemDirectory() + L"Template\\工程方案模板\\费率配置\\调差系数文件配置.xmd";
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
