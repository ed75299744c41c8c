#include "tessel/FaultInjection.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <memory>
#include <mutex>

namespace tessel::fault {

namespace {

struct Fault {
    int calls = 0;       // calls counted since the fault was set
    int nth = 0;         // 0: no fault
    int errorNumber = 0;
};

constexpr std::size_t kOperations = 5;

constexpr std::size_t kSeams = 2;

struct Registry {
    std::mutex mutex;
    std::array<Fault, kOperations> faults{};
    bool any = false;
    std::array<std::shared_ptr<const std::function<void()>>, kSeams> seams{};
    std::atomic<bool> anySeam{false};
};

Registry& registry()
{
    static Registry r;
    return r;
}

std::size_t IndexOf(Operation operation)
{
    return static_cast<std::size_t>(operation) % kOperations;
}

} // namespace

void FailNth(Operation operation, int nth, int errorNumber)
{
    Registry& r = registry();
    std::lock_guard lock(r.mutex);
    r.faults[IndexOf(operation)] = Fault{0, nth > 0 ? nth : 0, errorNumber};
    r.any = true;
}

void ClearFaults()
{
    Registry& r = registry();
    std::lock_guard lock(r.mutex);
    r.faults.fill(Fault{});
    r.any = false;
    r.seams.fill(nullptr);
    r.anySeam = false;
}

int NextFault(Operation operation)
{
    Registry& r = registry();
    std::lock_guard lock(r.mutex);
    if (!r.any) return 0;
    Fault& f = r.faults[IndexOf(operation)];
    if (f.nth == 0) return 0;
    ++f.calls;
    if (f.calls != f.nth) return 0;
    f.nth = 0;
    return f.errorNumber;
}

void SetSeam(Seam seam, std::function<void()> action)
{
    Registry& r = registry();
    std::lock_guard lock(r.mutex);
    r.seams[static_cast<std::size_t>(seam) % kSeams] =
        action ? std::make_shared<const std::function<void()>>(std::move(action)) : nullptr;
    r.anySeam = std::any_of(r.seams.begin(), r.seams.end(), [](const auto& s) { return s != nullptr; });
}

void ReachSeam(Seam seam)
{
    Registry& r = registry();
    if (!r.anySeam.load(std::memory_order_acquire)) return;
    std::shared_ptr<const std::function<void()>> action;
    {
        std::lock_guard lock(r.mutex);
        action = r.seams[static_cast<std::size_t>(seam) % kSeams];
    }
    if (action) (*action)();
}

} // namespace tessel::fault
