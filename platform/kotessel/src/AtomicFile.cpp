#include "tessel/AtomicFile.h"

#include "AtomicFileReason.h"
#include "ScratchFiles.h"
#include "SysIo.h"
#include "tessel/FaultInjection.h"
#include "tessel/RegularFile.h"
#include "tessel/ScratchFolders.h"
#include "tessel/XmlSafety.h"
#include "tessel/Utf8.h"

#include <array>
#include <atomic>
#include <filesystem>
#include <set>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <ctime>
#include <functional>
#include <mutex>
#include <optional>

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>

namespace tessel::file {

namespace {

// Paths a write or copy must not replace (SetNoReplace), absolute and lexically normal.
struct NoReplace {
    std::mutex mutex;
    std::set<std::string> paths;
};

NoReplace& NoReplaceState()
{
    static NoReplace state;
    return state;
}

std::string NormalPath(const std::string& path)
{
    std::filesystem::path p(path);
    if (p.is_relative()) {
        std::error_code error;
        const std::filesystem::path cwd = std::filesystem::current_path(error);
        if (!error) p = cwd / p;
    }
    return p.lexically_normal().string();
}

bool MayReplace(const std::string& path)
{
    NoReplace& state = NoReplaceState();
    std::lock_guard lock(state.mutex);
    return state.paths.empty() || state.paths.count(NormalPath(path)) == 0;
}

constexpr std::size_t kNameBytes = 96;  // of the target's name kept in a temporary name
constexpr std::size_t kSuffixDigits = 16;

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

// The temporary names of a target: "." + name + "." + 16 lowercase hex digits + ".tmp".
std::string TempPrefix(const std::string& name)
{
    // Appended piece by piece: "." + a temporary string inserts at its front, which
    // GCC 12 at -O3 takes for an overlapping copy (-Wrestrict).
    std::string prefix(1, '.');
    prefix += ShortenedName(name, kNameBytes);
    prefix += '.';
    return prefix;
}

bool IsTempNameOf(std::string_view entry, const std::string& prefix)
{
    constexpr std::string_view kTail = ".tmp";
    if (entry.size() != prefix.size() + kSuffixDigits + kTail.size()) return false;
    if (entry.substr(0, prefix.size()) != prefix || entry.substr(entry.size() - kTail.size()) != kTail) return false;
    for (char c : entry.substr(prefix.size(), kSuffixDigits))
        if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) return false;
    return true;
}

std::string RandomSuffix()
{
    std::uint64_t value = 0;
    if (::getrandom(&value, sizeof value, GRND_NONBLOCK) != static_cast<ssize_t>(sizeof value)) {
        static std::atomic<std::uint64_t> counter{0};
        value = (static_cast<std::uint64_t>(::getpid()) << 32) ^ static_cast<std::uint64_t>(std::time(nullptr))
                ^ (++counter * 0x9E3779B97F4A7C15ull);
    }
    char buffer[kSuffixDigits + 1];
    std::snprintf(buffer, sizeof buffer, "%016llx", static_cast<unsigned long long>(value));
    return buffer;
}

int TryLock(int fd)
{
    int rc;
    do {
        rc = ::flock(fd, LOCK_EX | LOCK_NB);
    } while (rc != 0 && errno == EINTR);
    return rc;
}

bool SameFile(const struct stat& a, const struct stat& b)
{
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

// Removes the temporary files of earlier saves of this target that were killed before
// their rename. A temporary file in use holds an flock from its creation to its rename,
// so one that can be locked belongs to no live save. Best effort: whatever cannot be
// examined or removed stays.
void RemoveLeftovers(const std::string& folder, const std::string& name)
{
    const int dirFd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dirFd < 0) return;
    DIR* dir = ::fdopendir(dirFd);
    if (!dir) {
        ::close(dirFd);
        return;
    }
    const std::string prefix = TempPrefix(name);
    while (const dirent* entry = ::readdir(dir)) {
        if (!IsTempNameOf(entry->d_name, prefix)) continue;
        const int fd = ::openat(dirFd, entry->d_name, O_RDONLY | O_NONBLOCK | O_NOFOLLOW | O_NOCTTY | O_CLOEXEC);
        if (fd < 0) continue;
        struct stat held{};
        struct stat named{};
        // Only a plain file of ours: one name, not locked, still the file under that name.
        if (::fstat(fd, &held) == 0 && S_ISREG(held.st_mode) && held.st_nlink == 1 && TryLock(fd) == 0
            && ::fstatat(dirFd, entry->d_name, &named, AT_SYMLINK_NOFOLLOW) == 0 && SameFile(held, named))
            ::unlinkat(dirFd, entry->d_name, 0);
        ::close(fd);
    }
    ::closedir(dir);
}

// A temporary file beside the target, locked exclusively from its creation (so that
// RemoveLeftovers of another save leaves it alone), removed when it goes out of scope
// unless it has been renamed.
class TempFile {
public:
    TempFile() = default;
    TempFile(const TempFile&) = delete;
    TempFile& operator=(const TempFile&) = delete;
    ~TempFile()
    {
        if (!m_path.empty()) io::Unlink(m_path.c_str());
        io::CloseQuietly(m_fd);
    }

    // False with errno set.
    bool Create(const std::string& folder, const std::string& name, mode_t mode)
    {
        // Locked before it has a name: no clean-up ever sees it unlocked. A file system
        // without unnamed files (O_TMPFILE) gets the named way below.
        const int unnamed = io::Open(folder.c_str(), O_TMPFILE | O_WRONLY, mode);
        if (unnamed >= 0) {
            if (TryLock(unnamed) != 0) m_lockErrno = errno;
            char self[64];
            std::snprintf(self, sizeof self, "/proc/self/fd/%d", unnamed);
            for (int attempt = 0; attempt < 16; ++attempt) {
                std::string path = folder + "/" + TempPrefix(name) + RandomSuffix() + ".tmp";
                if (::linkat(AT_FDCWD, self, AT_FDCWD, path.c_str(), AT_SYMLINK_FOLLOW) == 0) {
                    m_fd = unnamed;
                    m_path = std::move(path);
                    fault::ReachSeam(fault::Seam::TempNamed);
                    return true;
                }
                if (errno != EEXIST) break; // no /proc: the named way
            }
            io::CloseQuietly(unnamed);
            m_lockErrno = 0;
        } else if (errno != EOPNOTSUPP && errno != EISDIR && errno != EINVAL) {
            return false;
        }
        for (int attempt = 0; attempt < 16; ++attempt) {
            std::string path = folder + "/" + TempPrefix(name) + RandomSuffix() + ".tmp";
            const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode);
            if (fd < 0) {
                if (errno != EEXIST) return false;
                continue;
            }
            fault::ReachSeam(fault::Seam::TempNamed);
            if (TryLock(fd) != 0) {
                if (errno == EWOULDBLOCK) {
                    // Another save's clean-up took it for a leftover in the instant
                    // before the lock: start again under a new name.
                    ::unlink(path.c_str());
                    ::close(fd);
                    continue;
                }
                m_lockErrno = errno; // a file system without flock
            } else {
                struct stat held{};
                struct stat named{};
                if (::fstat(fd, &held) != 0 || ::lstat(path.c_str(), &named) != 0 || !SameFile(held, named)) {
                    ::close(fd); // removed by such a clean-up before the lock
                    continue;
                }
            }
            m_fd = fd;
            m_path = std::move(path);
            return true;
        }
        errno = EEXIST;
        return false;
    }

    int fd() const { return m_fd; }
    const std::string& path() const { return m_path; }
    // 0 when the file is locked, else the errno of the failed flock.
    int LockErrno() const { return m_lockErrno; }
    void Renamed() { m_path.clear(); }
    // Hands the descriptor over to the caller.
    int Release()
    {
        const int fd = m_fd;
        m_fd = -1;
        return fd;
    }

private:
    int m_fd = -1;
    int m_lockErrno = 0;
    std::string m_path;
};

struct TargetState {
    bool exists = false;
    mode_t mode = 0;
    uid_t owner = 0;
    gid_t group = 0;
};

enum class Outcome { Done, Exists, Failed };

Outcome CheckTarget(const std::string& path, bool overwrite, TargetState& state, std::wstring& error)
{
    struct stat st{};
    if (::lstat(path.c_str(), &st) != 0) {
        if (errno == ENOENT) return Outcome::Done;
        error = L"cannot examine the target: " + io::ErrnoText(errno);
        return Outcome::Failed;
    }
    if (S_ISLNK(st.st_mode)) {
        error = L"the target is a symbolic link";
        return Outcome::Failed;
    }
    if (S_ISDIR(st.st_mode)) {
        error = L"the target is a folder";
        return Outcome::Failed;
    }
    if (!S_ISREG(st.st_mode)) {
        error = L"the target is " + KindReason(KindOfMode(st.st_mode)) + L", not a regular file";
        return Outcome::Failed;
    }
    if (!overwrite) {
        error = L"the target already exists";
        return Outcome::Exists;
    }
    if ((st.st_mode & S_IWUSR) == 0) {
        error = L"the target is read-only";
        return Outcome::Failed;
    }
    // A replacement is a new file under this one name: other names of the old file
    // would keep the old content without anyone noticing.
    if (st.st_nlink > 1) {
        error = L"the target has " + std::to_wstring(st.st_nlink)
                + L" hard links; replacing it would leave the other names with the old content";
        return Outcome::Failed;
    }
    state.exists = true;
    state.mode = st.st_mode & 07777;
    state.owner = st.st_uid;
    state.group = st.st_gid;
    return Outcome::Done;
}

// Gives the new file the owner and group of the file it replaces, as far as the saver
// may: root sets both, another user at most a group it belongs to. What cannot be set
// stays the saver's.
void KeepOwner(int fd, const TargetState& target)
{
    struct stat st{};
    if (::fstat(fd, &st) != 0 || (st.st_uid == target.owner && st.st_gid == target.group)) return;
    if (::fchown(fd, target.owner, target.group) == 0) return;
    if (st.st_gid != target.group) (void)::fchown(fd, static_cast<uid_t>(-1), target.group);
}

struct Finish {
    std::optional<mode_t> mode;
    std::optional<std::array<timespec, 2>> times;
    // The owner and group a new file gets as far as the writer may (a moved file keeps its own).
    std::optional<TargetState> owner;
};

// An existing target held with an exclusive flock from the check to the rename, as an
// open project holds its file: a target in use is refused, and nobody opens the old
// file as a project meanwhile only to save it over the new one later.
class TargetLock {
public:
    ~TargetLock() { io::CloseQuietly(m_fd); }
    // False (with error) when another holds the target. A target that cannot be opened
    // or locked for another reason (no read permission, no flock) is written unlocked.
    bool Take(const std::string& path, std::wstring& error)
    {
        for (int attempt = 0; attempt < 8; ++attempt) {
            // Not a counted open of the file layer: the lock is a probe beside the write.
            m_fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOFOLLOW | O_NOCTTY | O_CLOEXEC);
            if (m_fd < 0) return true;
            if (TryLock(m_fd) != 0) {
                if (errno != EWOULDBLOCK) return true;
                break;
            }
            // Locked, but perhaps a file that a save has just renamed another over.
            struct stat held{};
            struct stat named{};
            if (::fstat(m_fd, &held) == 0 && ::lstat(path.c_str(), &named) == 0 && SameFile(held, named)) return true;
            io::CloseQuietly(m_fd);
            m_fd = -1;
        }
        error = L"the target is in use (another process holds its lock)";
        return false;
    }

private:
    int m_fd = -1;
};

// Writes the new content through fill (which reports its own failure in error) to a
// temporary file and renames it over the target. With lockedFd the new file's
// descriptor, still holding its exclusive flock, is handed over after the rename.
// The caller of WriteFileLocked holds the target's lock itself; the other callers get
// it taken here.
Outcome Replace(const std::string& path, bool overwrite, const std::function<bool(int, std::wstring&)>& fill,
                Finish finish, int* lockedFd, std::wstring& error)
{
    if (!io::IsUsablePath(path)) {
        error = L"no usable file name";
        return Outcome::Failed;
    }
    const std::string name = NameOf(path);
    if (name.empty() || name == "." || name == "..") {
        error = L"not a file name";
        return Outcome::Failed;
    }
    // A path the host must not replace is created only where nothing is.
    if (overwrite && !MayReplace(path)) overwrite = false;
    TargetState target;
    if (const Outcome checked = CheckTarget(path, overwrite, target, error); checked != Outcome::Done)
        return checked;
    // A replacement keeps the old file's mode; a working file is the program's own; any
    // other new file gets 0666 less the umask (the open below applies it).
    const bool scratch = IsScratchPath(path);
    if (target.exists) finish.mode = target.mode;
    else if (scratch) finish.mode = 0600;
    TargetLock targetLock;
    if (target.exists && !lockedFd && !targetLock.Take(path, error)) return Outcome::Failed;

    const std::string folder = FolderOf(path);
    // A scratch folder's leftovers are removed when the host starts, all of them; its
    // files have fresh names that no killed save can have used.
    if (!scratch) RemoveLeftovers(folder, name);
    TempFile temp;
    // Until its permissions are set the file is the saver's alone, so a restricted
    // file's content is never readable by others under the temporary name.
    if (!temp.Create(folder, name, finish.mode ? 0600 : 0666)) {
        error = L"cannot create a temporary file beside the target: " + io::ErrnoText(errno);
        return Outcome::Failed;
    }
    if (lockedFd && temp.LockErrno() != 0) {
        error = L"cannot lock the new file: " + io::ErrnoText(temp.LockErrno());
        return Outcome::Failed;
    }
    if (!fill(temp.fd(), error)) return Outcome::Failed;
    if (target.exists) KeepOwner(temp.fd(), target);
    else if (finish.owner) KeepOwner(temp.fd(), *finish.owner);
    // After the owner: changing the owner clears the set-user-ID and set-group-ID bits.
    if (finish.mode && ::fchmod(temp.fd(), *finish.mode) != 0) {
        error = L"cannot set the permissions: " + io::ErrnoText(errno);
        return Outcome::Failed;
    }
    if (finish.times && ::futimens(temp.fd(), finish.times->data()) != 0) {
        error = L"cannot set the modification time: " + io::ErrnoText(errno);
        return Outcome::Failed;
    }
    // A failed flush is final: the data may never reach the disk, so keep the old file.
    // A scratch file has nothing to keep over a crash and is not flushed.
    const bool durable = !scratch;
    if (durable && io::Fsync(temp.fd()) != 0) {
        error = L"flushing the new content failed: " + io::ErrnoText(errno);
        return Outcome::Failed;
    }
    // A working file is held before its name appears, so no other process's clean-up
    // ever takes it for a leftover.
    struct Hold {
        int fd = -1;
        ~Hold() { io::CloseQuietly(fd); }
    } hold;
    if (scratch) hold.fd = scratch::OpenHold(temp.path());
    fault::ReachSeam(fault::Seam::BeforeRename);
    // The descriptor stays open (and the file locked) across the rename: the path
    // never names the new file unlocked, and no clean-up takes it for a leftover.
    if (io::Rename(temp.path().c_str(), path.c_str(), overwrite) != 0) {
        if (errno == EEXIST) {
            error = L"the target already exists";
            return Outcome::Exists;
        }
        error = L"cannot replace the target: " + io::ErrnoText(errno);
        return Outcome::Failed;
    }
    temp.Renamed();
    if (lockedFd) *lockedFd = temp.Release();
    if (scratch) {
        scratch::KeepHold(path, hold.fd);
        hold.fd = -1;
    }

    if (!durable) {
        error.clear();
        return Outcome::Done;
    }
    const int dirFd = io::Open(folder.c_str(), O_RDONLY | O_DIRECTORY);
    const bool dirFlushed = dirFd >= 0 && (io::Fsync(dirFd) == 0 || errno == EINVAL);
    const int flushErrno = errno;
    io::CloseQuietly(dirFd);
    if (!dirFlushed) {
        error = L"written, but flushing the folder failed: " + io::ErrnoText(flushErrno);
        return Outcome::Failed;
    }
    error.clear();
    return Outcome::Done;
}

auto WriteBytes(std::string_view bytes)
{
    return [bytes](int fd, std::wstring& err) {
        if (io::WriteAll(fd, bytes.data(), bytes.size())) return true;
        err = L"writing failed: " + io::ErrnoText(errno);
        return false;
    };
}

} // namespace

void SetNoReplace(const std::string& posixPath)
{
    NoReplace& state = NoReplaceState();
    std::lock_guard lock(state.mutex);
    state.paths.insert(NormalPath(posixPath));
}

void ClearNoReplace()
{
    NoReplace& state = NoReplaceState();
    std::lock_guard lock(state.mutex);
    state.paths.clear();
}

bool WriteFileReason(const std::string& posixPath, std::string_view bytes, std::wstring& reason)
{
    return Replace(posixPath, true, WriteBytes(bytes), Finish{}, nullptr, reason) == Outcome::Done;
}

LockedWrite WriteFileLocked(const std::string& posixPath, std::string_view bytes, bool overwrite, int& lockedFd,
                            std::wstring& reason)
{
    lockedFd = -1;
    switch (Replace(posixPath, overwrite, WriteBytes(bytes), Finish{}, &lockedFd, reason)) {
    case Outcome::Done: return LockedWrite::Written;
    case Outcome::Exists: return LockedWrite::TargetExists;
    case Outcome::Failed: break;
    }
    return LockedWrite::Failed;
}

LockedWrite WriteFileLockedPieces(
    const std::string& posixPath, const std::function<bool(const std::function<bool(std::string_view)>& write)>& produce,
    bool overwrite, int& lockedFd, std::wstring& reason)
{
    lockedFd = -1;
    const auto fill = [&produce](int fd, std::wstring& err) {
        bool failed = false;
        const bool made = produce([&](std::string_view piece) {
            if (!failed && !io::WriteAll(fd, piece.data(), piece.size())) {
                failed = true;
                err = L"writing failed: " + io::ErrnoText(errno);
            }
            return !failed;
        });
        if (!made && !failed)
            err = L"the content could not be made";
        return made && !failed;
    };
    switch (Replace(posixPath, overwrite, fill, Finish{}, &lockedFd, reason)) {
    case Outcome::Done: return LockedWrite::Written;
    case Outcome::Exists: return LockedWrite::TargetExists;
    case Outcome::Failed: break;
    }
    return LockedWrite::Failed;
}

bool CopyFileReason(const std::string& sourcePosixPath, const std::string& targetPosixPath, bool overwrite,
                    std::wstring& reason)
{
    if (!io::IsUsablePath(sourcePosixPath)) {
        reason = L"no usable source file name";
        return false;
    }
    const std::wstring source = L"the source \"" + text::FromUtf8(sourcePosixPath) + L"\"";
    const OpenedFile opened = OpenRegular(sourcePosixPath, O_RDONLY);
    switch (opened.status) {
    case OpenedFile::Status::Opened: break;
    case OpenedFile::Status::Missing: reason = source + L" does not exist"; return false;
    case OpenedFile::Status::NotRegular:
        reason = source + L" is " + KindReason(opened.kind) + L", not a regular file";
        return false;
    case OpenedFile::Status::Failed: reason = L"cannot open " + source + L": " + io::ErrnoText(opened.error); return false;
    }
    const int src = opened.fd;
    struct Closer {
        int fd;
        ~Closer() { io::CloseQuietly(fd); }
    } closer{src};

    struct stat st{};
    if (::fstat(src, &st) != 0) {
        reason = L"cannot examine " + source + L": " + io::ErrnoText(errno);
        return false;
    }
    auto fill = [&](int fd, std::wstring& err) {
        constexpr std::size_t kChunk = std::size_t{256} * 1024;
        // In the kernel while the file systems can: the bytes are not read back into the
        // process. Where they cannot, or a copy fails for another reason, the rest is
        // read and written, which says what failed.
        for (bool copying = true; copying;) {
            std::size_t bytes = 0;
            switch (io::CopyRange(src, fd, kChunk, bytes)) {
            case io::CopyOutcome::Copied: break;
            case io::CopyOutcome::End: return true;
            case io::CopyOutcome::ReadFailed:
                err = L"reading " + source + L" failed: " + io::ErrnoText(errno);
                return false;
            case io::CopyOutcome::WriteFailed:
                err = L"writing failed: " + io::ErrnoText(errno);
                return false;
            case io::CopyOutcome::Unsupported: copying = false; break;
            }
        }
        std::string buffer(kChunk, '\0');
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
    // A working copy is made only to be opened as a project: one the model would refuse
    // for its size is refused before it is copied (a sparse file of gigabytes would
    // otherwise fill the disk first).
    if (IsScratchPath(targetPosixPath) && static_cast<std::uint64_t>(st.st_size) > xml::kMaxXmlBytes) {
        reason = source + L" is too large to open as a project (" + std::to_wstring(st.st_size)
                 + L" bytes; at most " + std::to_wstring(xml::kMaxXmlBytes) + L")";
        return false;
    }
    // The copy gets the permissions of the file it replaces, or those of a new file;
    // never the source's: a read-only template must not give read-only working copies.
    Finish finish;
    finish.times = std::array<timespec, 2>{st.st_atim, st.st_mtim};
    return Replace(targetPosixPath, overwrite, fill, finish, nullptr, reason) == Outcome::Done;
}

namespace {

// Flushes a folder's entries to disk; a file system that cannot (EINVAL) counts as done.
bool FlushFolder(const std::string& folder)
{
    const int dirFd = io::Open(folder.c_str(), O_RDONLY | O_DIRECTORY);
    const bool flushed = dirFd >= 0 && (io::Fsync(dirFd) == 0 || errno == EINVAL);
    io::CloseQuietly(dirFd);
    return flushed;
}

void RemoveLinkLeftovers(const std::string& folder, const std::string& name)
{
    DIR* dir = ::opendir(folder.c_str());
    if (!dir) return;
    const std::string prefix = TempPrefix(name);
    while (const dirent* entry = ::readdir(dir)) {
        struct stat st{};
        const std::string path = folder + "/" + entry->d_name;
        if (IsTempNameOf(entry->d_name, prefix) && ::lstat(path.c_str(), &st) == 0 && S_ISLNK(st.st_mode))
            ::unlink(path.c_str());
    }
    ::closedir(dir);
}

// A copy of a symbolic link: a new link with the same text, made under a temporary name
// beside the target and renamed into place without replacing anything.
MoveResult CopyLink(const std::string& from, const std::string& to, std::wstring& reason)
{
    std::string text(4096, '\0');
    const ssize_t n = ::readlink(from.c_str(), text.data(), text.size());
    if (n < 0 || static_cast<std::size_t>(n) >= text.size()) {
        reason = L"cannot read the symbolic link: " + io::ErrnoText(n < 0 ? errno : ENAMETOOLONG);
        return MoveResult::Failed;
    }
    text.resize(static_cast<std::size_t>(n));
    // A link of a copy that was killed before its rename: only a mover makes links of
    // this name form, and the movers take turns.
    RemoveLinkLeftovers(FolderOf(to), NameOf(to));
    const std::string temp = FolderOf(to) + "/" + TempPrefix(NameOf(to)) + RandomSuffix() + ".tmp";
    if (::symlink(text.c_str(), temp.c_str()) != 0) {
        reason = L"cannot create a temporary file beside the target: " + io::ErrnoText(errno);
        return MoveResult::Failed;
    }
    if (io::Rename(temp.c_str(), to.c_str(), false) != 0) {
        const int error = errno;
        ::unlink(temp.c_str());
        reason = error == EEXIST ? L"the target already exists" : L"cannot replace the target: " + io::ErrnoText(error);
        return error == EEXIST ? MoveResult::TargetExists : MoveResult::Failed;
    }
    return MoveResult::Moved;
}

} // namespace

MoveResult MoveFileDurably(const std::string& from, const std::string& to, std::wstring& reason)
{
    reason.clear();
    if (!io::IsUsablePath(from) || !io::IsUsablePath(to)) {
        reason = L"no usable file name";
        return MoveResult::Failed;
    }
    struct stat st{};
    if (::lstat(from.c_str(), &st) != 0) {
        reason = L"cannot examine " + text::FromUtf8(from) + L": " + io::ErrnoText(errno);
        return MoveResult::Failed;
    }
    if (!S_ISREG(st.st_mode) && !S_ISLNK(st.st_mode)) {
        reason = L"the source \"" + text::FromUtf8(from) + L"\" is " + KindReason(KindOfMode(st.st_mode))
                 + L", not a regular file";
        return MoveResult::Failed;
    }
    // One file system: the rename is the whole move, and never replaces a name. The
    // folders are flushed as far as they can be; the file is under one of its names
    // whatever a crash keeps of them.
    if (io::Rename(from.c_str(), to.c_str(), false) == 0) {
        (void)FlushFolder(FolderOf(to));
        (void)FlushFolder(FolderOf(from));
        return MoveResult::Moved;
    }
    if (errno == EEXIST) {
        reason = L"the target already exists";
        return MoveResult::TargetExists;
    }
    if (errno != EXDEV) {
        reason = L"cannot replace the target: " + io::ErrnoText(errno);
        return MoveResult::Failed;
    }
    // Across file systems: a whole, flushed copy under the target's name first (a copy cut
    // short by a kill stays under a temporary name, which the next copy of this target
    // removes), then the source goes.
    if (S_ISLNK(st.st_mode)) {
        if (const MoveResult copied = CopyLink(from, to, reason); copied != MoveResult::Moved)
            return copied;
    } else {
        const OpenedFile opened = OpenRegular(from, O_RDONLY);
        if (opened.status != OpenedFile::Status::Opened) {
            reason = L"cannot open the source \"" + text::FromUtf8(from) + L"\": " + io::ErrnoText(opened.error);
            return MoveResult::Failed;
        }
        struct Closer {
            int fd;
            ~Closer() { io::CloseQuietly(fd); }
        } closer{opened.fd};
        auto fill = [&](int fd, std::wstring& err) {
            std::string buffer(std::size_t{256} * 1024, '\0');
            for (;;) {
                const ssize_t n = io::Read(opened.fd, buffer.data(), buffer.size());
                if (n < 0) {
                    err = L"reading the source failed: " + io::ErrnoText(errno);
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
        finish.mode = st.st_mode & 07777;
        finish.times = std::array<timespec, 2>{st.st_atim, st.st_mtim};
        finish.owner = TargetState{true, 0, st.st_uid, st.st_gid};
        switch (Replace(to, false, fill, finish, nullptr, reason)) {
        case Outcome::Done: break;
        case Outcome::Exists: return MoveResult::TargetExists;
        case Outcome::Failed: return MoveResult::Failed;
        }
    }
    if (io::Unlink(from.c_str()) != 0) {
        reason = L"copied, but the source could not be removed: " + io::ErrnoText(errno);
        return MoveResult::Failed;
    }
    (void)FlushFolder(FolderOf(from));
    return MoveResult::Moved;
}

bool MoveFileReason(const std::string& sourcePosixPath, const std::string& targetPosixPath, std::wstring& reason)
{
    if (!io::IsUsablePath(sourcePosixPath) || !io::IsUsablePath(targetPosixPath)) {
        reason = L"no usable file name";
        return false;
    }
    const std::wstring source = L"the source \"" + text::FromUtf8(sourcePosixPath) + L"\"";
    struct stat st{};
    if (::lstat(sourcePosixPath.c_str(), &st) != 0) {
        reason = errno == ENOENT ? source + L" does not exist" : L"cannot examine " + source + L": " + io::ErrnoText(errno);
        return false;
    }
    if (!S_ISREG(st.st_mode)) {
        reason = source + L" is " + KindReason(KindOfMode(st.st_mode)) + L", not a regular file";
        return false;
    }
    const bool overwrite = MayReplace(targetPosixPath);
    TargetState target;
    if (CheckTarget(targetPosixPath, overwrite, target, reason) != Outcome::Done)
        return false;
    TargetLock targetLock;
    if (target.exists && !targetLock.Take(targetPosixPath, reason))
        return false;
    const bool durable = !IsScratchPath(targetPosixPath);
    {
        // The moved file takes the place of the one it replaces: its mode, and what a
        // durable file needs before its name appears.
        const int fd = io::Open(sourcePosixPath.c_str(), O_RDONLY | O_NONBLOCK | O_NOFOLLOW);
        if (fd < 0) {
            reason = L"cannot open " + source + L": " + io::ErrnoText(errno);
            return false;
        }
        struct Closer {
            int fd;
            ~Closer() { io::CloseQuietly(fd); }
        } closer{fd};
        if (target.exists) {
            KeepOwner(fd, target);
            if (::fchmod(fd, target.mode) != 0) {
                reason = L"cannot set the permissions: " + io::ErrnoText(errno);
                return false;
            }
        }
        if (durable && io::Fsync(fd) != 0) {
            reason = L"flushing the new content failed: " + io::ErrnoText(errno);
            return false;
        }
    }
    fault::ReachSeam(fault::Seam::BeforeRename);
    if (io::Rename(sourcePosixPath.c_str(), targetPosixPath.c_str(), overwrite) != 0) {
        if (errno == EXDEV) {
            // Another file system: a copy, then the source goes.
            if (!CopyFileReason(sourcePosixPath, targetPosixPath, overwrite, reason))
                return false;
            if (io::Unlink(sourcePosixPath.c_str()) == 0)
                scratch::ReleaseHold(sourcePosixPath);
            return true;
        }
        reason = errno == EEXIST ? std::wstring(L"the target already exists")
                                 : L"cannot replace the target: " + io::ErrnoText(errno);
        return false;
    }
    scratch::MoveHold(sourcePosixPath, targetPosixPath);
    if (durable) {
        const std::string folder = FolderOf(targetPosixPath);
        const int dirFd = io::Open(folder.c_str(), O_RDONLY | O_DIRECTORY);
        const bool flushed = dirFd >= 0 && (io::Fsync(dirFd) == 0 || errno == EINVAL);
        const int flushErrno = errno;
        io::CloseQuietly(dirFd);
        if (!flushed) {
            reason = L"moved, but flushing the folder failed: " + io::ErrnoText(flushErrno);
            return false;
        }
    }
    reason.clear();
    return true;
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
