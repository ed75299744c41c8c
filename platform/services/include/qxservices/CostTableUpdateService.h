#pragma once

// "费用表更新服务": brings the cost tables of an opened project in line with its
// item-division layers (docs/host-services.md). Platform code only.

#include "services/ICostTableUpdateService.h"

namespace qxservices {

class CORVID_API CostTableUpdateService final : public Bill_Rcp::Service_Rcp::ICostTableUpdateService {
public:
    // For every division layer the project has (建筑, 安装, 线路, 拆除): adds its measure
    // table and its statutory-fee table when missing. In every cost table: numbers the
    // rows that have no serial number, where none of their siblings has one. Nothing
    // else changes; null does nothing. Safe from several threads on different projects.
    void UpdateCostTables(VemoProjectLib::IBillProject* project) override;
};

} // namespace qxservices
