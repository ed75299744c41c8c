#include "ScratchFiles.h"

#include "tessel/ScratchFolders.h"

#include <cerrno>
#include <map>
#include <mutex>
#include <string_view>

#include <ctime>

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace tessel::file {

namespace {

struct State {
    std::mutex mutex;
    std::vector<std::string> folders; // no trailing '/'
    std::map<std::string, int> holds; // path -> descriptor with the OFD read lock
};

State& GetState()
{
    static State state;
    return state;
}

bool IsHex(char c, bool upper)
{
    return (c >= '0' && c <= '9') || (upper ? (c >= 'A' && c <= 'F') : (c >= 'a' && c <= 'f'));
}

// "XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX.trpt", uppercase hex digits.
bool IsWorkingCopyName(std::string_view name)
{
    constexpr std::string_view kTail = ".trpt";
    constexpr std::size_t kGuid = 36;
    if (name.size() != kGuid + kTail.size() || name.substr(kGuid) != kTail) return false;
    for (std::size_t i = 0; i < kGuid; ++i) {
        const bool dash = i == 8 || i == 13 || i == 18 || i == 23;
        if (dash ? name[i] != '-' : !IsHex(name[i], true)) return false;
    }
    return true;
}

// ".<name>.<16 lowercase hex digits>.tmp" with a name of at least one byte.
bool IsTemporaryName(std::string_view name)
{
    constexpr std::string_view kTail = ".tmp";
    constexpr std::size_t kDigits = 16;
    if (name.size() < 1 + 1 + 1 + kDigits + kTail.size() || name.front() != '.') return false;
    if (name.substr(name.size() - kTail.size()) != kTail) return false;
    const std::string_view digits = name.substr(name.size() - kTail.size() - kDigits, kDigits);
    for (char c : digits)
        if (!IsHex(c, false)) return false;
    return name[name.size() - kTail.size() - kDigits - 1] == '.';
}

struct flock WholeFile(short type)
{
    struct flock lock{};
    lock.l_type = type;
    lock.l_whence = SEEK_SET;
    lock.l_start = 0;
    lock.l_len = 0;
    return lock;
}

// A file made or renamed after the clean-up began (its change time later than the
// clean-up's start) is a live run's, whose creator may not have locked it yet.
bool ChangedSince(const struct stat& st, const timespec& start)
{
    return st.st_ctim.tv_sec > start.tv_sec || (st.st_ctim.tv_sec == start.tv_sec && st.st_ctim.tv_nsec > start.tv_nsec);
}

// True when no process holds the file: no OFD lock of a hold, and the flock free (this
// descriptor then has it until it is closed).
bool Unheld(int fd)
{
    struct flock probe = WholeFile(F_WRLCK);
    if (::fcntl(fd, F_OFD_GETLK, &probe) != 0 || probe.l_type != F_UNLCK) return false;
    int rc;
    do {
        rc = ::flock(fd, LOCK_EX | LOCK_NB);
    } while (rc != 0 && errno == EINTR);
    return rc == 0;
}

} // namespace

void SetScratchFolders(const std::vector<std::string>& posixFolders)
{
    std::vector<std::string> folders;
    for (std::string folder : posixFolders) {
        while (!folder.empty() && folder.back() == '/')
            folder.pop_back();
        if (!folder.empty()) folders.push_back(std::move(folder));
    }
    State& state = GetState();
    std::lock_guard lock(state.mutex);
    state.folders = std::move(folders);
}

void SetScratchFolder(const std::string& posixFolder)
{
    SetScratchFolders({posixFolder});
}

bool IsScratchPath(const std::string& path)
{
    State& state = GetState();
    std::lock_guard lock(state.mutex);
    for (const std::string& folder : state.folders)
        if (path.size() > folder.size() && path.compare(0, folder.size(), folder) == 0 && path[folder.size()] == '/')
            return true;
    return false;
}

int RemoveLeftovers(const std::string& posixFolder)
{
    timespec start{};
    ::clock_gettime(CLOCK_REALTIME, &start);
    const int dirFd = ::open(posixFolder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dirFd < 0) return 0;
    DIR* dir = ::fdopendir(dirFd);
    if (!dir) {
        ::close(dirFd);
        return 0;
    }
    int removed = 0;
    while (const dirent* entry = ::readdir(dir)) {
        const std::string_view name = entry->d_name;
        if (!IsWorkingCopyName(name) && !IsTemporaryName(name)) continue;
        struct stat early{};
        if (::fstatat(dirFd, entry->d_name, &early, AT_SYMLINK_NOFOLLOW) != 0 || ChangedSince(early, start)) continue;
        const int fd = ::openat(dirFd, entry->d_name, O_RDONLY | O_NONBLOCK | O_NOFOLLOW | O_NOCTTY | O_CLOEXEC);
        if (fd < 0) continue;
        struct stat held{};
        struct stat named{};
        // A plain file of ours, one name, held by nobody, and still the file under that name.
        if (::fstat(fd, &held) == 0 && S_ISREG(held.st_mode) && held.st_nlink == 1 && Unheld(fd)
            && ::fstatat(dirFd, entry->d_name, &named, AT_SYMLINK_NOFOLLOW) == 0 && held.st_dev == named.st_dev
            && held.st_ino == named.st_ino && ::unlinkat(dirFd, entry->d_name, 0) == 0)
            ++removed;
        ::close(fd);
    }
    ::closedir(dir);
    return removed;
}

namespace scratch {

int OpenHold(const std::string& path)
{
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOFOLLOW | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) return -1;
    struct flock lock = WholeFile(F_RDLCK);
    if (::fcntl(fd, F_OFD_SETLK, &lock) != 0) {
        ::close(fd);
        return -1;
    }
    return fd;
}

void KeepHold(const std::string& targetPath, int holdFd)
{
    if (holdFd < 0) return;
    int earlier = -1;
    {
        State& state = GetState();
        std::lock_guard lock(state.mutex);
        auto [it, inserted] = state.holds.try_emplace(targetPath, holdFd);
        if (!inserted) {
            earlier = it->second;
            it->second = holdFd;
        }
    }
    if (earlier >= 0) ::close(earlier);
}

void ReleaseHold(const std::string& targetPath)
{
    int fd = -1;
    {
        State& state = GetState();
        std::lock_guard lock(state.mutex);
        auto it = state.holds.find(targetPath);
        if (it == state.holds.end()) return;
        fd = it->second;
        state.holds.erase(it);
    }
    ::close(fd);
}

void MoveHold(const std::string& from, const std::string& to)
{
    int moved = -1;
    {
        State& state = GetState();
        std::lock_guard lock(state.mutex);
        auto it = state.holds.find(from);
        if (it == state.holds.end()) {
            moved = -2;
        } else {
            moved = it->second;
            state.holds.erase(it);
        }
    }
    if (moved == -2)
        ReleaseHold(to);
    else
        KeepHold(to, moved);
}

} // namespace scratch

} // namespace tessel::file
