#pragma once

#include "vemo/model/CostTable.h"
#include "vemo/model/ItemLayer.h"

#include <vector>

namespace VemoProjectLib {

// The project's item-division layers and cost tables by single-bit kind flag, and the
// survey, design and supervision fee-rate tables. Every getter answers null when the
// project has no such table.
class VEMO_API ITableContainer {
public:
    virtual IItemLayerManager* GetItemLayer(unsigned kind) = 0;
    virtual ICostTable* GetCostTable(unsigned kind) = 0;
    virtual ICostTable* GetSurveyFeeTable() = 0;
    virtual ICostTable* GetDesignFeeTable() = 0;
    virtual ICostTable* GetSupervisionFeeTable() = 0;

    // The kinds present, in file order.
    virtual std::vector<unsigned> GetItemLayerKinds() const = 0;
    virtual std::vector<unsigned> GetCostTableKinds() const = 0;
    // The layer or table of that kind, created empty when missing; null for a kind that
    // is not a single bit.
    virtual IItemLayerManager* AddItemLayer(unsigned kind) = 0;
    virtual ICostTable* AddCostTable(unsigned kind) = 0;

protected:
    virtual ~ITableContainer() = default;
};

} // namespace VemoProjectLib
