#pragma once

// The line feature settings and the line bill component library of a new line project,
// held by the host's statistics manager service ("service_statmanagerservice").

#include "vemo/model/BillProject.h"

// Loads "线路特征设置.xml" into the project's feature set and stamps every entry with the
// project's voltage text and project number; loads the component library named by the
// project's "线路清单组件库" value. Silent: a missing service, set, library, file or name
// skips the part concerned. Exceptions pass to the caller.
void ApplyLineFeatures(VemoProjectLib::IBillProject* project);
