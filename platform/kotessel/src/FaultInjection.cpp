#include "tessel/FaultInjection.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <vector>

#include <csignal>

namespace tessel::fault {

namespace {

struct Fault {
    int calls = 0;       // calls counted since the fault was set
    int nth = 0;         // 0: no fault
    int errorNumber = 0;
    bool persistent = false;
    bool kill = false;   // the nth call ends the process instead
};

constexpr std::size_t kOperationCount = static_cast<std::size_t>(kOperations);
static_assert(static_cast<int>(Operation::Mkdir) + 1 == kOperations, "kOperations counts every operation");

constexpr std::size_t kSeams = 3;

struct Registry {
    std::mutex mutex;
    std::array<Fault, kOperationCount> faults{};
    std::array<int, kOperationCount> counted{};
    bool any = false;
    bool counting = false;
    std::vector<std::string> opened;
    std::set<std::string> openedSet;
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
    return static_cast<std::size_t>(operation) % kOperationCount;
}

void Set(Operation operation, int nth, int errorNumber, bool persistent, bool kill = false)
{
    Registry& r = registry();
    std::lock_guard lock(r.mutex);
    r.faults[IndexOf(operation)] = Fault{0, nth > 0 ? nth : 0, errorNumber, persistent, kill};
    r.any = true;
}

} // namespace

void FailNth(Operation operation, int nth, int errorNumber)
{
    Set(operation, nth, errorNumber, false);
}

void FailFrom(Operation operation, int nth, int errorNumber)
{
    Set(operation, nth, errorNumber, true);
}

void KillAt(Operation operation, int nth)
{
    Set(operation, nth, 0, false, true);
}

void ClearFaults()
{
    Registry& r = registry();
    std::lock_guard lock(r.mutex);
    r.faults.fill(Fault{});
    r.counted.fill(0);
    r.any = false;
    r.counting = false;
    r.opened.clear();
    r.openedSet.clear();
    r.seams.fill(nullptr);
    r.anySeam = false;
}

void StartCounting()
{
    Registry& r = registry();
    std::lock_guard lock(r.mutex);
    r.counted.fill(0);
    r.counting = true;
    r.opened.clear();
    r.openedSet.clear();
}

std::vector<std::string> OpenedPaths()
{
    Registry& r = registry();
    std::lock_guard lock(r.mutex);
    return r.opened;
}

void NoteOpenedPath(const char* path)
{
    Registry& r = registry();
    std::lock_guard lock(r.mutex);
    if (r.counting && path && r.openedSet.insert(path).second) r.opened.push_back(path);
}

int Calls(Operation operation)
{
    Registry& r = registry();
    std::lock_guard lock(r.mutex);
    return r.counted[IndexOf(operation)];
}

int NextFault(Operation operation)
{
    Registry& r = registry();
    std::lock_guard lock(r.mutex);
    if (!r.any && !r.counting) return 0;
    if (r.counting) ++r.counted[IndexOf(operation)];
    Fault& f = r.faults[IndexOf(operation)];
    if (f.nth == 0) return 0;
    ++f.calls;
    if (f.calls < f.nth || (f.calls > f.nth && !f.persistent)) return 0;
    if (f.kill) ::raise(SIGKILL);
    if (!f.persistent) f.nth = 0;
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
