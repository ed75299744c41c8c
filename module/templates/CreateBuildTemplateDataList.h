#pragma once

#include "rcp/wizard/DialogSettings.h"
#include "templates/IBuildTemplateData.h"
#include "vemo/model/BillProject.h"

#include <vector>

// Appends, in their fixed order, the builders that fill a new project from template
// data: 24 for every project, 11 more in the budget phase (CPrjInfoToolkit::
// BillProjectIsGYSPhase; the supervision fee builder only for a 线路 project), and the
// 组合件 layer builder last when project information item 95 is exactly "Pelorin".
// The template configuration service is fetched once and given to every builder that
// takes it. The caller owns the builders (DestroyBuildTemplateDataList).
void CreateBuildTemplateDataList(std::vector<IBuildTemplateData*>& list, VemoProjectLib::IBillProject* project,
                                 const tessel::share_ptr<rcp::wizard::DialogSettings>& settings);

// Deletes every builder of the list and empties it.
void DestroyBuildTemplateDataList(std::vector<IBuildTemplateData*>& list) noexcept;
