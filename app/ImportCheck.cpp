#include "ImportCheck.h"

#include "FileChecks.h"
#include "ProjectPtr.h"
#include "UserText.h"

#include "tessel/FileToolkit.h"
#include "tessel/HostPath.h"
#include "tessel/RegularFile.h"
#include "tessel/Xml.h"
#include "vemo/common/ConfigToolkit.h"
#include "vemo/common/FileMonopolize.h"
#include "vemo/common/FileOperate.h"
#include "vemo/common/FileVersionInfo.h"
#include "vemo/ProjectFileForm.h"
#include "vemo/model/Enums.h"
#include "vemo/model/ProjectInfoItems.h"
#include "vemo/toolkit/PluginToolkit.h"

#include <sys/stat.h>

namespace qxhost {

namespace {

int ProfessionCode(const std::wstring& profession)
{
    static const wchar_t* const names[] = {L"线路", L"变电", L"发电", L"核电"};
    for (int code = 0; code < 4; ++code)
        if (profession == names[code])
            return code;
    return -1;
}

std::wstring ProfessionName(int code)
{
    static const wchar_t* const names[] = {L"线路", L"变电", L"发电", L"核电"};
    return code >= 0 && code < 4 ? names[code] : L"未知专业";
}

std::wstring Info(VemoProjectLib::IBillProjectInfo* info, int item)
{
    return info->GetInfo(VemoProjectLib::ProjectInfoEnumToText(item), L"");
}

} // namespace

std::wstring ImportBillProblem(const std::string& path, const ImportExpectation& expected)
{
    const std::wstring file = W(path);
    const std::wstring host = tessel::path::FromPosix(path);
    // What stands there when it is no regular file: a folder, a FIFO, a link loop, ...
    if (const std::wstring kind = tessel::commkit::CFileToolkit::GetNotFileKindText(host); !kind.empty())
        return L"要导入的工程量清单不是普通文件（这是" + kind + L"）：" + file;
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0)
        return L"要导入的工程量清单文件不存在：" + file;
    if (static_cast<unsigned long long>(st.st_size) > vemo::kMaxProjectFileBytes)
        return L"要导入的工程量清单文件太大（" + std::to_wstring(st.st_size) + L" 字节，工程文件最多 " +
               std::to_wstring(vemo::kMaxProjectFileBytes) + L" 字节）：" + file;
    if (!LooksLikeProjectFile(path))
        return L"不是工程文件：" + file + L"（要导入的应是工程量清单工程）";
    {
        CFileMonopolize monopolize;
        if (!monopolize.reset(host))
            return L"要导入的工程量清单文件正被另一程序占用：" + file + L"（请先关闭占用它的程序）";
    }
    ProjectPtr project = NewProject();
    if (!project)
        return L"内存不足，无法检查要导入的工程量清单：" + file;
    // Read-only: the user's file is not changed, nor its mode.
    if (!project->Open(host, L"", 0))
        return L"要导入的工程量清单无法打开：" + NativePaths(project->GetLastError(), {path});
    VemoProjectLib::IBillProjectInfo* info = project->GetCommonPart()->GetProjectInfo();
    std::wstring problem;
    CFileVersionInfo software;
    software.Create();
    const std::wstring saved = Info(info, VemoProjectLib::kInfoSavedVersion);
    if (expected.fileOnly) {
        // The wizard's own check decides on the rest.
    } else if (CConfigToolkit::GetNumByRcVersion(saved) > CConfigToolkit::GetNumByRcVersion(software.GetFileVersion())) {
        problem = L"不能导入高于当前软件版本号的工程量清单：" + file + L"（它由 " + saved + L" 版保存，本软件为 " +
                  software.GetFileVersion() + L" 版）";
    } else if (info->GetProjectType() != 0) {
        problem = L"不允许导入非工程量清单的工程：" + file + L"（这是" + info->GetInfo(L"工程类型", L"") + L"工程）";
    } else if (!expected.nature.empty() && info->GetInfo(L"工程性质", L"") != expected.nature) {
        problem = L"要导入的工程量清单的工程性质是“" + info->GetInfo(L"工程性质", L"") + L"”，新建的工程是“" +
                  expected.nature + L"”：" + file;
    } else if (!expected.profession.empty() && info->GetProfession() != ProfessionCode(expected.profession)) {
        problem = L"要导入的是" + ProfessionName(info->GetProfession()) + L"专业的工程，新建的是" + expected.profession +
                  L"专业的工程：" + file;
    } else if (!Info(info, VemoProjectLib::kInfoReadOnlyPassword).empty() ||
               !Info(info, VemoProjectLib::kInfoProjectPassword).empty()) {
        problem = L"要导入的工程量清单设有密码，新建请求中无法输入：" + file +
                  L"（请用 qxhost new --import 导入，用 --password - 给出密码）";
    }
    project->Close();
    return problem;
}

std::wstring RequestProfession(const std::wstring& pluginName, const std::wstring& templatePath)
{
    const std::wstring folder = CPluginToolkit::GetPluginPath(CFileOperate::GetFilePath(L"系统模板"), pluginName);
    tessel::access::CXmlDocument configuration;
    if (!configuration.LoadFile(folder + L"工程模板\\" + templatePath + L"工程模板配置文件.xml", 0))
        return {};
    return configuration.GetElementRoot().GetChildElement(L"FileOptions").GetChildElement(L"Option").GetAttribute(L"专业类型");
}

} // namespace qxhost
