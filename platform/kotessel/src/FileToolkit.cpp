#include "tessel/FileToolkit.h"

#include "AtomicFileReason.h"
#include "ScratchFiles.h"
#include "SysIo.h"
#include "tessel/HostPath.h"
#include "tessel/Reasons.h"
#include "tessel/LogSink.h"
#include "tessel/RegularFile.h"
#include "tessel/Utf8.h"

#include <algorithm>
#include <cerrno>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace tessel::commkit {

namespace {

// The reason of the calling thread's last failed copy.
std::wstring& LastCopyError()
{
    thread_local std::wstring reason;
    return reason;
}

bool IsSeparator(wchar_t c) { return c == L'\\' || c == L'/'; }

std::size_t LastSeparator(const std::wstring& path)
{
    return path.find_last_of(L"\\/");
}

// The POSIX path of a host path; false when it cannot name a file.
bool Posix(const std::wstring& hostPath, std::string& posix)
{
    posix = tessel::path::ToPosix(hostPath);
    return io::IsUsablePath(posix);
}

bool StatOf(const std::wstring& hostPath, struct stat& st)
{
    std::string posix;
    return Posix(hostPath, posix) && ::stat(posix.c_str(), &st) == 0;
}

// Glob match of '*' (any run) and '?' (one character) over code points.
bool Matches(std::wstring_view name, std::wstring_view pattern)
{
    std::size_t n = 0, p = 0;
    std::size_t starP = std::wstring_view::npos, starN = 0;
    while (n < name.size()) {
        if (p < pattern.size() && (pattern[p] == L'?' || pattern[p] == name[n])) {
            ++n;
            ++p;
        } else if (p < pattern.size() && pattern[p] == L'*') {
            starP = p++;
            starN = n;
        } else if (starP != std::wstring_view::npos) {
            p = starP + 1;
            n = ++starN;
        } else {
            return false;
        }
    }
    while (p < pattern.size() && pattern[p] == L'*') ++p;
    return p == pattern.size();
}

} // namespace

bool CFileToolkit::FileExist(const std::wstring& path)
{
    struct stat st{};
    return StatOf(path, st) && S_ISREG(st.st_mode);
}

bool CFileToolkit::DirectoryExist(const std::wstring& path)
{
    struct stat st{};
    return StatOf(path, st) && S_ISDIR(st.st_mode);
}

std::wstring CFileToolkit::GetFileLogicName(const std::wstring& path)
{
    const std::size_t sep = LastSeparator(path);
    return sep == std::wstring::npos ? path : path.substr(sep + 1);
}

std::wstring CFileToolkit::GetFileDirectory(const std::wstring& path)
{
    const std::size_t sep = LastSeparator(path);
    return sep == std::wstring::npos ? std::wstring() : path.substr(0, sep + 1);
}

std::wstring CFileToolkit::GetFileBaseName(const std::wstring& path)
{
    std::wstring name = GetFileLogicName(path);
    const std::size_t dot = name.rfind(L'.');
    if (dot != std::wstring::npos) name.erase(dot);
    return name;
}

std::wstring CFileToolkit::GetFileExtendName(const std::wstring& path)
{
    const std::wstring name = GetFileLogicName(path);
    const std::size_t dot = name.rfind(L'.');
    return dot == std::wstring::npos ? std::wstring() : name.substr(dot);
}

std::wstring CFileToolkit::FormatDirectory(const std::wstring& path)
{
    if (path.empty() || IsSeparator(path.back())) return path;
    return path + L'\\';
}

std::wstring CFileToolkit::GetDisplayPath(const std::wstring& path)
{
    return tessel::path::ToDisplay(path);
}

bool CFileToolkit::CopyFile(const std::wstring& source, const std::wstring& target, bool overwrite)
{
    std::wstring& reason = LastCopyError();
    reason.clear();
    const std::string posixSource = tessel::path::ToPosix(source);
    const std::string posixTarget = tessel::path::ToPosix(target);
    if (posixSource.empty() || posixTarget.empty()) {
        reason = L"the path has no file-system form";
        return false;
    }
    if (file::CopyFileReason(posixSource, posixTarget, overwrite, reason)) {
        reason.clear();
        return true;
    }
    return false;
}

bool CFileToolkit::MoveFile(const std::wstring& source, const std::wstring& target)
{
    std::wstring& reason = LastCopyError();
    reason.clear();
    const std::string posixSource = tessel::path::ToPosix(source);
    const std::string posixTarget = tessel::path::ToPosix(target);
    if (posixSource.empty() || posixTarget.empty()) {
        reason = L"the path has no file-system form";
        return false;
    }
    return file::MoveFileReason(posixSource, posixTarget, reason);
}

std::wstring CFileToolkit::GetLastErrorText()
{
    return LastCopyError();
}

std::wstring CFileToolkit::GetLastErrorReason()
{
    const std::wstring reason = LastCopyError();
    return reason.empty() ? reason : text::ReasonForUser(reason);
}

std::wstring CFileToolkit::TakeReadError()
{
    return io::TakeReadError();
}

bool CFileToolkit::DeleteFile(const std::wstring& path)
{
    std::string posix;
    if (!Posix(path, posix)) return false;
    struct stat st{};
    if (::lstat(posix.c_str(), &st) != 0 || S_ISDIR(st.st_mode)) return false;
    if (io::Unlink(posix.c_str()) != 0) return false;
    // After the name is gone: a working file is never unheld under its name.
    file::scratch::ReleaseHold(posix);
    return true;
}

bool CFileToolkit::CreateDirectory(const std::wstring& path)
{
    std::string posix;
    if (!Posix(path, posix)) return false;
    // Each prefix ending before a '/' is a parent; the whole path is the last one.
    for (std::size_t pos = 1; pos <= posix.size(); ++pos) {
        if (pos < posix.size() && posix[pos] != '/') continue;
        if (posix[pos - 1] == '/') continue; // "a//b" or the trailing '/'
        const std::string prefix = posix.substr(0, pos);
        struct stat existing{};
        if (::stat(prefix.c_str(), &existing) == 0) continue;
        if (io::Mkdir(prefix.c_str(), 0777) != 0 && errno != EEXIST) return false;
    }
    struct stat st{};
    return ::stat(posix.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

bool CFileToolkit::SetFileAttributesNormal(const std::wstring& path)
{
    std::string posix;
    struct stat st{};
    if (!Posix(path, posix) || ::stat(posix.c_str(), &st) != 0) return false;
    if (st.st_mode & S_IWUSR) return true;
    return ::chmod(posix.c_str(), (st.st_mode & 07777) | S_IWUSR) == 0;
}

bool CFileToolkit::IsReadOnly(const std::wstring& path)
{
    struct stat st{};
    return StatOf(path, st) && (st.st_mode & S_IWUSR) == 0;
}

bool CFileToolkit::IsSameFile(const std::wstring& first, const std::wstring& second)
{
    struct stat a{};
    struct stat b{};
    return StatOf(first, a) && StatOf(second, b) && a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

std::wstring CFileToolkit::GetNotFileKindText(const std::wstring& path)
{
    std::string posix;
    if (!Posix(path, posix)) return std::wstring();
    struct stat st{};
    if (::stat(posix.c_str(), &st) == 0)
        return S_ISREG(st.st_mode) ? std::wstring() : file::KindText(file::KindOfMode(st.st_mode));
    if (errno == ENOENT || errno == ENOTDIR) return std::wstring();
    if (errno == ELOOP) return L"循环的符号链接";
    return L"无法访问的路径（" + io::ErrnoText(errno) + L"）";
}

std::vector<FindFileEntry> CFileToolkit::FindFiles(const std::wstring& pattern)
{
    std::vector<FindFileEntry> entries;
    const std::wstring folder = GetFileDirectory(pattern);
    const std::wstring namePattern = GetFileLogicName(pattern);
    if (namePattern.empty()) return entries;
    std::string posixFolder = folder.empty() ? std::string(".") : tessel::path::ToPosix(folder);
    if (!io::IsUsablePath(posixFolder)) return entries;

    DIR* dir = ::opendir(posixFolder.c_str());
    if (!dir) return entries;
    const int dirFd = ::dirfd(dir);
    while (const dirent* e = ::readdir(dir)) {
        const std::string_view raw(e->d_name);
        if (raw == "." || raw == "..") continue;
        std::wstring name = tessel::path::FromPosix(raw);
        if (!tessel::path::IsRepresentable(name)) {
            // Not UTF-8, or a '\' in the name: the host cannot name this entry, and a
            // name made up for it would open another file.
            tessel::log::Write(tessel::log::Level::Warning, L"FileToolkit",
                               L"文件名无法以主程序的路径形式表示，已跳过：" + text::FromUtf8(posixFolder) + L"/" +
                                   text::FromUtf8(raw));
            continue;
        }
        if (!Matches(name, namePattern)) continue;
        struct stat st{};
        const bool isDirectory = ::fstatat(dirFd, e->d_name, &st, 0) == 0 && S_ISDIR(st.st_mode);
        entries.push_back(FindFileEntry{std::move(name), isDirectory});
    }
    ::closedir(dir);
    std::sort(entries.begin(), entries.end(),
              [](const FindFileEntry& a, const FindFileEntry& b) { return a.name < b.name; });
    return entries;
}

} // namespace tessel::commkit
