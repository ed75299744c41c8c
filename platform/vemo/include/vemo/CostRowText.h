#pragma once

// A cost-table row's texts as the model keeps them (UTF-8), for platform code that reads
// or writes every row of a project (the calculation): one call a row instead of one wide
// copy a text. Platform code only.

#include "vemo/model/CostTable.h"

#include <string_view>

namespace vemo {

// Each "" when the row has no such attribute. The views point into the project's store:
// they stay valid until that text of the row is set again or the project is released.
struct CostRowText {
    std::string_view code;    // GetCode
    std::string_view formula; // GetFormula
    std::string_view second;  // GetSecondValue
    std::string_view third;   // GetThirdValue
    std::string_view amount;  // GetAmountText
};

// The texts of a row of this model; false, with every text "", for a record of another
// implementation (its wide texts are then read through the interface).
VEMO_API bool ReadCostRowText(const VemoProjectLib::ICostTableRecord& record, CostRowText& text);

// SetAmountText of an amount in UTF-8 ("1234.56", as tessel::number::Decimal writes it),
// stored as that call stores it.
VEMO_API void SetCostRowAmount(VemoProjectLib::ICostTableRecord& record, std::string_view amount);

} // namespace vemo
