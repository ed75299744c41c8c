#include "corvid/OldLayout.h"

#include "corvid/HostPaths.h"
#include "tessel/AtomicFile.h"
#include "tessel/LogSink.h"
#include "tessel/PrivateFolder.h"
#include "tessel/Reasons.h"
#include "tessel/Utf8.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <system_error>

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace corvid {

namespace {

namespace fs = std::filesystem;

const std::string NoteName = "旧版文件已移动.txt";
const std::wstring SameNameThere = L"新位置已有同名的文件，这个留在原处";

bool Exists(const std::string& path)
{
    struct stat st {};
    return ::lstat(path.c_str(), &st) == 0;
}

bool IsFolder(const std::string& path)
{
    struct stat st {};
    return ::lstat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

bool MakeFolders(const std::string& folder)
{
    std::error_code error;
    fs::create_directories(fs::path(folder), error);
    return IsFolder(folder);
}

// True when both names hold the same: two regular files with the same bytes, or two
// symbolic links with the same text. A move that was killed after its copy was in place
// and before the source went leaves exactly that.
bool SameContent(const std::string& a, const std::string& b)
{
    struct stat sa {};
    struct stat sb {};
    if (::lstat(a.c_str(), &sa) != 0 || ::lstat(b.c_str(), &sb) != 0 || (sa.st_mode & S_IFMT) != (sb.st_mode & S_IFMT))
        return false;
    if (S_ISLNK(sa.st_mode)) {
        char la[4096];
        char lb[4096];
        const ssize_t na = ::readlink(a.c_str(), la, sizeof la);
        const ssize_t nb = ::readlink(b.c_str(), lb, sizeof lb);
        return na >= 0 && na == nb && std::string_view(la, static_cast<std::size_t>(na)) ==
                                          std::string_view(lb, static_cast<std::size_t>(nb));
    }
    if (!S_ISREG(sa.st_mode) || sa.st_size != sb.st_size)
        return false;
    const int fa = ::open(a.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    const int fb = ::open(b.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    bool same = fa >= 0 && fb >= 0;
    std::string ba(64 * 1024, '\0');
    std::string bb(64 * 1024, '\0');
    while (same) {
        const ssize_t na = ::read(fa, ba.data(), ba.size());
        ssize_t nb = 0;
        while (na > 0 && nb < na) {
            const ssize_t n = ::read(fb, bb.data() + nb, static_cast<std::size_t>(na - nb));
            if (n <= 0)
                break;
            nb += n;
        }
        if (na < 0 || nb != std::max<ssize_t>(na, 0) || ba.compare(0, static_cast<std::size_t>(nb), bb, 0, static_cast<std::size_t>(nb)) != 0)
            same = false;
        else if (na == 0)
            break;
    }
    if (fa >= 0)
        ::close(fa);
    if (fb >= 0)
        ::close(fb);
    return same;
}

std::vector<std::string> Entries(const std::string& folder)
{
    std::vector<std::string> names;
    DIR* dir = ::opendir(folder.c_str());
    if (!dir)
        return names;
    while (const dirent* entry = ::readdir(dir)) {
        const std::string name = entry->d_name;
        if (name != "." && name != "..")
            names.push_back(name);
    }
    ::closedir(dir);
    std::sort(names.begin(), names.end());
    return names;
}

// The move of one run: what it did, and whether anything is left for a reason that may
// pass (a full disk, a folder that could not be made), so that the next start tries again.
class Mover {
public:
    explicit Mover(MovedFiles& result) : m_result(result) {}

    bool complete() const { return m_complete; }

    void MoveEntry(const std::string& from, const std::string& to)
    {
        if (IsFolder(from)) {
            MoveFolder(from, to);
            return;
        }
        if (!MakeFolders(fs::path(to).parent_path().string())) {
            Left(from, L"无法创建新位置的文件夹 " + tessel::text::FromUtf8(fs::path(to).parent_path().string()), true);
            return;
        }
        std::wstring reason;
        switch (tessel::file::MoveFileDurably(from, to, reason)) {
        case tessel::file::MoveResult::Moved:
            Moved(from, to);
            return;
        case tessel::file::MoveResult::TargetExists:
            // The copy of a move that was killed before the source went is this file itself.
            if (SameContent(from, to) && ::unlink(from.c_str()) == 0) {
                Moved(from, to);
                return;
            }
            Left(from, SameNameThere, false);
            return;
        case tessel::file::MoveResult::Failed:
            // Only the removal of the source failed: the file is whole at the new place.
            Left(from, tessel::text::ReasonForUser(reason), true);
            return;
        }
    }

    // An entry that cannot go where it belongs now, for a reason that may pass.
    void Refuse(const std::string& from, const std::wstring& reason) { Left(from, reason, true); }

private:
    void MoveFolder(const std::string& from, const std::string& to)
    {
        // One file system and nothing there yet: the whole folder in one rename.
        if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) {
            Moved(from, to);
            return;
        }
        const int error = errno;
        if (error != EXDEV && error != EEXIST && error != ENOTEMPTY && error != ENOENT) {
            Left(from, tessel::text::ErrnoReason(error), true);
            return;
        }
        // Across file systems, or into a folder that is there: entry by entry.
        struct stat st {};
        ::lstat(from.c_str(), &st);
        if (Exists(to) && !IsFolder(to)) {
            Left(from, SameNameThere, false);
            return;
        }
        if (!IsFolder(to) && (!MakeFolders(fs::path(to).parent_path().string()) ||
                              (::mkdir(to.c_str(), st.st_mode & 07777) != 0 && !IsFolder(to)))) {
            Left(from, L"无法创建新位置的文件夹 " + tessel::text::FromUtf8(to), true);
            return;
        }
        for (const std::string& name : Entries(from))
            MoveEntry(from + "/" + name, to + "/" + name);
        ::rmdir(from.c_str()); // only when empty
    }

    void Moved(const std::string& from, const std::string& to)
    {
        m_result.moved.emplace_back(from, to);
        tessel::log::Write(tessel::log::Level::Info, L"HostPaths",
                           L"旧版的文件已移动：" + tessel::text::FromUtf8(from) + L" -> " + tessel::text::FromUtf8(to));
    }

    void Left(const std::string& from, const std::wstring& reason, bool mayPass)
    {
        m_result.left.emplace_back(from, reason);
        if (mayPass)
            m_complete = false;
        tessel::log::Write(tessel::log::Level::Warning, L"HostPaths",
                           L"旧版的文件未移动：" + tessel::text::FromUtf8(from) + L"（" + reason + L"）");
    }

    MovedFiles& m_result;
    bool m_complete = true;
};

struct OldFolder {
    const char* name;
    std::string target;
    const char* suffix; // added to each entry's name at the new place
};

// An exclusive flock on the old data folder for the whole move: one mover at a time,
// the others wait and then find the note.
class MoveLock {
public:
    explicit MoveLock(const std::string& folder)
        : m_fd(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC))
    {
        if (m_fd < 0)
            return;
        int rc;
        do {
            rc = ::flock(m_fd, LOCK_EX);
        } while (rc != 0 && errno == EINTR);
        m_locked = rc == 0 || errno == ENOLCK || errno == EOPNOTSUPP;
    }
    ~MoveLock()
    {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    MoveLock(const MoveLock&) = delete;
    MoveLock& operator=(const MoveLock&) = delete;
    bool held() const { return m_locked; }

private:
    int m_fd = -1;
    bool m_locked = false;
};

} // namespace

MovedFiles MoveOldLayout()
{
    MovedFiles result;
    if (!HostPaths::User().empty())
        return result;
    const std::string old = HostPaths::DataFolder();
    const OldFolder folders[] = {
        {"config", HostPaths::ConfigFolder(), ""},
        // The old log keeps its lines apart from the new format's.
        {"log", HostPaths::LogFolder(), ".old"},
        {"temp", HostPaths::TempFolder(), ""},
        {"ShareData", HostPaths::ShareDataFolder(), ""},
        {"projects", HostPaths::ProjectFolder(), ""},
    };
    const auto anyLeft = [&] {
        for (const OldFolder& folder : folders)
            if (Exists(old + "/" + folder.name))
                return true;
        return false;
    };
    if (!anyLeft() || Exists(old + "/" + NoteName))
        return result;
    MoveLock lock(old);
    if (!lock.held()) {
        tessel::log::Write(tessel::log::Level::Warning, L"HostPaths",
                           L"无法锁定 " + tessel::text::FromUtf8(old) + L"，旧版的文件这次没有移动");
        return result;
    }
    // Another start may have moved everything while this one waited.
    if (!anyLeft() || Exists(old + "/" + NoteName))
        return result;

    Mover mover(result);
    for (const OldFolder& folder : folders) {
        const std::string from = old + "/" + folder.name;
        if (!IsFolder(from))
            continue;
        // The program's own folders are the user's alone, as the start makes them.
        if (std::string(folder.name) != "projects") {
            const tessel::file::FolderState target = tessel::file::PreparePrivateFolder(folder.target, L"文件夹");
            if (target.check == tessel::file::FolderState::Check::Refused ||
                target.check == tessel::file::FolderState::Check::Unavailable) {
                for (const std::string& name : Entries(from))
                    mover.Refuse(from + "/" + name, target.message);
                continue;
            }
        }
        for (const std::string& name : Entries(from))
            mover.MoveEntry(from + "/" + name, folder.target + "/" + name + folder.suffix);
        ::rmdir(from.c_str()); // only when empty
    }
    // What is left for a reason that may pass is tried again at the next start; the note
    // ends the move for good.
    if (!mover.complete())
        return result;

    std::string note = "qxhost 已把用户文件从旧版的位置移到 XDG 目录（docs/host-folders.md）。\n\n";
    for (const auto& [from, to] : result.moved)
        note += from + " -> " + to + "\n";
    for (const auto& [path, reason] : result.left)
        note += "未移动：" + path + "（" + tessel::text::ToUtf8(reason) + "）\n";
    result.note = old + "/" + NoteName;
    std::wstring error;
    if (!tessel::file::WriteFileAtomically(result.note, note, error))
        tessel::log::Write(tessel::log::Level::Warning, L"HostPaths",
                           L"无法写入 " + tessel::text::FromUtf8(result.note) + L"：" + tessel::text::ReasonForUser(error));
    return result;
}

} // namespace corvid
