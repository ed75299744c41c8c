#pragma once

#include "sof/framework/IService.h"

#include <string>

namespace Bill_Rcp::Service_Rcp {

class CORVID_API ISoftwareListenerService : public sof::framework::IService {
public:
    // Tells the listeners of an event of the software ("加载向导前", ...).
    virtual void NotifyEvent(const std::wstring& event, int value) = 0;
};

} // namespace Bill_Rcp::Service_Rcp
