#include "templates/CReckonTableBuildTemplateDataObject.h"

#include "common/ModuleSupport.h"
#include "templates/RecordConditions.h"
#include "templates/TemplateFileReader.h"
#include "tessel/DataConvert.h"
#include "tessel/FileToolkit.h"
#include "tessel/Log.h"

CReckonTableBuildTemplateDataObject::CReckonTableBuildTemplateDataObject(
    VemoProjectLib::IBillProject* project, tessel::share_ptr<Bill_Rcp::Service_Rcp::ITemplateConfigService> service,
    tessel::share_ptr<rcp::wizard::DialogSettings> settings)
    : IBuildTemplateData(std::move(service)), m_project(project), m_settings(std::move(settings))
{
}

std::wstring CReckonTableBuildTemplateDataObject::GetTemplateName() const
{
    return L"取费表模板";
}

std::wstring CReckonTableBuildTemplateDataObject::GetCategoryName() const
{
    return L"";
}

bool CReckonTableBuildTemplateDataObject::Build(std::wstring templatePath, std::wstring& error)
{
    return GuardBuild(templatePath, error, [&] {
        if (!tessel::commkit::CFileToolkit::FileExist(templatePath))
            return true;
        VemoProjectLib::IFeeTableContainer* container = m_project ? m_project->GetFeeTableContainer() : nullptr;
        if (!container) {
            tessel::commkit::CBLog::WriteLog(0, templatePath + L"未读入：工程没有取费表");
            return true;
        }
        VemoProjectLib::IReckonTableCollection* collection = container->GetFeeTables();
        if (collection)
            ReadTemplateStream(*collection, templatePath, true);
        if (m_templateConfigService && m_settings)
            MatchTables(collection);
        return true;
    });
}

void CReckonTableBuildTemplateDataObject::MatchTables(VemoProjectLib::IReckonTableCollection* collection)
{
    BuildReckonConditions();
    if (!collection)
        return;
    for (int i = 0; i < collection->GetChildCount(); ++i) {
        VemoProjectLib::IBillNode* child = collection->GetChild(i);
        auto* table = dynamic_cast<VemoProjectLib::IReckonTable*>(child);
        if (!table) {
            tessel::commkit::CBLog::WriteLog(
                0, L"取费表中第" + std::to_wstring(i + 1) + L"项（" + (child ? child->GetNodeType() : L"非数据元素") +
                       L"）不是取费表，未匹配");
            continue;
        }
        m_conditions[conditions::ProfessionOwner] = GetReckonProfessionName(table->GetProfessionNumber());
        m_conditions[conditions::FeeType] = table->GetFeeType();
        MatchReckonRecord(table->GetRootRecord());
    }
}

void CReckonTableBuildTemplateDataObject::BuildReckonConditions()
{
    const rcp::wizard::DialogSettings none(L"");
    const rcp::wizard::DialogSettings& settings = m_settings ? *m_settings : none;
    PutCommonConditions(m_conditions, settings, m_project);
    VemoProjectLib::IBillProjectInfo* info = common::ProjectInfoOf(m_project);
    auto projectValue = [info](const wchar_t* key) { return info ? info->GetInfo(key, L"") : std::wstring(); };
    m_conditions[conditions::ProjectType] = settings.get(L"预算类型");
    m_conditions[conditions::ReformNature] = settings.get(L"工程改造性质");
    m_conditions[conditions::PluginName] = settings.get(L"插件名称");
    m_conditions[conditions::CoolingMethod] = settings.get(L"冷却方式");
    m_conditions[conditions::PricingKind] = projectValue(L"计价方式");
    m_conditions[conditions::StringingType] = projectValue(L"架线类型");
    m_conditions[conditions::ContractorEquipmentTaxed] = L"是";
    m_conditions[conditions::RecordKind] = L"取费记录";
    m_conditions[conditions::CreationTemplate] = projectValue(L"工程创建模板");
}

void CReckonTableBuildTemplateDataObject::MatchReckonRecord(VemoProjectLib::ICostTableRecord* row)
{
    if (!row || !m_templateConfigService)
        return;
    if (row->GetRecordType() != -1) {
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
    }
    for (int i = 0; i < row->GetChildCount(); ++i)
        MatchReckonRecord(row->GetChild(i));
}
