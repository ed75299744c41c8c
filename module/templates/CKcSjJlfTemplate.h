#pragma once

#include "rcp/wizard/DialogSettings.h"
#include "templates/IBuildTemplateData.h"
#include "vemo/model/BillProject.h"

// Reads the survey (勘察费, fee kind 1), design (设计费, 2) or supervision (监理费, 3) fee
// table from its template file, a project document whose document element is the
// table's ("SurveyFeeTable", "DesignFeeTable", "SupervisionFeeTable").
class CKcSjJlfTemplate : public IBuildTemplateData {
public:
    // The project is not owned.
    CKcSjJlfTemplate(VemoProjectLib::IBillProject* project, int feeKind,
                     tessel::share_ptr<Bill_Rcp::Service_Rcp::ITemplateConfigService> service,
                     tessel::share_ptr<rcp::wizard::DialogSettings> settings);

    // "" for a fee kind other than 1, 2, 3.
    std::wstring GetTemplateName() const override;
    std::wstring GetCategoryName() const override;
    // True for another fee kind or a project without that table; false when the file
    // does not load as that table.
    bool Build(std::wstring templatePath, std::wstring& error) override;

    int GetFeeKind() const { return m_feeKind; }

private:
    VemoProjectLib::IBillProject* m_project;
    int m_feeKind;
    tessel::share_ptr<rcp::wizard::DialogSettings> m_settings;
};
