#pragma once

#include "sof/framework/IService.h"

#include <string>
#include <vector>

namespace Bill_Rcp::Service_Rcp {

class CORVID_API IMainModuleService : public sof::framework::IService {
public:
    // Adjusts a list of choices offered for a profession ("线路", "变电", ...) in place,
    // for example the edition of the bill-of-quantities standards this installation supports.
    virtual void AdjustChoiceList(std::vector<std::wstring>& choices, const std::wstring& profession) = 0;
};

} // namespace Bill_Rcp::Service_Rcp
