#include "corvid/HostPaths.h"

#include "tessel/AppPath.h"
#include "tessel/ScratchFolders.h"
#include "tessel/HostPath.h"
#include "tessel/LogSink.h"

#include <cstdlib>
#include <mutex>
#include <sys/stat.h>
#include <unistd.h>

namespace corvid {

namespace {

// Below the installation's template folder in the host's view, below the user's data on disk.
const std::string UserTemplateFolderName = "Template/用户模板";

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

std::string EnvOr(const char* name, const std::string& fallback)
{
    const char* value = std::getenv(name);
    return value && *value ? std::string(value) : fallback;
}

std::string DefaultHome()
{
    std::string besideProgram = ExecutableFolder() + "/../product";
    if (IsDirectory(besideProgram))
        return besideProgram;
#ifdef QX_SOURCE_PRODUCT_DIR
    return QX_SOURCE_PRODUCT_DIR;
#else
    return besideProgram;
#endif
}

std::string DefaultUser()
{
    std::string dataHome = EnvOr("XDG_DATA_HOME", EnvOr("HOME", "/tmp") + "/.local/share");
    return dataHome + "/qxhost";
}

// Below the user folder (state.user: callers hold the state's lock).
std::string TempBelow(const std::string& user)
{
    return user + "/temp";
}

std::string ShareDataBelow(const std::string& user)
{
    return user + "/ShareData";
}

struct State {
    std::mutex mutex;
    std::string home;
    std::string user;
    std::string mappedTemplates; // the installation's user template folder now mapped
    bool applied = false;
};

State& GetState()
{
    static State state;
    return state;
}

// Points the foundation library's log and application folder at the current choice.
void ApplyLocked(State& state)
{
    if (state.home.empty())
        state.home = StripTrailingSlash(EnvOr("QX_HOME", DefaultHome()));
    if (state.user.empty())
        state.user = StripTrailingSlash(EnvOr("QX_USER", DefaultUser()));
    if (!state.applied) {
        tessel::log::SetLogFile(state.user + "/log/qxhost.log");
        tessel::app::SetAppModulePath(state.home);
        // The installation may be read-only: the user's templates live in the user's data.
        if (!state.mappedTemplates.empty())
            tessel::path::MapFolder(state.mappedTemplates, std::string());
        // Working copies: private, held while in use, not flushed to disk.
        tessel::file::SetScratchFolders({TempBelow(state.user), ShareDataBelow(state.user)});
        state.mappedTemplates = state.home + "/" + UserTemplateFolderName;
        tessel::path::MapFolder(state.mappedTemplates, state.user + "/" + UserTemplateFolderName);
        state.applied = true;
    }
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

std::string HostPaths::Home()
{
    State& state = GetState();
    std::lock_guard lock(state.mutex);
    ApplyLocked(state);
    return state.home;
}

std::string HostPaths::User()
{
    State& state = GetState();
    std::lock_guard lock(state.mutex);
    ApplyLocked(state);
    return state.user;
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
        return AsHostFolder(User() + "/projects");
    if (name == L"用户配置目录")
        return AsHostFolder(User() + "/config");
    return {};
}

std::string HostPaths::TempFolder()
{
    return TempBelow(User());
}

std::string HostPaths::ShareDataFolder()
{
    return ShareDataBelow(User());
}

std::string HostPaths::UserConfigFile()
{
    return User() + "/config/userconfig.xml";
}

std::string HostPaths::UserTemplateFolder()
{
    return User() + "/" + UserTemplateFolderName;
}

std::string HostPaths::ShippedUserTemplateFolder()
{
    return Home() + "/" + UserTemplateFolderName;
}

std::string HostPaths::LogFile()
{
    return User() + "/log/qxhost.log";
}

} // namespace corvid
