#include "tessel/AtomicFile.h"

#include "AtomicFileReason.h"
#include "SysIo.h"
#include "tessel/Utf8.h"

#include <array>
#include <atomic>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <ctime>
#include <functional>
#include <optional>

#include <fcntl.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>

namespace tessel::file {

namespace {

std::wstring WithPath(const std::string& path, const std::wstring& reason)
{
    return text::FromUtf8(path) + L": " + reason;
}

std::string FolderOf(const std::string& path)
{
    const auto slash = path.rfind('/');
    if (slash == std::string::npos) return ".";
    if (slash == 0) return "/";
    return path.substr(0, slash);
}

std::string NameOf(const std::string& path)
{
    const auto slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// At most max bytes of a UTF-8 name, cut at a character boundary.
std::string ShortenedName(const std::string& name, std::size_t max)
{
    if (name.size() <= max) return name;
    std::size_t cut = max;
    while (cut > 0 && (static_cast<unsigned char>(name[cut]) & 0xC0) == 0x80) --cut;
    return name.substr(0, cut);
}

std::string RandomSuffix()
{
    std::uint64_t value = 0;
    if (::getrandom(&value, sizeof value, GRND_NONBLOCK) != static_cast<ssize_t>(sizeof value)) {
        static std::atomic<std::uint64_t> counter{0};
        value = (static_cast<std::uint64_t>(::getpid()) << 32) ^ static_cast<std::uint64_t>(std::time(nullptr))
                ^ (++counter * 0x9E3779B97F4A7C15ull);
    }
    char buffer[17];
    std::snprintf(buffer, sizeof buffer, "%016llx", static_cast<unsigned long long>(value));
    return buffer;
}

// A temporary file beside the target, removed when it goes out of scope unless it
// has been renamed.
class TempFile {
public:
    TempFile() = default;
    TempFile(const TempFile&) = delete;
    TempFile& operator=(const TempFile&) = delete;
    ~TempFile()
    {
        Close();
        if (!m_path.empty()) ::unlink(m_path.c_str());
    }

    bool Create(const std::string& folder, const std::string& name)
    {
        for (int attempt = 0; attempt < 16; ++attempt) {
            std::string path = folder + "/." + ShortenedName(name, 96) + "." + RandomSuffix() + ".tmp";
            const int fd = io::Open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL, 0666);
            if (fd >= 0) {
                m_fd = fd;
                m_path = std::move(path);
                return true;
            }
            if (errno != EEXIST) return false;
        }
        return false;
    }

    int fd() const { return m_fd; }
    const std::string& path() const { return m_path; }

    // Closes and answers whether the close reported an error.
    bool Close()
    {
        if (m_fd < 0) return true;
        const int rc = ::close(m_fd);
        m_fd = -1;
        return rc == 0 || errno == EINTR;
    }
    void Renamed() { m_path.clear(); }

private:
    int m_fd = -1;
    std::string m_path;
};

struct TargetState {
    bool exists = false;
    mode_t mode = 0;
};

bool CheckTarget(const std::string& path, bool overwrite, TargetState& state, std::wstring& error)
{
    struct stat st{};
    if (::lstat(path.c_str(), &st) != 0) {
        if (errno == ENOENT) return true;
        error = L"cannot examine the target: " + io::ErrnoText(errno);
        return false;
    }
    if (S_ISLNK(st.st_mode)) {
        error = L"the target is a symbolic link";
        return false;
    }
    if (S_ISDIR(st.st_mode)) {
        error = L"the target is a folder";
        return false;
    }
    if (!S_ISREG(st.st_mode)) {
        error = L"the target is not a regular file";
        return false;
    }
    if (!overwrite) {
        error = L"the target already exists";
        return false;
    }
    if ((st.st_mode & S_IWUSR) == 0) {
        error = L"the target is read-only";
        return false;
    }
    state.exists = true;
    state.mode = st.st_mode & 07777;
    return true;
}

struct Finish {
    std::optional<mode_t> mode;
    std::optional<std::array<timespec, 2>> times;
};

// Writes the new content through fill (which reports its own failure in error) to a
// temporary file and renames it over the target.
bool Replace(const std::string& path, bool overwrite, const std::function<bool(int, std::wstring&)>& fill,
             Finish finish, std::wstring& error)
{
    if (!io::IsUsablePath(path)) {
        error = L"no usable file name";
        return false;
    }
    const std::string name = NameOf(path);
    if (name.empty() || name == "." || name == "..") {
        error = L"not a file name";
        return false;
    }
    TargetState target;
    if (!CheckTarget(path, overwrite, target, error)) return false;
    if (!finish.mode && target.exists) finish.mode = target.mode;

    const std::string folder = FolderOf(path);
    TempFile temp;
    if (!temp.Create(folder, name)) {
        error = L"cannot create a temporary file beside the target: " + io::ErrnoText(errno);
        return false;
    }
    if (!fill(temp.fd(), error)) return false;
    if (finish.mode && ::fchmod(temp.fd(), *finish.mode) != 0) {
        error = L"cannot set the permissions: " + io::ErrnoText(errno);
        return false;
    }
    if (finish.times && ::futimens(temp.fd(), finish.times->data()) != 0) {
        error = L"cannot set the modification time: " + io::ErrnoText(errno);
        return false;
    }
    // A failed flush is final: the data may never reach the disk, so keep the old file.
    if (io::Fsync(temp.fd()) != 0) {
        error = L"flushing the new content failed: " + io::ErrnoText(errno);
        return false;
    }
    if (!temp.Close()) {
        error = L"closing the new content failed: " + io::ErrnoText(errno);
        return false;
    }
    if (io::Rename(temp.path().c_str(), path.c_str(), overwrite) != 0) {
        error = errno == EEXIST ? L"the target already exists"
                                : L"cannot replace the target: " + io::ErrnoText(errno);
        return false;
    }
    temp.Renamed();

    const int dirFd = io::Open(folder.c_str(), O_RDONLY | O_DIRECTORY);
    const bool dirFlushed = dirFd >= 0 && (io::Fsync(dirFd) == 0 || errno == EINVAL);
    const int flushErrno = errno;
    io::CloseQuietly(dirFd);
    if (!dirFlushed) {
        error = L"written, but flushing the folder failed: " + io::ErrnoText(flushErrno);
        return false;
    }
    error.clear();
    return true;
}

} // namespace

bool WriteFileReason(const std::string& posixPath, std::string_view bytes, std::wstring& reason)
{
    auto fill = [&](int fd, std::wstring& err) {
        if (io::WriteAll(fd, bytes.data(), bytes.size())) return true;
        err = L"writing failed: " + io::ErrnoText(errno);
        return false;
    };
    return Replace(posixPath, true, fill, Finish{}, reason);
}

bool CopyFileReason(const std::string& sourcePosixPath, const std::string& targetPosixPath, bool overwrite,
                    std::wstring& reason)
{
    if (!io::IsUsablePath(sourcePosixPath)) {
        reason = L"no usable source file name";
        return false;
    }
    const std::wstring source = L"the source \"" + text::FromUtf8(sourcePosixPath) + L"\"";
    // O_NONBLOCK: opening a FIFO must not block; anything but a regular file is refused below.
    const int src = io::Open(sourcePosixPath.c_str(), O_RDONLY | O_NONBLOCK);
    if (src < 0) {
        reason = errno == ENOENT ? source + L" does not exist" : L"cannot open " + source + L": " + io::ErrnoText(errno);
        return false;
    }
    struct Closer {
        int fd;
        ~Closer() { io::CloseQuietly(fd); }
    } closer{src};

    struct stat st{};
    if (::fstat(src, &st) != 0 || !S_ISREG(st.st_mode)) {
        reason = source + L" is not a regular file";
        return false;
    }
    auto fill = [&](int fd, std::wstring& err) {
        std::string buffer(std::size_t{256} * 1024, '\0');
        for (;;) {
            const ssize_t n = io::Read(src, buffer.data(), buffer.size());
            if (n < 0) {
                err = L"reading " + source + L" failed: " + io::ErrnoText(errno);
                return false;
            }
            if (n == 0) return true;
            if (!io::WriteAll(fd, buffer.data(), static_cast<std::size_t>(n))) {
                err = L"writing failed: " + io::ErrnoText(errno);
                return false;
            }
        }
    };
    Finish finish;
    finish.mode = st.st_mode & 0777;
    finish.times = std::array<timespec, 2>{st.st_atim, st.st_mtim};
    return Replace(targetPosixPath, overwrite, fill, finish, reason);
}

bool WriteFileAtomically(const std::string& posixPath, std::string_view bytes, std::wstring& error)
{
    if (WriteFileReason(posixPath, bytes, error)) return true;
    error = WithPath(posixPath, error);
    return false;
}

bool CopyFileAtomically(const std::string& sourcePosixPath, const std::string& targetPosixPath, bool overwrite,
                        std::wstring& error)
{
    if (CopyFileReason(sourcePosixPath, targetPosixPath, overwrite, error)) return true;
    error = WithPath(targetPosixPath, error);
    return false;
}

} // namespace tessel::file
