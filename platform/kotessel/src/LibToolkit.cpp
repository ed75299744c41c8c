#include "tessel/LibToolkit.h"

#include "tessel/AppPath.h"
#include "tessel/Exception.h"
#include "tessel/HostPath.h"

#include <cerrno>
#include <cstdint>
#include <ctime>
#include <mutex>

#include <fcntl.h>
#include <sys/random.h>
#include <unistd.h>

namespace tessel {

namespace {

bool RandomBytes(unsigned char* out, std::size_t size)
{
    std::size_t filled = 0;
    while (filled < size) {
        const ssize_t n = ::getrandom(out + filled, size - filled, 0);
        if (n > 0) {
            filled += static_cast<std::size_t>(n);
            continue;
        }
        if (n < 0 && errno == EINTR) continue;
        break;
    }
    if (filled == size) return true;
    // Kernels without getrandom: the same pool through the device.
    const int fd = ::open("/dev/urandom", O_RDONLY | O_CLOEXEC);
    if (fd < 0) return false;
    filled = 0;
    while (filled < size) {
        const ssize_t n = ::read(fd, out + filled, size - filled);
        if (n > 0) filled += static_cast<std::size_t>(n);
        else if (!(n < 0 && errno == EINTR)) break;
    }
    ::close(fd);
    return filled == size;
}

struct AppFolder {
    std::mutex mutex;
    std::string folder; // POSIX, ends in '/'; empty: the executable's folder
};

AppFolder& appFolder()
{
    static AppFolder f;
    return f;
}

std::string ExecutableFolder()
{
    std::string buffer(4096, '\0');
    const ssize_t n = ::readlink("/proc/self/exe", buffer.data(), buffer.size());
    if (n <= 0 || static_cast<std::size_t>(n) >= buffer.size()) return "./";
    buffer.resize(static_cast<std::size_t>(n));
    const auto slash = buffer.rfind('/');
    return slash == std::string::npos ? std::string("./") : buffer.substr(0, slash + 1);
}

} // namespace

namespace app {

void SetAppModulePath(const std::string& posixFolder)
{
    AppFolder& f = appFolder();
    std::lock_guard lock(f.mutex);
    f.folder = posixFolder;
    if (!f.folder.empty() && f.folder.back() != '/') f.folder.push_back('/');
}

std::string GetAppModulePosixPath()
{
    {
        AppFolder& f = appFolder();
        std::lock_guard lock(f.mutex);
        if (!f.folder.empty()) return f.folder;
    }
    return ExecutableFolder();
}

} // namespace app

namespace commkit {

std::wstring CLibToolkit::CreateGuid()
{
    unsigned char b[16];
    if (!RandomBytes(b, sizeof b)) throw Exception(L"no random source for a new GUID");
    b[6] = static_cast<unsigned char>((b[6] & 0x0F) | 0x40); // version 4
    b[8] = static_cast<unsigned char>((b[8] & 0x3F) | 0x80); // RFC 4122 variant
    static constexpr wchar_t kHex[] = L"0123456789ABCDEF";
    std::wstring guid;
    guid.reserve(36);
    for (int i = 0; i < 16; ++i) {
        if (i == 4 || i == 6 || i == 8 || i == 10) guid.push_back(L'-');
        guid.push_back(kHex[b[i] >> 4]);
        guid.push_back(kHex[b[i] & 0x0F]);
    }
    return guid;
}

std::wstring CLibToolkit::GetAppModulePath()
{
    return tessel::path::FromPosix(app::GetAppModulePosixPath());
}

CDate CLibToolkit::GetLocalDate()
{
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    // The reentrant form: callers on two threads (a creation's worker, the wizard) get their own answer.
    if (now == static_cast<std::time_t>(-1) || !::localtime_r(&now, &local))
        return CDate{};
    return CDate{local.tm_year + 1900, local.tm_mon + 1, local.tm_mday};
}

} // namespace commkit

} // namespace tessel
