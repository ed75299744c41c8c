#include "corvid/HostPaths.h"

#include "corvid/ProjectNames.h"
#include "tessel/AppPath.h"
#include "tessel/Utf8.h"
#include "tessel/ScratchFolders.h"
#include "tessel/HostPath.h"
#include "tessel/LogSink.h"

#include <algorithm>
#include <cstdlib>
#include <dirent.h>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <sys/stat.h>
#include <unistd.h>

namespace corvid {

namespace {

// Below the installation's template folder in the host's view, below the user's data on disk.
const std::string UserTemplateFolderName = "Template/用户模板";
// The folder of new projects below the documents folder.
const std::string ProjectFolderName = "工程";

std::string StripTrailingSlash(std::string path)
{
    while (path.size() > 1 && path.back() == '/')
        path.pop_back();
    return path;
}

bool IsDirectory(const std::string& path)
{
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

std::string ExecutableFolder()
{
    char buffer[4096];
    ssize_t n = ::readlink("/proc/self/exe", buffer, sizeof buffer - 1);
    if (n <= 0)
        return {};
    std::string exe(buffer, static_cast<std::size_t>(n));
    auto slash = exe.rfind('/');
    return slash == std::string::npos ? std::string() : exe.substr(0, slash);
}

std::string Env(const char* name)
{
    const char* value = std::getenv(name);
    return value ? std::string(value) : std::string();
}

// An XDG base directory: the variable when it holds an absolute path, else the default
// below $HOME (a relative value is ignored, as the XDG base directory rules say).
std::string XdgFolder(const char* name, const std::string& belowHome)
{
    const std::string value = Env(name);
    if (!value.empty() && value[0] == '/')
        return StripTrailingSlash(value);
    return StripTrailingSlash(Env("HOME").empty() ? "/tmp" : Env("HOME")) + "/" + belowHome;
}

std::string HomeFolder()
{
    const std::string home = Env("HOME");
    return home.empty() || home[0] != '/' ? std::string("/tmp") : StripTrailingSlash(home);
}

std::string DefaultHome()
{
    const std::string program = ExecutableFolder();
#ifdef QX_INSTALLED_PRODUCT_DIR
    // The installed layout: bin/qxhost and share/qxhost/product.
    const std::string installed =
        std::filesystem::path(program + "/" + QX_INSTALLED_PRODUCT_DIR).lexically_normal().string();
    if (IsDirectory(installed))
        return installed;
#endif
    const std::string besideProgram = program + "/../product";
    if (IsDirectory(besideProgram))
        return besideProgram;
#ifdef QX_SOURCE_PRODUCT_DIR
    // A program of the build tree uses the source tree's product folder.
    return QX_SOURCE_PRODUCT_DIR;
#else
    return besideProgram;
#endif
}

struct Folders {
    std::string config, log, temp, shareData, data, projects;
};

Folders UserRootFolders(const std::string& root)
{
    return Folders{root + "/config", root + "/log", root + "/temp", root + "/ShareData", root, root + "/projects"};
}

Folders XdgFolders()
{
    const std::string cache = XdgFolder("XDG_CACHE_HOME", ".cache") + "/qxhost";
    return Folders{XdgFolder("XDG_CONFIG_HOME", ".config") + "/qxhost",
                   XdgFolder("XDG_STATE_HOME", ".local/state") + "/qxhost",
                   cache + "/temp",
                   cache + "/ShareData",
                   XdgFolder("XDG_DATA_HOME", ".local/share") + "/qxhost",
                   HostPaths::DocumentsFolder() + "/" + ProjectFolderName};
}

struct State {
    std::mutex mutex;
    std::string home;
    std::string user;
    Folders folders;
    std::string mappedTemplates; // the installation's user template folder now mapped
    bool applied = false;
};

State& GetState()
{
    static State state;
    return state;
}

// Chooses what is not chosen yet, and points the foundation library's log, scratch
// folder, folder map and application folder at the current choice.
void ApplyLocked(State& state)
{
    if (state.applied)
        return;
    if (state.home.empty())
        state.home = StripTrailingSlash(Env("QX_HOME").empty() ? DefaultHome() : Env("QX_HOME"));
    if (state.user.empty())
        state.user = StripTrailingSlash(Env("QX_USER"));
    state.folders = state.user.empty() ? XdgFolders() : UserRootFolders(state.user);
    tessel::log::SetLogFile(state.folders.log + "/qxhost.log");
    tessel::app::SetAppModulePath(state.home);
    // The installation may be read-only: the user's templates live in the user's data.
    if (!state.mappedTemplates.empty())
        tessel::path::MapFolder(state.mappedTemplates, std::string());
    // Working copies: private, held while in use, not flushed to disk.
    tessel::file::SetScratchFolders({state.folders.temp, state.folders.shareData});
    state.mappedTemplates = state.home + "/" + UserTemplateFolderName;
    tessel::path::MapFolder(state.mappedTemplates, state.folders.data + "/" + UserTemplateFolderName);
    state.applied = true;
}

template <class F>
std::string Read(F pick)
{
    State& state = GetState();
    std::lock_guard lock(state.mutex);
    ApplyLocked(state);
    return pick(state);
}

std::wstring AsHostFolder(const std::string& posix)
{
    std::wstring folder = tessel::path::FromPosix(posix);
    if (folder.empty() || folder.back() != L'\\')
        folder += L'\\';
    return folder;
}

} // namespace

void HostPaths::Configure(const std::string& home, const std::string& user)
{
    State& state = GetState();
    std::lock_guard lock(state.mutex);
    if (!home.empty())
        state.home = StripTrailingSlash(home);
    if (!user.empty())
        state.user = StripTrailingSlash(user);
    state.applied = false;
    ApplyLocked(state);
}

void HostPaths::Reset()
{
    State& state = GetState();
    std::lock_guard lock(state.mutex);
    state.home.clear();
    state.user.clear();
    state.applied = false;
}

std::string HostPaths::Home()
{
    return Read([](const State& state) { return state.home; });
}

std::string HostPaths::User()
{
    return Read([](const State& state) { return state.user; });
}

std::string HostPaths::ConfigFolder()
{
    return Read([](const State& state) { return state.folders.config; });
}

std::string HostPaths::LogFolder()
{
    return Read([](const State& state) { return state.folders.log; });
}

std::string HostPaths::TempFolder()
{
    return Read([](const State& state) { return state.folders.temp; });
}

std::string HostPaths::ShareDataFolder()
{
    return Read([](const State& state) { return state.folders.shareData; });
}

std::string HostPaths::DataFolder()
{
    return Read([](const State& state) { return state.folders.data; });
}

std::string HostPaths::ProjectFolder()
{
    return Read([](const State& state) { return state.folders.projects; });
}

std::wstring HostPaths::Get(const std::wstring& name)
{
    if (name == L"系统目录")
        return AsHostFolder(Home());
    if (name == L"系统模板")
        return AsHostFolder(Home() + "/Template");
    if (name == L"临时目录")
        return AsHostFolder(TempFolder());
    if (name == L"用户工程目录")
        return AsHostFolder(ProjectFolder());
    if (name == L"用户配置目录")
        return AsHostFolder(ConfigFolder());
    return {};
}

std::string HostPaths::UserConfigFile()
{
    return ConfigFolder() + "/userconfig.xml";
}

std::string HostPaths::LogFile()
{
    return LogFolder() + "/qxhost.log";
}

std::string HostPaths::UserTemplateFolder()
{
    return DataFolder() + "/" + UserTemplateFolderName;
}

std::vector<std::string> HostPaths::UnlistableUserTemplates()
{
    const std::string folder = UserTemplateFolder() + "/工程模板";
    std::vector<std::string> names;
    DIR* dir = ::opendir(folder.c_str());
    if (!dir)
        return names;
    while (const dirent* entry = ::readdir(dir)) {
        const std::string name = entry->d_name;
        if (name != "." && name != ".." && (!tessel::text::IsValidUtf8(name) || name.find('\\') != std::string::npos))
            names.push_back(folder + "/" + name);
    }
    ::closedir(dir);
    std::sort(names.begin(), names.end());
    return names;
}

std::string HostPaths::ShippedUserTemplateFolder()
{
    return Home() + "/" + UserTemplateFolderName;
}

std::string HostPaths::SampleBillsFolder()
{
    // The source tree's examples/ beside product/, or the installed documents' examples/
    // (share/doc/qxhost/examples beside share/qxhost/product).
    for (const char* relative : {"/../examples", "/../../doc/qxhost/examples"}) {
        const std::string folder = std::filesystem::path(Home() + relative).lexically_normal().string();
        struct stat st {};
        if (::stat(folder.c_str(), &st) == 0 && S_ISDIR(st.st_mode))
            return folder.size() > 1 && folder.back() == '/' ? folder.substr(0, folder.size() - 1) : folder;
    }
    return {};
}

std::string HostPaths::DocumentsFolder()
{
    std::wstring problem;
    return DocumentsFolder(problem);
}

std::wstring HostPaths::DocumentsFolderProblem()
{
    std::wstring problem;
    DocumentsFolder(problem);
    return problem;
}

std::string HostPaths::DocumentsFolder(std::wstring& problem)
{
    problem.clear();
    const std::string home = HomeFolder();
    // Lines of the form XDG_DOCUMENTS_DIR="$HOME/文档" or ="/absolute/path"; the last wins.
    std::ifstream in(XdgFolder("XDG_CONFIG_HOME", ".config") + "/user-dirs.dirs");
    std::string found;
    for (std::string line; std::getline(in, line);) {
        const std::string key = "XDG_DOCUMENTS_DIR=\"";
        const std::size_t start = line.find_first_not_of(" \t");
        if (start == std::string::npos || line.compare(start, key.size(), key) != 0)
            continue;
        const std::size_t end = line.rfind('"');
        if (end <= start + key.size() - 1)
            continue;
        std::string value = line.substr(start + key.size(), end - start - key.size());
        if (value.rfind("$HOME", 0) == 0 && (value.size() == 5 || value[5] == '/'))
            value = home + value.substr(5);
        else if (value.empty() || value[0] != '/')
            continue;
        found = StripTrailingSlash(value);
    }
    // Checked as a path the user types: one a project path cannot hold (a control
    // character, a '\', bytes that are not UTF-8) would name another folder.
    if (!found.empty()) {
        std::wstring why = tessel::text::IsValidUtf8(found) ? RequestPathProblem(found) : L"路径不是有效的 UTF-8 文本";
        if (!why.empty()) {
            problem = L"用户目录设置（user-dirs.dirs）中的文档文件夹不能使用（" + why + L"），改用 " +
                      tessel::text::FromUtf8(home + "/Documents");
            found.clear();
        }
    }
    return found.empty() ? home + "/Documents" : found;
}

} // namespace corvid
