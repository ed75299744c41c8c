#include "SysIo.h"

#include "tessel/FaultInjection.h"
#include "tessel/Utf8.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace tessel::io {

namespace {

bool Injected(fault::Operation operation)
{
    const int err = fault::NextFault(operation);
    if (err == 0) return false;
    errno = err;
    return true;
}

} // namespace

int Open(const char* path, int flags, mode_t mode)
{
    if (Injected(fault::Operation::Open)) return -1;
    int fd;
    do {
        fd = ::open(path, flags | O_CLOEXEC, mode);
    } while (fd < 0 && errno == EINTR);
    return fd;
}

ssize_t Read(int fd, void* buffer, std::size_t size)
{
    if (Injected(fault::Operation::Read)) return -1;
    ssize_t n;
    do {
        n = ::read(fd, buffer, size);
    } while (n < 0 && errno == EINTR);
    return n;
}

bool WriteAll(int fd, const char* data, std::size_t size)
{
    constexpr std::size_t kChunk = std::size_t{1} << 20;
    while (size > 0) {
        if (Injected(fault::Operation::Write)) return false;
        const ssize_t n = ::write(fd, data, std::min(size, kChunk));
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        if (n == 0) { // no progress: treat as a full disk rather than spin
            errno = ENOSPC;
            return false;
        }
        data += n;
        size -= static_cast<std::size_t>(n);
    }
    return true;
}

int Fsync(int fd)
{
    if (Injected(fault::Operation::Fsync)) return -1;
    int rc;
    do {
        rc = ::fsync(fd);
    } while (rc < 0 && errno == EINTR);
    return rc;
}

int Rename(const char* from, const char* to, bool replace)
{
    if (Injected(fault::Operation::Rename)) return -1;
    if (replace) return ::rename(from, to);
    // No replacing: fails with EEXIST when the target appeared meanwhile. File systems
    // without RENAME_NOREPLACE get the same guarantee from a hard link.
    if (::renameat2(AT_FDCWD, from, AT_FDCWD, to, RENAME_NOREPLACE) == 0) return 0;
    if (errno != EINVAL && errno != ENOSYS) return -1;
    if (::link(from, to) != 0) return -1;
    ::unlink(from);
    return 0;
}

int Unlink(const char* path)
{
    if (Injected(fault::Operation::Remove)) return -1;
    return ::unlink(path);
}

int Mkdir(const char* path, mode_t mode)
{
    if (Injected(fault::Operation::Mkdir)) return -1;
    return ::mkdir(path, mode);
}

void CloseQuietly(int fd)
{
    if (fd < 0) return;
    const int saved = errno;
    ::close(fd);
    errno = saved;
}

std::wstring ErrnoText(int errorNumber)
{
    const char* description = ::strerrordesc_np(errorNumber);
    char buffer[96];
    std::snprintf(buffer, sizeof buffer, "%s (errno %d)", description ? description : "Unknown error", errorNumber);
    return text::FromUtf8(buffer);
}

bool IsUsablePath(std::string_view posixPath)
{
    return !posixPath.empty() && posixPath.find('\0') == std::string_view::npos;
}

} // namespace tessel::io
