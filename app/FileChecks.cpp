#include "FileChecks.h"

#include "tessel/Reasons.h"
#include "tessel/Utf8.h"
#include "vemo/ProjectFileForm.h"

#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace qxhost {

namespace {

// The reason a folder cannot be made, as a user can act on it.
std::wstring FolderReason(int error)
{
    switch (error) {
    case EACCES:
    case EPERM: return L"没有在此处创建文件夹的权限";
    case EROFS: return L"所在的文件系统是只读的";
    case ENOSPC:
    case EDQUOT: return L"磁盘空间或配额已满";
    case ENOTDIR: return L"路径中有一级不是文件夹";
    case EEXIST: return L"已有同名的文件，不是文件夹";
    case ENAMETOOLONG: return L"名称过长";
    case ENOENT: return L"上一级不存在，或不允许在其中创建文件夹";
    case ELOOP: return L"路径中的符号链接太多或成环";
    default: return L"系统拒绝创建（" + tessel::text::ErrnoReason(error) + L"）";
    }
}

} // namespace

bool MakeFolders(const std::string& folder, std::wstring& problem, std::vector<std::string>* made)
{
    std::string path = folder;
    while (path.size() > 1 && path.back() == '/')
        path.pop_back();
    std::size_t from = path.empty() || path[0] != '/' ? 0 : 1;
    while (true) {
        const std::size_t slash = path.find('/', from);
        const std::string part = path.substr(0, slash);
        from = slash == std::string::npos ? path.size() : slash + 1;
        if (!part.empty() && part != "." && part != "..") {
            struct stat st {};
            if (::stat(part.c_str(), &st) == 0) {
                if (!S_ISDIR(st.st_mode)) {
                    problem = L"无法创建文件夹 " + tessel::text::FromUtf8(folder) + L"：" +
                              tessel::text::FromUtf8(part) + L" 是文件，不是文件夹";
                    return false;
                }
            } else if (::mkdir(part.c_str(), 0777) == 0) {
                if (made)
                    made->push_back(part);
            } else if (errno != EEXIST) {
                const int error = errno;
                problem = L"无法创建文件夹 " + tessel::text::FromUtf8(folder) + L"：" + FolderReason(error);
                return false;
            }
        }
        if (slash == std::string::npos)
            return true;
    }
}

MadeFolders::~MadeFolders()
{
    for (auto it = m_folders.rbegin(); it != m_folders.rend(); ++it)
        ::rmdir(it->c_str());
}

bool LooksLikeProjectFile(const std::string& path)
{
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    if (fd < 0)
        return false;
    struct stat st {};
    std::string head;
    if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode)) {
        head.resize(vemo::kProjectHeadBytes);
        const ssize_t n = ::read(fd, head.data(), head.size());
        head.resize(n > 0 ? static_cast<std::size_t>(n) : 0);
    }
    ::close(fd);
    return vemo::StartsAsBillProject(head);
}

} // namespace qxhost
