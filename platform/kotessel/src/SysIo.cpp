#include "SysIo.h"

#include "tessel/FaultInjection.h"
#include "tessel/Reasons.h"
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

std::wstring& ReadError()
{
    thread_local std::wstring error;
    return error;
}

void NoteReadError(const std::string& path, int errorNumber);

void NoteReadError(const std::string& path, int errorNumber)
{
    NoteProblem(path, text::ErrnoReason(errorNumber));
}

std::string PathOf(int fd)
{
    char link[64];
    std::snprintf(link, sizeof link, "/proc/self/fd/%d", fd);
    char target[4096];
    const ssize_t n = ::readlink(link, target, sizeof target);
    return n > 0 ? std::string(target, static_cast<std::size_t>(n)) : std::string("file descriptor ") + std::to_string(fd);
}

bool Injected(fault::Operation operation)
{
    const int err = fault::NextFault(operation);
    if (err == 0) return false;
    errno = err;
    return true;
}

int OpenUnnoted(const char* path, int flags, mode_t mode)
{
    fault::NoteOpenedPath(path);
    if (Injected(fault::Operation::Open)) return -1;
    int fd;
    do {
        fd = ::open(path, flags | O_CLOEXEC, mode);
    } while (fd < 0 && errno == EINTR);
    return fd;
}

// A file that is there but cannot be opened for reading is no missing file.
int NoteFailedRead(const char* path, int flags, int fd)
{
    if (fd < 0 && (flags & O_ACCMODE) == O_RDONLY && (flags & O_DIRECTORY) == 0 && errno != ENOENT && errno != ENOTDIR) {
        const int saved = errno;
        NoteReadError(path, saved);
        errno = saved;
    }
    return fd;
}

} // namespace

void NoteProblem(const std::string& path, const std::wstring& reason)
{
    std::wstring& error = ReadError();
    if (error.empty()) error = text::FromUtf8(path) + L"：" + reason;
}

int Open(const char* path, int flags, mode_t mode)
{
    return NoteFailedRead(path, flags, OpenUnnoted(path, flags, mode));
}

ssize_t Read(int fd, void* buffer, std::size_t size)
{
    ssize_t n;
    if (Injected(fault::Operation::Read)) {
        n = -1;
    } else {
        do {
            n = ::read(fd, buffer, size);
        } while (n < 0 && errno == EINTR);
    }
    if (n < 0) {
        const int saved = errno;
        NoteReadError(PathOf(fd), saved);
        errno = saved;
    }
    return n;
}

std::wstring TakeReadError()
{
    std::wstring error;
    error.swap(ReadError());
    return error;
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

CopyOutcome CopyRange(int src, int dst, std::size_t size, std::size_t& bytes)
{
    bytes = 0;
    if (Injected(fault::Operation::Read)) {
        const int saved = errno;
        NoteReadError(PathOf(src), saved);
        errno = saved;
        return CopyOutcome::ReadFailed;
    }
    if (Injected(fault::Operation::Write)) return CopyOutcome::WriteFailed;
    ssize_t n;
    do {
        n = ::copy_file_range(src, nullptr, dst, nullptr, size, 0);
    } while (n < 0 && errno == EINTR);
    if (n > 0) {
        bytes = static_cast<std::size_t>(n);
        return CopyOutcome::Copied;
    }
    if (n == 0) return CopyOutcome::End;
    if (errno == ENOSPC || errno == EDQUOT || errno == EFBIG) return CopyOutcome::WriteFailed;
    return CopyOutcome::Unsupported;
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
