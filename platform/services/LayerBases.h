#pragma once

// The bases a project's item-division layers give the fee formulas: each layer's sums of
// its bill items' amounts and parts at the items' own price level, and apart from them
// what the project's adjustment, altitude, node and terrain coefficients add to the
// labour, material and machinery (the 人材机价差, docs/host-services.md, "Bases from the
// bill items"). Private to the calculation service.

#include "qxservices/ProjectCalcService.h"

#include <functional>
#include <string>
#include <vector>

namespace VemoProjectLib {
class IBillProject;
}

namespace qxservices::bases {

// One entry per layer of the project, in the project's order. Each reason that stops a
// layer or an adjustment (a number of an item that is no decimal, a coefficient that is
// no number above 0, terrain shares that are no percentages) goes to error, and then
// false.
bool Collect(VemoProjectLib::IBillProject& project, std::vector<LayerBases>& layers,
             const std::function<void(const std::wstring&)>& error);

// The value of a base of a layer by its name ("人工费"); false for a name that is no base.
bool Find(const LayerBases& layer, const std::wstring& name, tessel::number::Decimal& value);

// The names of the bases, for messages: "分部分项工程费、人工费、…".
std::wstring Names();

} // namespace qxservices::bases
