#include "templates/CCostRecordBuildTemplateDataObject.h"

#include "common/ModuleSupport.h"
#include "templates/RecordConditions.h"
#include "templates/TemplateFileReader.h"
#include "templates/TemplateKinds.h"
#include "tessel/DataConvert.h"
#include "tessel/FileToolkit.h"
#include "vemo/model/Enums.h"
#include "vemo/toolkit/PrjInfoToolkit.h"

namespace {

constexpr unsigned OtherCostsKind = VemoProjectLib::kCostOther;

VemoProjectLib::ICostTable* CostTable(VemoProjectLib::IBillProject* project, unsigned kind)
{
    VemoProjectLib::ITableContainer* tables = project ? project->GetTableContainer() : nullptr;
    return tables ? tables->GetCostTable(kind) : nullptr;
}

} // namespace

CCostRecordBuildTemplateDataObject::CCostRecordBuildTemplateDataObject(
    VemoProjectLib::IBillProject* project, unsigned costKind,
    tessel::share_ptr<Bill_Rcp::Service_Rcp::ITemplateConfigService> service,
    tessel::share_ptr<rcp::wizard::DialogSettings> settings)
    : IBuildTemplateData(std::move(service)), m_project(project), m_costKind(costKind), m_settings(std::move(settings))
{
}

std::wstring CCostRecordBuildTemplateDataObject::GetTemplateName() const
{
    return GetCostTemplateName(m_costKind);
}

std::wstring CCostRecordBuildTemplateDataObject::GetCategoryName() const
{
    return GetCostKindName(m_costKind);
}

bool CCostRecordBuildTemplateDataObject::Build(std::wstring templatePath, std::wstring& error)
{
    return GuardBuild(templatePath, error, [&] {
        if (!tessel::commkit::CFileToolkit::FileExist(templatePath))
            return true;
        VemoProjectLib::ICostTable* table = CostTable(m_project, m_costKind);
        if (!table)
            return true;
        ReadTemplateStream(*table, templatePath, true);
        if (m_templateConfigService && m_settings)
            MatchRecords();
        return true;
    });
}

void CCostRecordBuildTemplateDataObject::MatchRecords()
{
    BuildCostConditions();
    m_conditions[conditions::CostType] = VemoProjectLib::bpBillItemCostTypeEnumToText(m_costKind);
    // The project's own value replaces the settings value of that one key.
    VemoProjectLib::IBillProjectInfo* info = common::ProjectInfoOf(m_project);
    if (m_costKind == OtherCostsKind)
        m_conditions[conditions::ReformNature] =
            VemoProjectLib::bpProjectReformQualityToText(info ? info->GetReformQuality() : -1);
    else
        m_conditions[conditions::ProjectNature] =
            VemoProjectLib::bpProjectQualityToText(info ? info->GetProjectQuality() : -1);
    VemoProjectLib::ICostTable* table = CostTable(m_project, m_costKind);
    MatchCostRecord(table ? table->GetRootRecord() : nullptr);
}

void CCostRecordBuildTemplateDataObject::BuildCostConditions()
{
    const rcp::wizard::DialogSettings none(L"");
    const rcp::wizard::DialogSettings& settings = m_settings ? *m_settings : none;
    PutCommonConditions(m_conditions, settings, m_project);
    m_conditions[conditions::ProjectType] =
        settings.get(CPrjInfoToolkit::BillProjectIsDEJJ(m_project) ? L"预算类型" : L"工程类型");
    m_conditions[conditions::ReformNature] = settings.get(L"工程改造性质");
    m_conditions[conditions::PluginName] = settings.get(L"插件名称");
    m_conditions[conditions::ContractorEquipmentTaxed] = L"是";
    m_conditions[conditions::RecordKind] = L"费用记录";
    m_conditions[conditions::ProfessionOwner] = GetCostProfessionName(m_costKind);
}

void CCostRecordBuildTemplateDataObject::MatchCostRecord(VemoProjectLib::ICostTableRecord* row)
{
    if (!row || !m_templateConfigService)
        return;
    if (row->GetRecordType() != -1) {
        // One value text serves the three lookups (the builder's own two, emptied for
        // each row, keep what they grew to).
        std::wstring& value = m_value;
        std::wstring& suffix = m_suffix;
        value.clear();
        suffix.clear();
        const std::wstring code = row->GetCode();
        if (m_templateConfigService->FindFormula(code, L"", m_conditions, value, suffix)) {
            if (value.empty())
                m_rowTexts.NumberTimesSuffix(row->GetNumber(), suffix, value);
            row->SetFormula(value);
        }
        if (m_templateConfigService->FindSecondValue(code, L"", m_conditions, value))
            row->SetSecondValue(value);
        if (m_templateConfigService->FindThirdValue(code, L"", m_conditions, value))
            row->SetThirdValue(value);
    }
    for (int i = 0; i < row->GetChildCount(); ++i)
        MatchCostRecord(row->GetChild(i));
}
