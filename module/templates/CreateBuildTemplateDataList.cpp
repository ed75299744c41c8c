#include "templates/CreateBuildTemplateDataList.h"

#include "common/ModuleSupport.h"
#include "templates/CBuildParamTemplate.h"
#include "templates/CCostRecordBuildTemplateDataObject.h"
#include "templates/CItemLayerBuildTemplateDataObject.h"
#include "templates/CJdlxFormulaTableTemplate.h"
#include "templates/CKcSjJlfTemplate.h"
#include "templates/CReckonTableBuildTemplateDataObject.h"
#include "templates/RecordConditions.h"
#include "vemo/model/Enums.h"
#include "vemo/model/ProjectInfoItems.h"
#include "vemo/toolkit/PrjInfoToolkit.h"

#include <memory>

using namespace VemoProjectLib;

namespace {

enum class Builder { FeeTables, Layer, Cost, Parameters, LoanInterest, FeeRate };

struct Step {
    Builder builder;
    unsigned kind = 0;      // layer or cost kind flag, or fee kind
    bool lineOnly = false;  // only for a 线路 project (profession 0)
};

constexpr Step EveryProject[] = {
    {Builder::FeeTables},
    {Builder::Layer, kLayerBuilding}, {Builder::Layer, kLayerInstall}, {Builder::Layer, kLayerLine},
    {Builder::Layer, kLayerDemolish}, {Builder::Layer, kLayerDebrisBuilding}, {Builder::Layer, kLayerDebrisInstall},
    {Builder::Layer, kLayerDebris},
    {Builder::Cost, kCostMeasureBuilding}, {Builder::Cost, kCostMeasureInstall}, {Builder::Cost, kCostMeasureLine},
    {Builder::Cost, kCostMeasureDemolish},
    {Builder::Layer, kLayerMeasureBuilding}, {Builder::Layer, kLayerMeasureInstall}, {Builder::Layer, kLayerMeasureLine},
    {Builder::Layer, kLayerMeasureDemolish},
    {Builder::Cost, kCostFeeBuilding}, {Builder::Cost, kCostFeeInstall}, {Builder::Cost, kCostFeeLine},
    {Builder::Cost, kCostFeeDemolish},
    {Builder::Cost, kCostOtherBid}, {Builder::Cost, kCostOtherTender},
    {Builder::Layer, kLayerDaywork},
    {Builder::Cost, kCostProject},
};
static_assert(std::size(EveryProject) == 24);

constexpr Step BudgetPhase[] = {
    {Builder::Cost, kCostSummary},
    {Builder::Parameters},
    {Builder::LoanInterest},
    {Builder::Cost, kCostAuxiliary}, {Builder::Cost, kCostSiteLand}, {Builder::Cost, kCostOther},
    {Builder::FeeRate, 1}, {Builder::FeeRate, 2},
    {Builder::FeeRate, 3, true},
    {Builder::Cost, kCostPriceDiffBuilding}, {Builder::Cost, kCostPriceDiffInstall}, {Builder::Cost, kCostPriceDiffLine},
};
static_assert(std::size(BudgetPhase) == 12);

constexpr Step RegionalEdition{Builder::Layer, kLayerComponent};
const std::wstring RegionalEditionName = L"Pelorin";

tessel::share_ptr<Bill_Rcp::Service_Rcp::ITemplateConfigService> TemplateConfigService()
{
    CServiceLocator* locator = common::Locator();
    return locator ? locator->GetTemplateConfigService() : nullptr;
}

std::unique_ptr<IBuildTemplateData> Make(const Step& step, VemoProjectLib::IBillProject* project,
                                         const tessel::share_ptr<Bill_Rcp::Service_Rcp::ITemplateConfigService>& service,
                                         const tessel::share_ptr<rcp::wizard::DialogSettings>& settings)
{
    switch (step.builder) {
    case Builder::FeeTables:
        return std::make_unique<CReckonTableBuildTemplateDataObject>(project, service, settings);
    case Builder::Layer:
        return std::make_unique<CItemLayerBuildTemplateDataObject>(project, step.kind);
    case Builder::Cost:
        return std::make_unique<CCostRecordBuildTemplateDataObject>(project, step.kind, service, settings);
    case Builder::Parameters:
        return std::make_unique<CBuildParamTemplate>(project, service, settings);
    case Builder::LoanInterest:
        return std::make_unique<CJdlxFormulaTableTemplate>(project);
    case Builder::FeeRate:
        return std::make_unique<CKcSjJlfTemplate>(project, static_cast<int>(step.kind), service, settings);
    }
    return nullptr;
}

} // namespace

void CreateBuildTemplateDataList(std::vector<IBuildTemplateData*>& list, VemoProjectLib::IBillProject* project,
                                 const tessel::share_ptr<rcp::wizard::DialogSettings>& settings)
{
    const auto service = TemplateConfigService();
    auto append = [&](const Step& step) {
        std::unique_ptr<IBuildTemplateData> builder = Make(step, project, service, settings);
        list.push_back(builder.get());
        builder.release();
    };
    for (const Step& step : EveryProject)
        append(step);

    VemoProjectLib::IBillProjectInfo* info = common::ProjectInfoOf(project);
    if (CPrjInfoToolkit::BillProjectIsGYSPhase(project)) {
        const bool line = info && info->GetProfession() == kProfessionLine;
        for (const Step& step : BudgetPhase)
            if (!step.lineOnly || line)
                append(step);
    }
    const std::wstring edition =
        info ? info->GetInfo(VemoProjectLib::ProjectInfoEnumToText(VemoProjectLib::kInfoRegionalEdition), L"") : std::wstring();
    if (edition == RegionalEditionName)
        append(RegionalEdition);
}

void DestroyBuildTemplateDataList(std::vector<IBuildTemplateData*>& list) noexcept
{
    for (IBuildTemplateData* builder : list)
        delete builder;
    list.clear();
}
