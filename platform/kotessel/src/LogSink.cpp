#include "tessel/LogSink.h"

#include "tessel/Utf8.h"

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <mutex>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace tessel::log {

namespace {

bool DebugFromEnvironment()
{
    const char* level = std::getenv("QX_LOG_LEVEL");
    return level && std::strcmp(level, "debug") == 0;
}

struct Sink {
    std::mutex mutex;
    int fd = -1;
    std::string path;
    std::function<void(const std::wstring&)> capture;
    std::uint64_t maxBytes = kDefaultRotationBytes;
    int keptFiles = kDefaultKeptFiles;
};

Sink& sink()
{
    static Sink s;
    return s;
}

std::atomic<bool>& debugOn()
{
    static std::atomic<bool> on{DebugFromEnvironment()};
    return on;
}

bool MakeParents(const std::string& path)
{
    for (std::size_t pos = path.find('/', 1); pos != std::string::npos; pos = path.find('/', pos + 1)) {
        if (path[pos - 1] == '/') continue;
        if (::mkdir(path.substr(0, pos).c_str(), 0700) != 0 && errno != EEXIST) return false;
    }
    return true;
}

std::wstring OneLine(const std::wstring& line)
{
    std::wstring out = line;
    for (wchar_t& c : out)
        if (c == L'\n' || c == L'\r') c = L' ';
    return out;
}

// "2025-03-01T14:05:09.123+08:00", local time with its offset.
std::string LocalTimestamp()
{
    const auto now = std::chrono::system_clock::now();
    const std::time_t seconds = std::chrono::system_clock::to_time_t(now);
    const auto millis = std::chrono::duration_cast<std::chrono::milliseconds>(now.time_since_epoch()).count() % 1000;
    std::tm local{};
    localtime_r(&seconds, &local);
    const long offset = local.tm_gmtoff / 60;
    const long absOffset = offset < 0 ? -offset : offset;
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "%04d-%02d-%02dT%02d:%02d:%02d.%03d%c%02ld:%02ld", local.tm_year + 1900,
                  local.tm_mon + 1, local.tm_mday, local.tm_hour, local.tm_min, local.tm_sec,
                  static_cast<int>(millis < 0 ? millis + 1000 : millis), offset < 0 ? '-' : '+', absOffset / 60,
                  absOffset % 60);
    return buffer;
}

// Opens the log for appending: a regular file only (O_NONBLOCK: a FIFO in its place must
// not block the start), created 0600, and made 0600 when it was readable by others.
int OpenLog(const std::string& path)
{
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC | O_NONBLOCK | O_NOCTTY, 0600);
    if (fd < 0) return -1;
    struct stat st{};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        return -1;
    }
    if ((st.st_mode & 077) != 0 && st.st_uid == ::geteuid()) ::fchmod(fd, 0600);
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    return fd;
}

std::string Folder(const std::string& path)
{
    const std::size_t slash = path.rfind('/');
    return slash == std::string::npos ? std::string(".") : slash == 0 ? std::string("/") : path.substr(0, slash);
}

// Makes room for a line of `bytes` bytes; under the sink's lock. The folder's flock
// makes one process rotate while the others wait; a process whose file was rotated by
// another (the path names a new file) only reopens it.
void RotateIfFull(Sink& s, std::size_t bytes)
{
    struct stat open{};
    if (::fstat(s.fd, &open) != 0 || open.st_size == 0 ||
        static_cast<std::uint64_t>(open.st_size) + bytes <= s.maxBytes)
        return;
    const int folder = ::open(Folder(s.path).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (folder < 0) return;
    while (::flock(folder, LOCK_EX) != 0 && errno == EINTR) {
    }
    struct stat named{};
    const bool same = ::stat(s.path.c_str(), &named) == 0 && named.st_dev == open.st_dev && named.st_ino == open.st_ino;
    if (same && static_cast<std::uint64_t>(named.st_size) + bytes > s.maxBytes) {
        for (int k = s.keptFiles; k > 1; --k)
            ::rename((s.path + "." + std::to_string(k - 1)).c_str(), (s.path + "." + std::to_string(k)).c_str());
        ::rename(s.path.c_str(), (s.path + ".1").c_str());
    }
    if (const int fd = OpenLog(s.path); fd >= 0) {
        ::close(s.fd);
        s.fd = fd;
    }
    ::flock(folder, LOCK_UN);
    ::close(folder);
}

} // namespace

Level LevelOfNumber(int number)
{
    switch (number) {
    case 0: return Level::Info;
    case 1: return Level::Error;
    case 2: return Level::Warning;
    default: return number < 0 ? Level::Info : Level::Debug;
    }
}

const char* LevelName(Level level)
{
    switch (level) {
    case Level::Error: return "ERROR";
    case Level::Warning: return "WARN";
    case Level::Info: return "INFO";
    default: return "DEBUG";
    }
}

bool SetLogFile(const std::string& posixPath)
{
    Sink& s = sink();
    if (posixPath.empty()) {
        std::lock_guard lock(s.mutex);
        if (s.fd >= 0) ::close(s.fd);
        s.fd = -1;
        s.path.clear();
        return true;
    }
    if (posixPath.find('\0') != std::string::npos || !MakeParents(posixPath)) return false;
    const int fd = OpenLog(posixPath);
    if (fd < 0) return false;
    std::lock_guard lock(s.mutex);
    if (s.fd >= 0) ::close(s.fd);
    s.fd = fd;
    s.path = posixPath;
    return true;
}

std::string GetLogFile()
{
    Sink& s = sink();
    std::lock_guard lock(s.mutex);
    return s.path;
}

void SetDebug(bool on)
{
    debugOn().store(on, std::memory_order_relaxed);
}

bool DebugEnabled()
{
    return debugOn().load(std::memory_order_relaxed);
}

bool Wanted(Level level)
{
    if (level != Level::Debug || DebugEnabled()) return true;
    Sink& s = sink();
    std::lock_guard lock(s.mutex);
    return static_cast<bool>(s.capture);
}

void SetRotation(std::uint64_t maxBytes, int keptFiles)
{
    Sink& s = sink();
    std::lock_guard lock(s.mutex);
    s.maxBytes = maxBytes;
    s.keptFiles = keptFiles < 1 ? 1 : keptFiles;
}

void Write(Level level, const std::wstring& source, const std::wstring& message)
{
    Sink& s = sink();
    const std::wstring text = OneLine(source) + L": " + OneLine(message);
    std::string name = LevelName(level);
    std::lock_guard lock(s.mutex);
    if (s.capture) {
        s.capture(std::wstring(name.begin(), name.end()) + L" " + text);
        return;
    }
    if (s.fd < 0 || (level == Level::Debug && !DebugEnabled())) return;
    // The level in a column of five, so that the sources line up.
    name.resize(5, ' ');
    const std::string bytes =
        LocalTimestamp() + " [" + std::to_string(::getpid()) + "] " + name + " " + text::ToUtf8(text) + '\n';
    RotateIfFull(s, bytes.size());
    // One write per line keeps lines whole even with other writers on the file.
    std::size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::write(s.fd, bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return; // a log line that cannot be written is dropped
        done += static_cast<std::size_t>(n);
    }
}

void SetCapture(std::function<void(const std::wstring&)> capture)
{
    Sink& s = sink();
    std::lock_guard lock(s.mutex);
    s.capture = std::move(capture);
}

void ClearCapture()
{
    SetCapture(nullptr);
}

} // namespace tessel::log
