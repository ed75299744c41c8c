#include "templates/CJdlxFormulaTableTemplate.h"

#include "common/ModuleSupport.h"
#include "templates/RecordConditions.h"
#include "templates/TemplateFileReader.h"
#include "tessel/FileToolkit.h"
#include "tessel/Log.h"

CJdlxFormulaTableTemplate::CJdlxFormulaTableTemplate(VemoProjectLib::IBillProject* project) : m_project(project) {}

std::wstring CJdlxFormulaTableTemplate::GetTemplateName() const
{
    return L"建贷利息模板";
}

std::wstring CJdlxFormulaTableTemplate::GetCategoryName() const
{
    return L"";
}

bool CJdlxFormulaTableTemplate::Build(std::wstring templatePath, std::wstring& error)
{
    return GuardBuild(templatePath, error, [&] {
        if (!tessel::commkit::CFileToolkit::FileExist(templatePath))
            return true;
        VemoProjectLib::IBillProjectInfo* info = common::ProjectInfoOf(m_project);
        VemoProjectLib::ILoanInterestTable* loan = info ? info->GetLoanInterestTable() : nullptr;
        VemoProjectLib::ICostTable* formulas = loan ? loan->GetFormulaData() : nullptr;
        if (!formulas)
            error = TemplateFailure(templatePath, L"工程没有建设期贷款利息表");
        else if (ReadTemplateDocument(*formulas, templatePath, L"FormulaData", error))
            return true;
        tessel::commkit::CBLog::WriteLog(0, error);
        return false;
    });
}
