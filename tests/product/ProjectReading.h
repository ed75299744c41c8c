#pragma once

// Reading a created project in the product's tests: the project opened from its file and
// closed at the end of the scope, cost rows by code, sums of rows, the top nodes of a layer.

#include "tessel/HostPath.h"
#include "vemo/model/BillApi.h"
#include "vemo/model/BillProject.h"
#include "vemo/model/CostTable.h"
#include "vemo/model/ItemLayer.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace producttest {

struct Created {
    VemoProjectLib::IBillProject* project = VemoProjectLib::BILLAPI_NewBillProject();
    Created() = default;
    Created(const Created&) = delete;
    Created& operator=(const Created&) = delete;
    ~Created()
    {
        project->Close();
        project->Release();
    }
};

// The row of that code at or below `row`, depth first; null when there is none.
inline VemoProjectLib::ICostTableRecord* Find(VemoProjectLib::ICostTableRecord* row, const std::wstring& code)
{
    if (!row || row->GetCode() == code)
        return row;
    for (int i = 0; i < row->GetChildCount(); ++i)
        if (VemoProjectLib::ICostTableRecord* found = Find(row->GetChild(i), code))
            return found;
    return nullptr;
}

// The sum of the amounts of the rows of those codes; a missing row fails the test.
inline double Sum(VemoProjectLib::ICostTable* table, const std::vector<std::wstring>& codes)
{
    double sum = 0;
    for (const std::wstring& code : codes) {
        VemoProjectLib::ICostTableRecord* row = table ? Find(table->GetRootRecord(), code) : nullptr;
        EXPECT_NE(row, nullptr) << tessel::path::ToPosix((table ? table->GetName() + L" " : std::wstring()) + code);
        sum += row ? row->GetAmount() : 0;
    }
    return sum;
}

inline std::vector<std::wstring> TopNodes(VemoProjectLib::IItemLayerManager* layer)
{
    std::vector<std::wstring> names;
    for (int i = 0; layer && i < layer->GetItemCount(); ++i)
        names.push_back(layer->GetItem(i)->GetName());
    return names;
}

} // namespace producttest
