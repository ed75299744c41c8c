#include "tessel/LogSink.h"

#include "tessel/Utf8.h"

#include <cerrno>
#include <mutex>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace tessel::log {

namespace {

struct Sink {
    std::mutex mutex;
    int fd = -1;
    std::string path;
    std::function<void(const std::wstring&)> capture;
};

Sink& sink()
{
    static Sink s;
    return s;
}

bool MakeParents(const std::string& path)
{
    for (std::size_t pos = path.find('/', 1); pos != std::string::npos; pos = path.find('/', pos + 1)) {
        if (path[pos - 1] == '/') continue;
        if (::mkdir(path.substr(0, pos).c_str(), 0777) != 0 && errno != EEXIST) return false;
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

} // namespace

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
    // O_NONBLOCK: a FIFO in the log file's place must not block the start; only a
    // regular file is taken.
    const int fd = ::open(posixPath.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC | O_NONBLOCK | O_NOCTTY, 0666);
    if (fd < 0) return false;
    struct stat st{};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        return false;
    }
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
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

void Write(const std::wstring& line)
{
    Sink& s = sink();
    const std::wstring clean = OneLine(line);
    std::lock_guard lock(s.mutex);
    if (s.capture) {
        s.capture(clean);
        return;
    }
    if (s.fd < 0) return;
    const std::string bytes = text::ToUtf8(clean) + '\n';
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
