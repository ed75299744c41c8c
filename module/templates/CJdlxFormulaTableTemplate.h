#pragma once

#include "templates/IBuildTemplateData.h"
#include "vemo/model/BillProject.h"

// Reads the construction-loan interest formula table (建贷利息) from its template file, a
// project document whose document element is the table's "FormulaData".
class CJdlxFormulaTableTemplate : public IBuildTemplateData {
public:
    // The project is not owned.
    explicit CJdlxFormulaTableTemplate(VemoProjectLib::IBillProject* project);

    std::wstring GetTemplateName() const override;
    std::wstring GetCategoryName() const override;
    // False when the project has no loan-interest table or the file does not load as
    // that table.
    bool Build(std::wstring templatePath, std::wstring& error) override;

private:
    VemoProjectLib::IBillProject* m_project;
};
