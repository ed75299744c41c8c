#pragma once

// The software listener service "QD_软件监听服务": plug-ins tell the host of events of
// the software by a text and a number ("加载向导前", 0 before the user-template entries
// are reloaded). The host writes each event to its log (logger "SoftwareListener",
// level 3: "事件：<text>，<number>"). Safe from any thread. Platform code only.

#include "services/ISoftwareListenerService.h"

#include <mutex>
#include <string>
#include <utility>
#include <vector>

namespace qxservices {

class CORVID_API SoftwareListenerService final : public Bill_Rcp::Service_Rcp::ISoftwareListenerService {
public:
    void NotifyEvent(const std::wstring& event, int value) override;

    // Every event told so far, in order.
    std::vector<std::pair<std::wstring, int>> Events() const;

private:
    mutable std::mutex m_mutex;
    std::vector<std::pair<std::wstring, int>> m_events;
};

} // namespace qxservices
