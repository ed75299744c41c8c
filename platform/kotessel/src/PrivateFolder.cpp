#include "tessel/PrivateFolder.h"

#include "tessel/Reasons.h"
#include "tessel/Utf8.h"

#include <cerrno>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace tessel::file {

namespace {

FolderState Refuse(std::wstring message)
{
    return FolderState{FolderState::Check::Refused, std::move(message)};
}

FolderState Unavailable(std::wstring message)
{
    return FolderState{FolderState::Check::Unavailable, std::move(message)};
}

// mkdir -p with mode 0700; the errno of the first component that could not be made, or 0.
int MakeFolders(const std::string& path)
{
    for (std::size_t at = path.find('/', 1);; at = path.find('/', at + 1)) {
        const std::string part = path.substr(0, at);
        if (!part.empty() && part.back() != '/' && ::mkdir(part.c_str(), 0700) != 0 && errno != EEXIST)
            return errno;
        if (at == std::string::npos)
            return 0;
    }
}

} // namespace

FolderState PreparePrivateFolder(const std::string& posixFolder, const std::wstring& what, bool create)
{
    const std::wstring named = what + L" " + text::FromUtf8(posixFolder);
    if (posixFolder.empty() || posixFolder.find('\0') != std::string::npos)
        return Unavailable(what + L"没有可用的路径");
    struct stat there {};
    if (!create && ::lstat(posixFolder.c_str(), &there) != 0 && errno == ENOENT)
        return FolderState{FolderState::Check::Ready, {}};
    if (const int error = MakeFolders(posixFolder); error != 0)
        return Unavailable(L"无法创建" + named + L"：" + text::ErrnoReason(error));
    // The folder itself, as a descriptor: what is checked is what is changed.
    const int fd = ::open(posixFolder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return errno == ENOTDIR ? Refuse(named + L" 不是文件夹，不能使用")
                                : Unavailable(L"无法打开" + named + L"：" + text::ErrnoReason(errno));
    struct stat st {};
    const bool examined = ::fstat(fd, &st) == 0;
    FolderState state{FolderState::Check::Ready, {}};
    if (!examined) {
        state = Unavailable(L"无法查看" + named + L"：" + text::ErrnoReason(errno));
    } else if (st.st_uid != ::geteuid()) {
        state = Refuse(named + L" 属于另一个用户（用户编号 " + std::to_wstring(st.st_uid) +
                       L"），其中的文件可能被替换，不能使用");
    } else if ((st.st_mode & S_ISVTX) != 0) {
        // A shared folder of the system's (/tmp): others may add names but never replace
        // or remove the user's, and the files here are opened without following links.
        // It is not the program's to change.
    } else if ((st.st_mode & 022) != 0) {
        if (::fchmod(fd, 0700) == 0)
            state = FolderState{FolderState::Check::MadePrivate,
                                named + L" 原来其他用户也能写入，已改为只有你能访问（权限 0700）"};
        else
            state = Refuse(named + L" 其他用户也能写入，也无法改为只有你能访问（" + text::ErrnoReason(errno) +
                           L"），不能使用");
    }
    ::close(fd);
    return state;
}

} // namespace tessel::file
