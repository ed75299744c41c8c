#pragma once

// Projects for the service tests: made in memory, saved to a temporary file so they
// are open under their key.

#include "TestEnv.h"

#include "vemo/model/BillApi.h"
#include "vemo/model/BillProject.h"
#include "vemo/model/Enums.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>

namespace servicetest {

struct ProjectDeleter {
    void operator()(VemoProjectLib::IBillProject* project) const
    {
        if (project)
            project->Release();
    }
};
using ProjectPtr = std::unique_ptr<VemoProjectLib::IBillProject, ProjectDeleter>;

inline ProjectPtr NewProject() { return ProjectPtr(VemoProjectLib::BILLAPI_NewBillProject()); }

inline ProjectPtr OpenProject(const std::wstring& path)
{
    ProjectPtr project = NewProject();
    EXPECT_TRUE(project->LoadProject(path, L"", 1)) << std::string(path.begin(), path.end());
    return project;
}

struct RowFields {
    std::wstring code;
    std::wstring formula;
    std::wstring rate = L"";
    double amount = 0.0;
};

// Appends a row to a parent row and answers it.
inline VemoProjectLib::ICostTableRecord* AddRow(VemoProjectLib::ICostTableRecord* parent, const RowFields& fields)
{
    VemoProjectLib::ICostTableRecord* row = parent->InsertChild(parent->GetChildCount());
    row->SetCode(fields.code);
    row->SetName(fields.code + L"名称");
    row->SetFormula(fields.formula);
    row->SetSecondValue(fields.rate);
    row->SetAmount(fields.amount);
    return row;
}

inline VemoProjectLib::ICostTableRecord* Root(VemoProjectLib::IBillProject* project, unsigned kind)
{
    return project->GetTableContainer()->GetCostTable(kind)->GetRootRecord();
}

// The amount of the row of that code at the top of the table; NaN when missing.
inline double Amount(VemoProjectLib::IBillProject* project, unsigned kind, const std::wstring& code)
{
    VemoProjectLib::ICostTableRecord* root = Root(project, kind);
    for (int i = 0; i < root->GetChildCount(); ++i)
        if (VemoProjectLib::ICostTableRecord* row = root->GetChild(i); row && row->GetCode() == code)
            return row->GetAmount();
    return std::nan("");
}

} // namespace servicetest
