#include "vemo/ProjectRegistry.h"

#include <map>
#include <mutex>

namespace vemo {

namespace {

struct Registry {
    std::mutex mutex;
    std::map<std::wstring, OpenProject> byKey;
    std::uint64_t openings = 0;
};

Registry& TheRegistry()
{
    // Never destroyed: projects may close during static destruction.
    static Registry* registry = new Registry;
    return *registry;
}

} // namespace

OpenProject FindOpenProject(const std::wstring& key)
{
    Registry& registry = TheRegistry();
    std::lock_guard lock(registry.mutex);
    auto found = registry.byKey.find(key);
    return found == registry.byKey.end() ? OpenProject() : found->second;
}

void RegisterOpenProject(VemoProjectLib::IBillProject* project)
{
    if (!project)
        return;
    const std::wstring key = project->GetProjectKey();
    Registry& registry = TheRegistry();
    std::lock_guard lock(registry.mutex);
    OpenProject& entry = registry.byKey[key];
    if (entry.project == project)
        return;
    entry.project = project;
    entry.opening = ++registry.openings;
}

void UnregisterOpenProject(const VemoProjectLib::IBillProject* project)
{
    if (!project)
        return;
    const std::wstring key = project->GetProjectKey();
    Registry& registry = TheRegistry();
    std::lock_guard lock(registry.mutex);
    auto found = registry.byKey.find(key);
    if (found != registry.byKey.end() && found->second.project == project)
        registry.byKey.erase(found);
}

} // namespace vemo
