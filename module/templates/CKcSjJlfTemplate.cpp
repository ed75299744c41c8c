#include "templates/CKcSjJlfTemplate.h"

#include "templates/TemplateFileReader.h"
#include "tessel/FileToolkit.h"
#include "tessel/Log.h"

namespace {

struct FeeKind {
    const wchar_t* templateName;
    const wchar_t* element;
};

constexpr FeeKind FeeKinds[] = {
    {L"勘察费模板", L"SurveyFeeTable"},
    {L"设计费模板", L"DesignFeeTable"},
    {L"监理费模板", L"SupervisionFeeTable"},
};

const FeeKind* Find(int feeKind)
{
    return feeKind >= 1 && feeKind <= 3 ? &FeeKinds[feeKind - 1] : nullptr;
}

VemoProjectLib::ICostTable* FeeTable(VemoProjectLib::IBillProject* project, int feeKind)
{
    VemoProjectLib::ITableContainer* tables = project ? project->GetTableContainer() : nullptr;
    if (!tables)
        return nullptr;
    switch (feeKind) {
    case 1:
        return tables->GetSurveyFeeTable();
    case 2:
        return tables->GetDesignFeeTable();
    case 3:
        return tables->GetSupervisionFeeTable();
    default:
        return nullptr;
    }
}

} // namespace

CKcSjJlfTemplate::CKcSjJlfTemplate(VemoProjectLib::IBillProject* project, int feeKind,
                                   tessel::share_ptr<Bill_Rcp::Service_Rcp::ITemplateConfigService> service,
                                   tessel::share_ptr<rcp::wizard::DialogSettings> settings)
    : IBuildTemplateData(std::move(service)), m_project(project), m_feeKind(feeKind), m_settings(std::move(settings))
{
}

std::wstring CKcSjJlfTemplate::GetTemplateName() const
{
    const FeeKind* kind = Find(m_feeKind);
    return kind ? kind->templateName : L"";
}

std::wstring CKcSjJlfTemplate::GetCategoryName() const
{
    return L"";
}

bool CKcSjJlfTemplate::Build(std::wstring templatePath, std::wstring& error)
{
    return GuardBuild(templatePath, error, [&] {
        if (!tessel::commkit::CFileToolkit::FileExist(templatePath))
            return true;
        const FeeKind* kind = Find(m_feeKind);
        VemoProjectLib::ICostTable* table = kind ? FeeTable(m_project, m_feeKind) : nullptr;
        if (!table)
            return true;
        if (ReadTemplateDocument(*table, templatePath, kind->element, error))
            return true;
        tessel::commkit::CBLog::WriteLog(0, error);
        return false;
    });
}
