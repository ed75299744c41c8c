#pragma once

#include "rcp/wizard/DialogSettings.h"
#include "templates/IBuildTemplateData.h"
#include "templates/RowTexts.h"
#include "vemo/model/BillProject.h"

// Replaces the cost table of one kind flag from its template file, then has the
// template configuration service fit its rows to the project.
class CCostRecordBuildTemplateDataObject : public IBuildTemplateData {
public:
    // The project is not owned; service and settings may be null (no matching then).
    CCostRecordBuildTemplateDataObject(VemoProjectLib::IBillProject* project, unsigned costKind,
                                       tessel::share_ptr<Bill_Rcp::Service_Rcp::ITemplateConfigService> service,
                                       tessel::share_ptr<rcp::wizard::DialogSettings> settings);

    std::wstring GetTemplateName() const override;
    std::wstring GetCategoryName() const override;
    // The rows are matched also when the file did not open (the standard template's
    // rows are then fitted); true in every case but an exception.
    bool Build(std::wstring templatePath, std::wstring& error) override;

    // Conditions, then every row of the table from its root.
    void MatchRecords();
    // Refills the conditions from the settings and the project.
    void BuildCostConditions();
    // Fits the row (unless its type is -1) and then its children, depth first. Null is ignored.
    void MatchCostRecord(VemoProjectLib::ICostTableRecord* row);

    unsigned GetCostKind() const { return m_costKind; }
    const Bill_Rcp::Service_Rcp::ConditionMap& GetConditions() const { return m_conditions; }

private:
    VemoProjectLib::IBillProject* m_project;
    unsigned m_costKind;
    tessel::share_ptr<rcp::wizard::DialogSettings> m_settings;
    Bill_Rcp::Service_Rcp::ConditionMap m_conditions;
    // The rows' value and suffix texts, and the texts made once for many rows.
    std::wstring m_value;
    std::wstring m_suffix;
    CRowTexts m_rowTexts;
};
