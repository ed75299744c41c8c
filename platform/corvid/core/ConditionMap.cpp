#include "services/ConditionMap.h"

#include <atomic>

namespace Bill_Rcp::Service_Rcp {

std::uint64_t NewConditionStamp()
{
    static std::atomic<std::uint64_t> next{1};
    return next.fetch_add(1, std::memory_order_relaxed);
}

} // namespace Bill_Rcp::Service_Rcp
