#include "tessel/LogSink.h"

#include "tessel/PrivateFolder.h"
#include "tessel/Reasons.h"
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
    std::wstring note;     // what the user hears about the log file (LogFileNote)
    int writeErrno = 0;    // of the first line that could not be written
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

// Opens the log for appending: a regular file of the user's with one name, never
// through a symbolic link (O_NOFOLLOW: a link put in its place is not followed, its
// target neither written nor changed); O_NONBLOCK, so that a FIFO in its place cannot
// block the start. Created 0600; an own file readable by others is made 0600. -1 with
// the sentence that says why in problem.
int OpenLog(const std::string& path, std::wstring* problem = nullptr)
{
    const std::wstring named = L"日志文件 " + text::FromUtf8(path);
    const auto refuse = [&](std::wstring sentence) {
        if (problem) *problem = std::move(sentence);
        return -1;
    };
    const int fd =
        ::open(path.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC | O_NONBLOCK | O_NOCTTY | O_NOFOLLOW, 0600);
    if (fd < 0) {
        if (errno == ELOOP) return refuse(named + L" 是符号链接，不经由它写日志");
        return refuse(L"无法打开" + named + L"：" + text::ErrnoReason(errno));
    }
    struct stat st{};
    std::wstring why;
    if (::fstat(fd, &st) != 0) why = L"无法查看" + named + L"：" + text::ErrnoReason(errno);
    else if (!S_ISREG(st.st_mode)) why = named + L" 不是普通文件，不写日志";
    else if (st.st_uid != ::geteuid()) why = named + L" 属于另一个用户，不写日志";
    else if (st.st_nlink != 1) why = named + L" 另有硬链接，不写日志";
    if (!why.empty()) {
        ::close(fd);
        return refuse(std::move(why));
    }
    if ((st.st_mode & 077) != 0) ::fchmod(fd, 0600);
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
        s.note.clear();
        s.writeErrno = 0;
        return true;
    }
    std::wstring note;
    int fd = -1;
    if (posixPath.find('\0') == std::string::npos) {
        // Its folder is the user's alone: nobody else can put a file in the log's place.
        const file::FolderState folder = file::PreparePrivateFolder(Folder(posixPath), L"日志文件夹");
        note = folder.message;
        if (folder.check == file::FolderState::Check::Ready || folder.check == file::FolderState::Check::MadePrivate) {
            std::wstring problem;
            fd = OpenLog(posixPath, &problem);
            if (fd < 0) note = problem;
        }
    }
    std::lock_guard lock(s.mutex);
    s.note = note;
    if (fd < 0) return false;
    if (s.fd >= 0) ::close(s.fd);
    s.fd = fd;
    s.path = posixPath;
    s.writeErrno = 0;
    return true;
}

std::wstring LogFileNote()
{
    Sink& s = sink();
    std::lock_guard lock(s.mutex);
    if (s.note.empty() && s.writeErrno != 0)
        return L"日志文件 " + text::FromUtf8(s.path) + L" 无法写入：" + text::ErrnoReason(s.writeErrno);
    return s.note;
}

bool LogWritable()
{
    Sink& s = sink();
    std::lock_guard lock(s.mutex);
    return s.fd >= 0 && s.writeErrno == 0;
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
        if (n <= 0) { // a log line that cannot be written is dropped
            if (s.writeErrno == 0) s.writeErrno = n < 0 ? errno : ENOSPC;
            return;
        }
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
