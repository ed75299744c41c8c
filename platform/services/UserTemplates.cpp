#include "qxservices/UserTemplates.h"

#include "corvid/HostPaths.h"
#include "corvid/ProjectNames.h"
#include "tessel/AtomicFile.h"
#include "tessel/FileToolkit.h"
#include "tessel/HostPath.h"
#include "tessel/LibToolkit.h"
#include "tessel/Reasons.h"
#include "tessel/RegularFile.h"
#include "tessel/Utf8.h"
#include "tessel/Xml.h"
#include "vemo/model/BillApi.h"
#include "vemo/model/Enums.h"
#include "vemo/model/ProjectInfoItems.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <vector>

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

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

bool Exists(const std::string& path)
{
    struct stat st {};
    return ::lstat(path.c_str(), &st) == 0;
}

bool IsRegular(const std::string& path)
{
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

std::string Absolute(const std::string& path)
{
    if (!path.empty() && path[0] == '/')
        return path;
    char here[PATH_MAX];
    return ::getcwd(here, sizeof here) ? std::string(here) + "/" + path : path;
}

std::string RealFolder(const std::string& folder)
{
    char real[PATH_MAX];
    return ::realpath(folder.c_str(), real) ? std::string(real) : std::string();
}

// A file directly in the user's project template folder (by any name of that folder).
bool InTemplateFolder(const std::string& file)
{
    const std::size_t slash = file.rfind('/');
    if (slash == std::string::npos || slash + 1 == file.size())
        return false;
    const std::string name = file.substr(slash + 1);
    if (name == "." || name == "..")
        return false;
    const std::string folder = RealFolder(slash == 0 ? "/" : file.substr(0, slash));
    return !folder.empty() && folder == RealFolder(UserProjectTemplateFolder());
}

// A template's name follows the rules of a project's name (it is a file name too).
std::wstring TemplateNameProblem(const std::wstring& name)
{
    std::wstring problem = corvid::ProjectNameProblem(name);
    if (problem.rfind(L"工程名称", 0) == 0)
        problem.replace(0, 4, L"用户工程模板的名称");
    return problem;
}

// The model's reason names the working copy: the user hears the project's name instead.
std::wstring WithPath(std::wstring reason, const std::wstring& copy, const std::wstring& shown)
{
    for (const std::wstring& named : {copy, tessel::path::ToDisplay(copy)})
        for (std::size_t at = named.empty() ? std::wstring::npos : reason.find(named); at != std::wstring::npos;
             at = reason.find(named, at + shown.size()))
            reason.replace(at, named.size(), shown);
    return tessel::text::ReasonForUser(reason);
}

struct ReleaseProject {
    void operator()(VemoProjectLib::IBillProject* project) const
    {
        if (project)
            project->Release();
    }
};
using ProjectHandle = std::unique_ptr<VemoProjectLib::IBillProject, ReleaseProject>;

void ClearImportMarks(VemoProjectLib::IBillNode* node)
{
    if (!node)
        return;
    node->SetBidImportFlag(false);
    node->SetTenderImportFlag(false);
    for (int i = 0; i < node->GetChildCount(); ++i)
        ClearImportMarks(node->GetChildNode(i));
}

// What belongs to the project and not to a template made from it.
void StripForTemplate(VemoProjectLib::IBillProject& project)
{
    using namespace VemoProjectLib;
    IBillProjectInfo* info = project.GetCommonPart()->GetProjectInfo();
    for (const std::wstring& key : {std::wstring(L"建设单位"), std::wstring(L"工程编号"),
                                    ProjectInfoEnumToText(kInfoCreationDate), ProjectInfoEnumToText(kInfoModifiedDate),
                                    ProjectInfoEnumToText(kInfoBillName), ProjectInfoEnumToText(kInfoConvertedFromBill)})
        info->RemoveInfo(key);
    ITableContainer* tables = project.GetTableContainer();
    for (unsigned kind : tables->GetItemLayerKinds())
        if (IItemLayerManager* layer = tables->GetItemLayer(kind))
            for (int i = 0; i < layer->GetItemCount(); ++i)
                ClearImportMarks(layer->GetItem(i));
    for (unsigned kind : tables->GetCostTableKinds())
        if (ICostTable* table = tables->GetCostTable(kind))
            ClearImportMarks(table->GetRootRecord());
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

std::string UserProjectTemplateFolder()
{
    return corvid::HostPaths::UserTemplateFolder() + ProjectTemplates;
}

std::wstring UserTemplateExtension()
{
    tessel::access::CXmlDocument system;
    if (system.LoadFile(corvid::HostPaths::Get(L"系统目录") + L"System.xmd")) {
        for (const auto& element : system.GetElementRoot().GetChildElement(L"TemplateExtendNameList").GetChildElements())
            if (element.GetElementName() == L"用户工程模板" && !element.GetElementText().empty())
                return element.GetElementText();
    }
    return L".xmd";
}

std::string UserTemplatePath(const std::wstring& name)
{
    return UserProjectTemplateFolder() + "/" + tessel::text::ToUtf8(name + UserTemplateExtension());
}

std::wstring UserTemplateName(const std::string& path)
{
    const std::string name = path.substr(path.rfind('/') + 1);
    const std::wstring text = tessel::text::FromUtf8(name);
    const std::wstring extension = UserTemplateExtension();
    const std::size_t at = text.find(extension);
    return at == std::wstring::npos || at == 0 ? text : text.substr(0, at);
}

std::vector<std::string> UserTemplateFiles()
{
    const std::string folder = UserProjectTemplateFolder();
    const std::string extension = tessel::text::ToUtf8(UserTemplateExtension());
    std::vector<std::string> files;
    for (const std::string& name : RegularFiles(folder))
        if (name.find(extension) != std::string::npos)
            files.push_back(folder + "/" + name);
    return files;
}

std::string FindUserTemplate(const std::string& word, std::wstring& error)
{
    if (word.find('/') != std::string::npos) {
        const std::string file = Absolute(word);
        if (!InTemplateFolder(file)) {
            error = L"不是用户工程模板：" + tessel::text::FromUtf8(word) + L"（用户工程模板在 " +
                    tessel::text::FromUtf8(UserProjectTemplateFolder()) + L" 中）";
            return {};
        }
        if (!IsRegular(file)) {
            error = L"没有这个用户工程模板：" + tessel::text::FromUtf8(word);
            return {};
        }
        return file;
    }
    const std::wstring name = corvid::WithoutExtension(tessel::text::FromUtf8(word), UserTemplateExtension());
    const std::string file = UserTemplatePath(name);
    if (name.empty() || name.find_first_of(L"/\\") != std::wstring::npos || !IsRegular(file)) {
        error = L"没有名为“" + tessel::text::FromUtf8(word) + L"”的用户工程模板（qxhost template list 列出全部）";
        return {};
    }
    return file;
}

TemplateResult SaveUserTemplate(const std::string& project, const std::wstring& name, bool replace, std::string& saved,
                                std::wstring& error)
{
    const std::wstring shown = tessel::text::FromUtf8(project);
    struct stat st {};
    if (::stat(project.c_str(), &st) != 0) {
        error = L"工程文件不存在：" + shown;
        return TemplateResult::Failed;
    }
    if (!S_ISREG(st.st_mode)) {
        error = L"不是工程文件（" + tessel::file::KindText(tessel::file::KindOfMode(st.st_mode)) + L"）：" + shown;
        return TemplateResult::Failed;
    }
    const std::wstring extension = UserTemplateExtension();
    std::wstring templateName = name;
    if (templateName.empty()) {
        templateName = tessel::text::FromUtf8(project.substr(project.rfind('/') + 1));
        if (const std::size_t dot = templateName.rfind(L'.'); dot != std::wstring::npos && dot > 0)
            templateName.erase(dot);
    }
    templateName = corvid::WithoutExtension(templateName, extension);
    if (const std::wstring problem = TemplateNameProblem(templateName); !problem.empty()) {
        error = problem;
        return TemplateResult::Failed;
    }
    const std::string target = UserTemplatePath(templateName);
    saved = target;
    if (!replace && Exists(target))
        return TemplateResult::Exists;
    const std::string folder = UserProjectTemplateFolder();
    if (!tessel::commkit::CFileToolkit::CreateDirectory(tessel::path::FromPosix(folder))) {
        error = L"无法创建用户工程模板的文件夹 " + tessel::text::FromUtf8(folder);
        return TemplateResult::Failed;
    }

    // The project is only read: the template is made from a working copy.
    const std::string copy =
        corvid::HostPaths::TempFolder() + "/" + tessel::text::ToUtf8(tessel::commkit::CLibToolkit::CreateGuid()) + ".trpt";
    struct RemoveCopy {
        const std::string& path;
        ~RemoveCopy() { ::unlink(path.c_str()); }
    } removeCopy{copy};
    std::wstring reason;
    if (!tessel::file::CopyFileAtomically(project, copy, true, reason)) {
        error = L"无法读取工程：" + shown + L"（" + reason + L"）";
        return TemplateResult::Failed;
    }
    {
        ProjectHandle model(VemoProjectLib::BILLAPI_NewBillProject());
        if (!model) {
            error = L"内存不足，不能存为用户工程模板";
            return TemplateResult::Failed;
        }
        const std::wstring hostCopy = tessel::path::FromPosix(copy);
        if (!model->LoadProject(hostCopy, L"", 1)) {
            error = L"不能存为用户工程模板：" + WithPath(model->GetLastError(), hostCopy, shown);
            return TemplateResult::Failed;
        }
        VemoProjectLib::IBillProjectInfo* info = model->GetCommonPart()->GetProjectInfo();
        for (int item : {VemoProjectLib::kInfoProjectPassword, VemoProjectLib::kInfoReadOnlyPassword})
            if (!info->GetInfo(VemoProjectLib::ProjectInfoEnumToText(item), L"").empty()) {
                model->Close();
                error = L"工程设有" + VemoProjectLib::ProjectInfoEnumToText(item) + L"，不能存为用户工程模板：" + shown +
                        L"（由模板新建的每个工程都会带上这个密码；请先去掉密码）";
                return TemplateResult::Failed;
            }
        StripForTemplate(*model);
        info->SetInfo(L"工程名称", templateName, L"");
        if (!model->Save()) {
            error = L"不能存为用户工程模板：" + WithPath(model->GetLastError(), hostCopy, shown);
            model->Close();
            return TemplateResult::Failed;
        }
        model->Close();
    }
    if (!tessel::file::CopyFileAtomically(copy, target, replace, reason)) {
        if (!replace && Exists(target))
            return TemplateResult::Exists;
        error = L"无法保存用户工程模板 " + tessel::text::FromUtf8(target) + L"（" + reason + L"）";
        return TemplateResult::Failed;
    }
    return TemplateResult::Done;
}

TemplateResult RenameUserTemplate(const std::string& file, const std::wstring& name, bool replace, std::string& renamed,
                                  std::wstring& error)
{
    if (!InTemplateFolder(file) || !IsRegular(file)) {
        error = L"不是用户工程模板：" + tessel::text::FromUtf8(file);
        return TemplateResult::Failed;
    }
    const std::wstring newName = corvid::WithoutExtension(name, UserTemplateExtension());
    if (const std::wstring problem = TemplateNameProblem(newName); !problem.empty()) {
        error = problem;
        return TemplateResult::Failed;
    }
    const std::string target = UserTemplatePath(newName);
    renamed = target;
    if (target == file)
        return TemplateResult::Done;
    if (Exists(target)) {
        if (!replace)
            return TemplateResult::Exists;
        if (::rename(file.c_str(), target.c_str()) != 0) {
            error = L"无法重命名用户工程模板 " + tessel::text::FromUtf8(file) + L"（" + tessel::text::ErrnoReason(errno) + L"）";
            return TemplateResult::Failed;
        }
        return TemplateResult::Done;
    }
    std::wstring reason;
    switch (tessel::file::MoveFileDurably(file, target, reason)) {
    case tessel::file::MoveResult::Moved: return TemplateResult::Done;
    case tessel::file::MoveResult::TargetExists: return TemplateResult::Exists;
    case tessel::file::MoveResult::Failed: break;
    }
    error = L"无法重命名用户工程模板 " + tessel::text::FromUtf8(file) + L"（" + reason + L"）";
    return TemplateResult::Failed;
}

bool RemoveUserTemplate(const std::string& file, std::wstring& error)
{
    if (!InTemplateFolder(file) || !IsRegular(file)) {
        error = L"不是用户工程模板：" + tessel::text::FromUtf8(file);
        return false;
    }
    if (::unlink(file.c_str()) != 0) {
        error = L"无法删除用户工程模板 " + tessel::text::FromUtf8(file) + L"（" + tessel::text::ErrnoReason(errno) + L"）";
        return false;
    }
    return true;
}

} // namespace qxservices
