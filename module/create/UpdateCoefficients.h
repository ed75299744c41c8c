#pragma once

// The resource adjustment coefficients of a new or converted project and, for a
// generation project, the coefficients of its item-division layer of kind 256, as the
// template configuration service ("QD_配置模板服务") answers them for the project's
// attributes. Nothing is reported: without the service nothing changes, a code the
// service does not find keeps the template's value. Exceptions of the service or the
// model pass to the caller.

#include "rcp/wizard/DialogSettings.h"
#include "services/ITemplateConfigService.h"
#include "vemo/model/BillProject.h"

#include <string>

// Fills the condition map from the creation settings, asks the service for the codes
// of the project's kind and stores the answers. The map is emptied first; afterwards it
// holds the conditions and "配置文件路径" of the last file in use.
void UpdateCoefficients(VemoProjectLib::IBillProject* project, Bill_Rcp::Service_Rcp::ConditionMap& conditions,
                        const rcp::wizard::DialogSettings& settings);

// Empties the map and puts the project attributes the rate rules match on (a settings
// key never put gives "").
void BuildConditionMap(Bill_Rcp::Service_Rcp::ConditionMap& conditions, const rcp::wizard::DialogSettings& settings);

// Asks the service for the information item code (by its key text) and, when found,
// stores the value's leading number (0 for a value that is no number) as the project's
// coefficient of that item.
void SetResourceCoefficient(VemoProjectLib::IBillProject* project, int code,
                            Bill_Rcp::Service_Rcp::ConditionMap& conditions);

// The layer walk: the layer's items are at depth `depth`; the nodes at depth 3 are asked
// about by name ("项目名称" in the map, removed again after each node) and a found answer
// is pushed down to the node and all its sub-nodes; nodes deeper than 3 are not visited.
// A null layer or node does nothing.
void SetTableCoefficients(VemoProjectLib::IItemLayerManager* layer, int code,
                          Bill_Rcp::Service_Rcp::ConditionMap& conditions, int depth);
void SetTableCoefficients(VemoProjectLib::IItemLayerNode* node, int code,
                          Bill_Rcp::Service_Rcp::ConditionMap& conditions, int depth);

// Sets the labour and machine coefficients (numeric fields 3 and 4) of the node and of
// every node below it. A null node does nothing.
void SetRowCoefficient(VemoProjectLib::IItemLayerNode* row, double number);
