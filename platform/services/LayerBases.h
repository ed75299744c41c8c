#pragma once

// The bases a project's item-division layers give the fee formulas: each layer's sums of
// its bill items' amounts and parts, with the project's adjustment and altitude
// coefficients applied (docs/host-services.md, "Bases from the bill items"). Private to
// the calculation service.

#include "qxservices/ProjectCalcService.h"

#include <string>
#include <vector>

namespace VemoProjectLib {
class IBillProject;
}

namespace qxservices::bases {

// One entry per layer of the project, in the project's order. False with the reasons
// (a coefficient of the project information that is no number above 0 where a priced
// item needs it) appended to errors.
bool Collect(VemoProjectLib::IBillProject& project, std::vector<LayerBases>& layers,
             std::vector<std::wstring>& errors);

// The value of a base of a layer by its name ("人工费"); false for a name that is no base.
bool Find(const LayerBases& layer, const std::wstring& name, double& value);

// The names of the bases, for messages: "分部分项工程费、人工费、…".
std::wstring Names();

} // namespace qxservices::bases
