#include "templates/CBuildParamTemplate.h"

#include "templates/TemplateFileReader.h"
#include "tessel/FileToolkit.h"

CBuildParamTemplate::CBuildParamTemplate(VemoProjectLib::IBillProject* project,
                                         tessel::share_ptr<Bill_Rcp::Service_Rcp::ITemplateConfigService> service,
                                         tessel::share_ptr<rcp::wizard::DialogSettings> settings)
    : IBuildTemplateData(std::move(service)), m_project(project), m_settings(std::move(settings))
{
}

std::wstring CBuildParamTemplate::GetTemplateName() const
{
    return L"工程参数模板";
}

std::wstring CBuildParamTemplate::GetCategoryName() const
{
    return L"";
}

bool CBuildParamTemplate::Build(std::wstring templatePath, std::wstring& error)
{
    return GuardBuild(templatePath, error, [&] {
        if (!tessel::commkit::CFileToolkit::FileExist(templatePath))
            return true;
        VemoProjectLib::IBillCommonPart* common = m_project ? m_project->GetCommonPart() : nullptr;
        VemoProjectLib::IParameterTable* parameters = common ? common->GetParameterTable() : nullptr;
        if (parameters)
            ReadTemplateStream(*parameters, templatePath, false);
        return true;
    });
}
