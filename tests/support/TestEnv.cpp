#include "TestEnv.h"

#include "corvid/HostPaths.h"
#include "tessel/HostPath.h"
#include "tessel/LogSink.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <dirent.h>
#include <fstream>
#include <ftw.h>
#include <mutex>
#include <sstream>
#include <sys/stat.h>
#include <unistd.h>

namespace qxtest {

namespace {

int RemoveEntry(const char* path, const struct stat*, int, struct FTW*)
{
    return ::remove(path);
}

void RemoveTree(const std::string& path)
{
    if (!path.empty())
        ::nftw(path.c_str(), RemoveEntry, 16, FTW_DEPTH | FTW_PHYS);
}

std::string MakeTempFolder()
{
    const char* base = std::getenv("TMPDIR");
    std::string pattern = std::string(base && *base ? base : "/tmp") + "/qxtest-XXXXXX";
    std::vector<char> buffer(pattern.begin(), pattern.end());
    buffer.push_back('\0');
    if (!::mkdtemp(buffer.data()))
        return {};
    return buffer.data();
}

void MakeParents(const std::string& path)
{
    for (std::size_t i = 1; i < path.size(); ++i)
        if (path[i] == '/')
            ::mkdir(path.substr(0, i).c_str(), 0755);
}

std::string g_userFolder;

void RemoveUserFolder()
{
    RemoveTree(g_userFolder);
}

} // namespace

TempDir::TempDir() : m_path(MakeTempFolder())
{
    EXPECT_FALSE(m_path.empty()) << "cannot create a temporary folder";
}

TempDir::~TempDir()
{
    RemoveTree(m_path);
}

std::wstring TempDir::hostFile(const std::string& relative) const
{
    return tessel::path::FromPosix(file(relative));
}

void WriteFile(const std::string& posixPath, const std::string& bytes)
{
    MakeParents(posixPath);
    std::ofstream out(posixPath, std::ios::binary | std::ios::trunc);
    out << bytes;
    ASSERT_TRUE(out.good()) << "cannot write " << posixPath;
}

std::string ReadFile(const std::string& posixPath)
{
    std::ifstream in(posixPath, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

bool Exists(const std::string& posixPath)
{
    struct stat st {};
    return ::stat(posixPath.c_str(), &st) == 0;
}

std::vector<std::string> FolderNames(const std::string& posixFolder)
{
    std::vector<std::string> names;
    if (DIR* dir = ::opendir(posixFolder.c_str())) {
        while (dirent* entry = ::readdir(dir))
            if (std::string(entry->d_name) != "." && std::string(entry->d_name) != "..")
                names.push_back(entry->d_name);
        ::closedir(dir);
    }
    std::sort(names.begin(), names.end());
    return names;
}

std::string SourceDir()
{
    const char* dir = std::getenv("QX_SOURCE_DIR");
    return dir ? dir : QX_TEST_SOURCE_DIR;
}

std::string BinaryDir()
{
    const char* dir = std::getenv("QX_BINARY_DIR");
    return dir ? dir : QX_TEST_BINARY_DIR;
}

void IsolateHostFolders()
{
    if (!g_userFolder.empty())
        return;
    g_userFolder = MakeTempFolder();
    std::atexit(RemoveUserFolder);
    // The host's own switches in the caller's environment would change what the tests
    // see (message boxes answered on their own, another plug-in folder): each test that
    // wants one sets it itself. The programs the tests start inherit the cleared ones.
    for (const char* name : {"QX_NONINTERACTIVE", "QX_PLUGIN_DIR"})
        ::unsetenv(name);
    const std::string home = SourceDir() + "/product";
    ::setenv("QX_HOME", home.c_str(), 1);
    ::setenv("QX_USER", g_userFolder.c_str(), 1);
    // Nothing a test runs reaches the real user's folders, also in the XDG layout.
    for (const char* variable : {"XDG_DATA_HOME", "XDG_CONFIG_HOME", "XDG_STATE_HOME", "XDG_CACHE_HOME"})
        ::setenv(variable, (g_userFolder + "/xdg/" + variable).c_str(), 1);
    corvid::HostPaths::Configure(home, g_userFolder);
}

std::string IsolatedUserFolder()
{
    return g_userFolder;
}

struct LogCapture::State {
    mutable std::mutex mutex;
    std::vector<std::wstring> lines;
};

LogCapture::LogCapture() : m_state(new State)
{
    State* state = m_state;
    tessel::log::SetCapture([state](const std::wstring& line) {
        std::lock_guard lock(state->mutex);
        state->lines.push_back(line);
    });
}

LogCapture::~LogCapture()
{
    tessel::log::ClearCapture();
    delete m_state;
}

std::vector<std::wstring> LogCapture::lines() const
{
    std::lock_guard lock(m_state->mutex);
    return m_state->lines;
}

std::vector<std::wstring> LogCapture::messages(const std::wstring& loggerName) const
{
    std::vector<std::wstring> result;
    const std::wstring marker = L" " + loggerName + L": ";
    for (const std::wstring& line : lines()) {
        // "<LEVEL> <name>: <message>"
        const auto at = line.find(marker);
        if (at != std::wstring::npos && line.find(L' ') == at)
            result.push_back(line.substr(at + marker.size()));
    }
    return result;
}

void LogCapture::clear()
{
    std::lock_guard lock(m_state->mutex);
    m_state->lines.clear();
}

const std::vector<const char*>& XdgEnvironment::Variables()
{
    static const std::vector<const char*> variables = {"HOME",           "QX_USER",        "XDG_CONFIG_HOME",
                                                       "XDG_STATE_HOME", "XDG_CACHE_HOME", "XDG_DATA_HOME"};
    return variables;
}

XdgEnvironment::XdgEnvironment(const std::string& home, const std::string& dataHome)
{
    for (const char* variable : Variables()) {
        if (const char* value = std::getenv(variable))
            m_saved.emplace_back(variable, value);
        ::unsetenv(variable);
    }
    ::setenv("HOME", home.c_str(), 1);
    if (!dataHome.empty())
        ::setenv("XDG_DATA_HOME", dataHome.c_str(), 1);
    corvid::HostPaths::Reset();
}

XdgEnvironment::~XdgEnvironment()
{
    for (const char* variable : Variables())
        ::unsetenv(variable);
    for (const auto& [name, value] : m_saved)
        ::setenv(name.c_str(), value.c_str(), 1);
    corvid::HostPaths::Reset();
    corvid::HostPaths::Configure(SourceDir() + "/product", IsolatedUserFolder());
}

} // namespace qxtest
