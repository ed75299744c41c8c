#pragma once

// The bidder's own entry ("投标人增列项目", code "ZLXM") at the end of the item-division
// layers and cost tables of a bid quotation, under which the bidder adds items.

#include "vemo/model/BillProject.h"

// Adds the entry to the layers of kind 4096, 32768, 128 and 32 and the cost tables of
// kind 1, 2, 4, 8, 64, 128, 256 and 512; to the cost table of kind 16 only when the
// project's "清单规范" is "2014版" or "2017版". A missing layer or table is skipped.
// Nothing for a null project.
void AddBidderItems(VemoProjectLib::IBillProject* project);

// Appends the entry to the layer of that kind flag (number "二", value 100, flag 1;
// numeric fields 2, 3 and 4 copied from the layer's first item). False when the
// project has no such layer.
bool AddBidderLayerItem(VemoProjectLib::IBillProject* project, unsigned kind);

// Appends the entry as the last child of the root row of the cost table of that kind
// flag (number "二", value "100", flag 1). False when the project has no such table.
bool AddBidderCostRow(VemoProjectLib::IBillProject* project, unsigned kind);
