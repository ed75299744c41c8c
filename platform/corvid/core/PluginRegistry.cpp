#include "corvid/PluginRegistry.h"

#include "corvid/ExtensionRegistry.h"
#include "corvid/LogObserver.h"
#include "corvid/NewWizards.h"
#include "sof/framework/Logger.h"
#include "tessel/HostPath.h"
#include "tessel/LogSink.h"
#include "tessel/Utf8.h"

#include <dlfcn.h>
#include <sys/stat.h>
#include <mutex>

namespace corvid {

namespace {

struct Registry {
    std::mutex mutex;
    std::vector<LoadedPlugin> plugins;
};

Registry& GetRegistry()
{
    static Registry registry;
    return registry;
}

std::string FolderOf(const std::string& path)
{
    auto slash = path.rfind('/');
    return slash == std::string::npos ? std::string(".") : path.substr(0, slash);
}

// Paths in messages are the host's own, POSIX as found.
std::wstring Shown(const std::string& posixPath)
{
    return tessel::text::FromUtf8(posixPath);
}

bool LoadLocked(const std::string& pluginXmlPath, const std::string& libraryPath, std::wstring& error)
{
    PluginManifest manifest;
    std::wstring reason;
    if (!ReadPluginManifest(pluginXmlPath, manifest, reason)) {
        error = L"无法读取插件清单 " + Shown(pluginXmlPath) + L"（" + reason + L"）";
        return false;
    }
    // Two plug-ins of one id would both register their extensions and classes; the
    // first one loaded stays, the second is refused before its library is opened.
    for (const LoadedPlugin& loaded : GetRegistry().plugins)
        if (loaded.id == manifest.id) {
            error = L"插件标识 " + manifest.id + L" 重复：" + Shown(pluginXmlPath) + L" 与已加载的 " +
                    Shown(loaded.pluginXmlPath) + L" 的相同，不再加载";
            return false;
        }

    std::string library = libraryPath;
    if (library.empty()) {
        if (manifest.library.empty()) {
            error = L"插件清单 " + Shown(pluginXmlPath) + L" 没有指定 library";
            return false;
        }
        library = FolderOf(pluginXmlPath) + "/" + tessel::path::ToPosix(manifest.library);
    }

    // The module is never unloaded: its statics register into registries that live
    // as long as the host. Its registry reports each class as it registers.
    std::vector<std::wstring> classKeys;
    void* handle = nullptr;
    {
        ScopedLogObserver observer(L"ObjectCreation", [&classKeys](int, const std::wstring& message) {
            const std::wstring prefix = L"[ObjectCreator#addFactory] Factory for key '";
            const std::wstring suffix = L"' added.";
            if (message.size() > prefix.size() + suffix.size() && message.compare(0, prefix.size(), prefix) == 0 &&
                message.compare(message.size() - suffix.size(), suffix.size(), suffix) == 0)
                classKeys.push_back(message.substr(prefix.size(), message.size() - prefix.size() - suffix.size()));
        });
        handle = ::dlopen(library.c_str(), RTLD_NOW | RTLD_LOCAL | RTLD_NODELETE);
    }
    if (!handle) {
        // The loader's words go to the log; the user reads what it means.
        const char* reason = ::dlerror();
        tessel::log::Write(tessel::log::Level::Error, L"PluginRegistry",
                           L"无法加载插件库 " + Shown(library) + L"：" + tessel::text::FromUtf8(reason ? reason : "dlopen"));
        struct stat st {};
        error = L"无法加载插件库 " + Shown(library) + L"（" +
                (::stat(library.c_str(), &st) != 0 ? std::wstring(L"文件不存在")
                                                   : std::wstring(L"它不是可加载的库，或缺少它所依赖的库，详见日志")) +
                L"）";
        return false;
    }
    auto entry = reinterpret_cast<CreateObjectFn>(::dlsym(handle, "createObject"));
    if (!entry) {
        error = L"插件库 " + Shown(library) + L" 没有导出 createObject";
        return false;
    }

    ExtensionRegistry::Instance().AddManifest(manifest);
    AddExtensionWizards(manifest);
    GetRegistry().plugins.push_back(LoadedPlugin{manifest.id, library, pluginXmlPath, manifest.activator, entry, std::move(classKeys)});
    return true;
}

} // namespace

bool PluginRegistry::Load(const std::string& pluginXmlPath, const std::string& libraryPath, std::wstring& error)
{
    Registry& registry = GetRegistry();
    std::lock_guard lock(registry.mutex);
    if (LoadLocked(pluginXmlPath, libraryPath, error))
        return true;
    sof::framework::LoggerFactory::getLogger(L"PluginRegistry")->log(1, L"[PluginRegistry#Load] %1", error);
    return false;
}

sof::framework::IObject* PluginRegistry::CreateObject(const std::wstring& key)
{
    std::vector<LoadedPlugin> plugins = Plugins();
    for (const LoadedPlugin& plugin : plugins)
        if (sof::framework::IObject* object = plugin.createObject(key.c_str()))
            return object;
    return nullptr;
}

std::vector<LoadedPlugin> PluginRegistry::Plugins()
{
    Registry& registry = GetRegistry();
    std::lock_guard lock(registry.mutex);
    return registry.plugins;
}

} // namespace corvid
