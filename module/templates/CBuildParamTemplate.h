#pragma once

#include "rcp/wizard/DialogSettings.h"
#include "templates/IBuildTemplateData.h"
#include "vemo/model/BillProject.h"

// Reads the project parameters (工程参数) from their template file, into the table as it
// stands (it is not emptied first).
class CBuildParamTemplate : public IBuildTemplateData {
public:
    // The project is not owned.
    CBuildParamTemplate(VemoProjectLib::IBillProject* project,
                        tessel::share_ptr<Bill_Rcp::Service_Rcp::ITemplateConfigService> service,
                        tessel::share_ptr<rcp::wizard::DialogSettings> settings);

    std::wstring GetTemplateName() const override;
    std::wstring GetCategoryName() const override;
    // True in every case but an exception.
    bool Build(std::wstring templatePath, std::wstring& error) override;

private:
    VemoProjectLib::IBillProject* m_project;
    tessel::share_ptr<rcp::wizard::DialogSettings> m_settings;
};
