#include "HostSession.h"

#include "UserText.h"

#include "corvid/BundleContext.h"
#include "corvid/HostPaths.h"
#include "qxservices/HostServices.h"
#include "qxservices/UserTemplates.h"
#include "services/ILoadNewWizardService.h"
#include "tessel/Log.h"
#include "tessel/Reasons.h"
#include "tessel/ScratchFolders.h"
#include "tessel/HostPath.h"
#include "tessel/Utf8.h"

#include <algorithm>
#include <dirent.h>
#include <filesystem>
#include <iostream>
#include <sys/stat.h>
#include <unistd.h>

namespace qxhost {

std::string ProgramFolder()
{
    char buffer[4096];
    ssize_t n = ::readlink("/proc/self/exe", buffer, sizeof buffer - 1);
    if (n <= 0)
        return ".";
    std::string exe(buffer, static_cast<std::size_t>(n));
    return exe.substr(0, exe.rfind('/'));
}

namespace {

std::vector<std::string> FindManifests(const std::string& folder)
{
    std::vector<std::string> manifests;
    DIR* dir = ::opendir(folder.c_str());
    if (!dir)
        return manifests;
    while (dirent* entry = ::readdir(dir)) {
        std::string name = entry->d_name;
        if (name == "." || name == "..")
            continue;
        std::string manifest = folder + "/" + name + "/plugin.xml";
        struct stat st {};
        if (::stat(manifest.c_str(), &st) == 0 && S_ISREG(st.st_mode))
            manifests.push_back(manifest);
    }
    ::closedir(dir);
    std::sort(manifests.begin(), manifests.end());
    return manifests;
}

} // namespace

HostSession::HostSession() = default;

HostSession::~HostSession()
{
    Stop();
}

std::string HostSession::PluginFolder()
{
    const char* over = std::getenv("QX_PLUGIN_DIR");
    if (over && *over)
        return over;
    // The build tree has them beside the program; the installed layout below lib/qxhost.
    const std::string beside = ProgramFolder() + "/plugins";
#ifdef QX_INSTALLED_PLUGIN_DIR
    struct stat st {};
    if (::stat(beside.c_str(), &st) != 0)
        return std::filesystem::path(ProgramFolder() + "/" + QX_INSTALLED_PLUGIN_DIR).lexically_normal().string();
#endif
    return beside;
}

bool HostSession::StartHostServices(std::wstring& error)
{
    // Working copies of runs that were killed (a live run holds its own).
    for (const std::string& folder : {corvid::HostPaths::TempFolder(), corvid::HostPaths::ShareDataFolder()})
        if (const int removed = tessel::file::RemoveLeftovers(folder); removed > 0)
            tessel::commkit::CBLog::WriteLog(0, L"已删除此前中断的运行留下的 " + std::to_wstring(removed) + L" 个临时文件：" +
                                                    tessel::text::FromUtf8(folder));
    // Whatever the configuration is, the command goes on; the user hears once what was
    // done with a file that could not be used as it is.
    std::wstring note;
    m_servicesStarted = qxservices::RegisterHostServices(corvid::BundleContext::Host(), note);
    if (!note.empty())
        Warn(NativePaths(note, {corvid::HostPaths::UserConfigFile()}));
    if (!m_servicesStarted)
        error = L"主机服务未能注册";
    // Without its templates the user still has the standard entries; the reason is logged.
    std::wstring seedError;
    if (!qxservices::SeedUserTemplates(seedError))
        tessel::commkit::CBLog::WriteLog(0, seedError);
    return m_servicesStarted;
}

bool HostSession::LoadPlugins(std::wstring& error)
{
    const std::string folder = PluginFolder();
    std::vector<std::string> manifests = FindManifests(folder);
    if (manifests.empty()) {
        error = L"在 " + tessel::text::FromUtf8(folder) + L" 中没有找到插件（plugins/<id>/plugin.xml）";
        return false;
    }
    for (const std::string& manifest : manifests) {
        std::wstring reason;
        if (!corvid::PluginRegistry::Load(manifest, std::string(), reason)) {
            // The manifest reader names the file in its host form.
            error = NativePaths(reason, manifests);
            return false;
        }
    }
    return true;
}

bool HostSession::StartPlugins(std::wstring& error)
{
    for (const corvid::LoadedPlugin& plugin : corvid::PluginRegistry::Plugins()) {
        sof::framework::IObject* object = plugin.createObject(plugin.activator.c_str());
        auto* activator = dynamic_cast<sof::framework::IBundleActivator*>(object);
        if (!activator) {
            delete object;
            error = L"插件 " + plugin.id + L" 没有提供激活器 " + plugin.activator + L"（插件清单 " +
                    tessel::text::FromUtf8(plugin.pluginXmlPath) + L" 中的 activator）";
            return false;
        }
        activator->start(&corvid::BundleContext::Host());
        m_started.push_back(Started{plugin.id, object, activator});
    }
    LoadUserTemplates();
    return true;
}

bool HostSession::LoadUserTemplates()
{
    auto service = tessel::dynamic_share_cast<Bill_Rcp::Service_Rcp::ILoadNewWizardService>(
        corvid::BundleContext::Host().getService(L"QD_导入新建向导服务"));
    if (!service)
        return false;
    service->LoadNewWizards();
    return true;
}

bool HostSession::Stop()
{
    if (m_stopped)
        return true;
    m_stopped = true;
    for (auto it = m_started.rbegin(); it != m_started.rend(); ++it) {
        it->activator->stop(&corvid::BundleContext::Host());
        delete it->object;
    }
    m_started.clear();
    if (m_servicesStarted) {
        std::wstring reason;
        if (!qxservices::SaveHostServices(corvid::BundleContext::Host(), reason)) {
            const std::string file = corvid::HostPaths::UserConfigFile();
            Fail(L"无法保存用户配置 " + tessel::text::FromUtf8(file), NativePaths(tessel::text::ReasonForUser(reason), {file}));
            return false;
        }
    }
    return true;
}

std::vector<corvid::LoadedPlugin> HostSession::Plugins() const
{
    return corvid::PluginRegistry::Plugins();
}

} // namespace qxhost
