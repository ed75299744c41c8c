#include "qxservices/UserTemplates.h"

#include "corvid/HostPaths.h"
#include "tessel/AtomicFile.h"
#include "tessel/FileToolkit.h"
#include "tessel/HostPath.h"
#include "tessel/Utf8.h"

#include <algorithm>
#include <dirent.h>
#include <sys/stat.h>
#include <vector>

namespace qxservices {

namespace {

const char* const ProjectTemplates = "/工程模板";

bool IsDirectory(const std::string& path)
{
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

std::vector<std::string> RegularFiles(const std::string& folder)
{
    std::vector<std::string> names;
    DIR* dir = ::opendir(folder.c_str());
    if (!dir)
        return names;
    while (dirent* entry = ::readdir(dir)) {
        const std::string name = entry->d_name;
        struct stat st {};
        if (name != "." && name != ".." && ::stat((folder + "/" + name).c_str(), &st) == 0 && S_ISREG(st.st_mode))
            names.push_back(name);
    }
    ::closedir(dir);
    std::sort(names.begin(), names.end());
    return names;
}

} // namespace

bool SeedUserTemplates(std::wstring& error)
{
    const std::string target = corvid::HostPaths::UserTemplateFolder() + ProjectTemplates;
    if (IsDirectory(target))
        return true;
    // The user folder is not below the mapped installation folder, so the host path
    // names it as it is.
    if (!tessel::commkit::CFileToolkit::CreateDirectory(tessel::path::FromPosix(target))) {
        error = L"无法创建用户模板目录 " + tessel::text::FromUtf8(target);
        return false;
    }
    const std::string source = corvid::HostPaths::ShippedUserTemplateFolder() + ProjectTemplates;
    for (const std::string& name : RegularFiles(source)) {
        std::wstring reason;
        if (!tessel::file::CopyFileAtomically(source + "/" + name, target + "/" + name, false, reason)) {
            error = L"无法复制用户模板 " + tessel::text::FromUtf8(name) + L"：" + reason;
            return false;
        }
    }
    return true;
}

} // namespace qxservices
