#include "ModuleRegistry.h"

#include "sof/framework/Logger.h"
#include "tessel/Utf8.h"

#include <algorithm>
#include <map>
#include <memory>
#include <mutex>

namespace rcp {

struct ModuleInstance {
    std::wstring name;
    std::map<int, corvid::gui::DialogTemplate> dialogs;
};

} // namespace rcp

namespace corvid::gui {

namespace {

struct Registry {
    std::mutex mutex;
    std::vector<std::unique_ptr<rcp::ModuleInstance>> modules;
};

Registry& GetRegistry()
{
    static Registry registry;
    return registry;
}

} // namespace

const DialogTemplate* FindDialogTemplate(rcp::HINSTANCE instance, int templateId)
{
    Registry& registry = GetRegistry();
    std::lock_guard lock(registry.mutex);
    for (const auto& module : registry.modules) {
        if (module.get() != instance)
            continue;
        auto it = module->dialogs.find(templateId);
        return it == module->dialogs.end() ? nullptr : &it->second;
    }
    return nullptr;
}

std::wstring ModuleName(rcp::HINSTANCE instance)
{
    Registry& registry = GetRegistry();
    std::lock_guard lock(registry.mutex);
    for (const auto& module : registry.modules)
        if (module.get() == instance)
            return module->name;
    return {};
}

std::vector<int> DialogTemplateIds(rcp::HINSTANCE instance)
{
    Registry& registry = GetRegistry();
    std::lock_guard lock(registry.mutex);
    std::vector<int> ids;
    for (const auto& module : registry.modules)
        if (module.get() == instance)
            for (const auto& [id, dialog] : module->dialogs)
                ids.push_back(id);
    return ids;
}

std::vector<rcp::HINSTANCE> RegisteredInstances()
{
    Registry& registry = GetRegistry();
    std::lock_guard lock(registry.mutex);
    std::vector<rcp::HINSTANCE> instances;
    for (const auto& module : registry.modules)
        instances.push_back(module.get());
    return instances;
}

} // namespace corvid::gui

namespace rcp {

HINSTANCE RegisterModuleResources(const std::wstring& moduleName, const ResourceScript* scripts, std::size_t count)
{
    auto module = std::make_unique<ModuleInstance>();
    module->name = moduleName;
    for (std::size_t i = 0; scripts && i < count; ++i) {
        const ResourceScript& script = scripts[i];
        std::vector<corvid::gui::DialogTemplate> dialogs;
        corvid::gui::ScriptError error;
        std::string source = script.name ? script.name : "";
        bool ok = script.text && corvid::gui::ParseResourceScript(std::string_view(script.text, script.size), source,
                                                                  dialogs, error);
        for (std::size_t d = 0; ok && d < dialogs.size(); ++d)
            ok = corvid::gui::ValidateDialogTemplate(dialogs[d], error);
        if (!ok) {
            sof::framework::LoggerFactory::getLogger(L"AutoUICreate")
                ->log(1, L"[RegisterModuleResources] Module %1: resource script skipped: %2", moduleName,
                      tessel::text::FromUtf8(error.describe()));
            continue;
        }
        for (corvid::gui::DialogTemplate& dialog : dialogs) {
            int id = dialog.id;
            module->dialogs[id] = std::move(dialog);
        }
    }
    corvid::gui::Registry& registry = corvid::gui::GetRegistry();
    std::lock_guard lock(registry.mutex);
    registry.modules.push_back(std::move(module));
    return registry.modules.back().get();
}

void UnregisterModuleResources(HINSTANCE instance)
{
    corvid::gui::Registry& registry = corvid::gui::GetRegistry();
    std::lock_guard lock(registry.mutex);
    auto& modules = registry.modules;
    modules.erase(std::remove_if(modules.begin(), modules.end(),
                                 [instance](const auto& module) { return module.get() == instance; }),
                  modules.end());
}

bool HasDialogTemplate(HINSTANCE instance, int templateId)
{
    return corvid::gui::FindDialogTemplate(instance, templateId) != nullptr;
}

} // namespace rcp
