#pragma once

#include "sof/framework/IService.h"

namespace VemoProjectLib {
class IBillProject;
}

namespace Bill_Rcp::Service_Rcp {

class CORVID_API ICostTableUpdateService : public sof::framework::IService {
public:
    // Brings the cost tables of an opened project up to date with its item divisions.
    virtual void UpdateCostTables(VemoProjectLib::IBillProject* project) = 0;
};

} // namespace Bill_Rcp::Service_Rcp
