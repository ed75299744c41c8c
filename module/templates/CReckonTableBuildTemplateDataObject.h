#pragma once

#include "rcp/wizard/DialogSettings.h"
#include "templates/IBuildTemplateData.h"
#include "templates/RowTexts.h"
#include "vemo/model/BillProject.h"

// Replaces the project's fee tables (取费表) from their template file, then has the
// template configuration service fit the rows of every fee table to the project.
class CReckonTableBuildTemplateDataObject : public IBuildTemplateData {
public:
    // The project is not owned; service and settings may be null (no matching then).
    CReckonTableBuildTemplateDataObject(VemoProjectLib::IBillProject* project,
                                        tessel::share_ptr<Bill_Rcp::Service_Rcp::ITemplateConfigService> service,
                                        tessel::share_ptr<rcp::wizard::DialogSettings> settings);

    std::wstring GetTemplateName() const override;
    std::wstring GetCategoryName() const override;
    // True in every case but an exception.
    bool Build(std::wstring templatePath, std::wstring& error) override;

    // Conditions, then each fee table of the collection with its own 专业归属 and
    // 取费类型. Children that are not fee tables are passed over (and logged).
    void MatchTables(VemoProjectLib::IReckonTableCollection* collection);
    void BuildReckonConditions();
    // As for cost rows, without a third value; children that are not rows are ignored.
    void MatchReckonRecord(VemoProjectLib::ICostTableRecord* row);

    const Bill_Rcp::Service_Rcp::ConditionMap& GetConditions() const { return m_conditions; }

private:
    VemoProjectLib::IBillProject* m_project;
    tessel::share_ptr<rcp::wizard::DialogSettings> m_settings;
    Bill_Rcp::Service_Rcp::ConditionMap m_conditions;
    // The rows' value and suffix texts, and the texts made once for many rows.
    std::wstring m_value;
    std::wstring m_suffix;
    CRowTexts m_rowTexts;
};
