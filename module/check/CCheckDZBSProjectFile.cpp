#include "check/CCheckDZBSProjectFile.h"

#include "check/CSetProjectPassWordDlg.h"
#include "common/ModuleSupport.h"
#include "tessel/FileToolkit.h"
#include "vemo/common/ConfigToolkit.h"
#include "vemo/common/FileMonopolize.h"
#include "vemo/common/FileVersionInfo.h"
#include "vemo/model/BillApi.h"
#include "vemo/model/Enums.h"
#include "vemo/model/ProjectInfoItems.h"


using tessel::commkit::CFileToolkit;

namespace {

// "您选择的工程为：%s，请重新选择%s工程！" with both texts put in.
std::wstring ProfessionMessage(const std::wstring& found, const std::wstring& expected)
{
    return L"您选择的工程为：" + found + L"，请重新选择" + expected + L"工程！";
}

} // namespace

CCheckDZBSProjectFile::CCheckDZBSProjectFile(const std::wstring& nature, const std::wstring& profession,
                                             const std::wstring& creationTemplate)
    : m_nature(nature), m_profession(ProfessionCode(profession)), m_creationTemplate(creationTemplate)
{
}

CCheckDZBSProjectFile::~CCheckDZBSProjectFile()
{
    ReleaseProject();
}

void CCheckDZBSProjectFile::ReleaseProject()
{
    if (m_project) {
        m_project->Release();
        m_project = nullptr;
    }
}

int CCheckDZBSProjectFile::ProfessionCode(const std::wstring& profession)
{
    if (profession == L"线路")
        return 0;
    if (profession == L"变电")
        return 1;
    if (profession == L"发电")
        return 2;
    if (profession == L"核电")
        return 3;
    return -1;
}

std::wstring CCheckDZBSProjectFile::GetProfessionText(int profession)
{
    switch (profession) {
    case 0:
        return L"线路专业";
    case 1:
        return L"变电专业";
    case 2:
        return L"发电专业";
    case -1:
        return L"未知专业类型";
    default:
        return {};
    }
}

bool CCheckDZBSProjectFile::CheckProjectFile(std::wstring path, std::wstring& error)
{
    if (!CFileToolkit::FileExist(path)) {
        error = L"导入工程量清单文件不存在，请重新导入！";
        return false;
    }
    // The file is only read and copied: a read-only file keeps its mode, and the lock
    // that tells whether another program holds it needs no write permission.
    {
        CFileMonopolize monopolize;
        if (!monopolize.reset(path)) {
            error = L"您选择的文件正被占用，请先关闭任何可能占用该文件的程序后再导入！";
            return false;
        }
        monopolize.release();
    }

    const std::wstring shareFolder = CConfigToolkit::GetShareDataDirectory();
    const std::wstring copyPath = shareFolder.empty() ? std::wstring() : common::MakeWorkingCopyPath(shareFolder);
    common::FileRemover removeCopy(copyPath);
    if (copyPath.empty() || !CFileToolkit::CopyFile(path, copyPath, true)) {
        error = common::WithCopyReason(L"拷贝临时文件时发生错误。");
        return false;
    }

    bool ok = OpenProject(copyPath, error) && CheckOpened(error);
    // The project is closed before its copy goes (the guard deletes it afterwards).
    if (m_project)
        m_project->Close();
    return ok;
}

bool CCheckDZBSProjectFile::OpenProject(const std::wstring& copyPath, std::wstring& error)
{
    try {
        ReleaseProject();
        m_project = VemoProjectLib::BILLAPI_NewBillProject();
        if (!m_project) {
            error = L"创建清单工程对象实例失败";
            return false;
        }
        if (!m_project->Open(copyPath, L"", 0)) {
            error = L"打开清单工程过程中发生失败。";
            return false;
        }
    } catch (...) {
        error = L"打开清单工程过程中发生异常";
        return false;
    }
    VemoProjectLib::IBillProjectInfo* info = m_project->GetCommonPart()->GetProjectInfo();
    const std::wstring saved = info->GetInfo(VemoProjectLib::ProjectInfoEnumToText(VemoProjectLib::kInfoSavedVersion), L"");
    CFileVersionInfo software;
    software.Create();
    if (CConfigToolkit::GetNumByRcVersion(saved) >
        CConfigToolkit::GetNumByRcVersion(software.GetFileVersion())) {
        error = L"不能导入高于当前软件版本号的工程量清单，请重新选择！";
        return false;
    }
    return true;
}

bool CCheckDZBSProjectFile::CheckOpened(std::wstring& error)
{
    VemoProjectLib::IBillProjectInfo* info = m_project->GetCommonPart()->GetProjectInfo();
    if (info->GetInfo(L"工程性质", L"") != m_nature) {
        error = L"您所选择的工程错误，请重新选择！";
        return false;
    }
    if (info->GetProjectType() != 0) {
        error = L"不允许导入非工程量清单的工程，请重新导入正确的工程！";
        return false;
    }
    const int profession = info->GetProfession();
    if (profession != m_profession) {
        error = ProfessionMessage(GetProfessionText(profession), GetProfessionText(m_profession));
        return false;
    }
    const std::wstring readOnly = info->GetInfo(VemoProjectLib::ProjectInfoEnumToText(VemoProjectLib::kInfoReadOnlyPassword), L"");
    if (!readOnly.empty()) {
        if (!AskPassword(readOnly, true)) {
            error = L"请输入工程只读密码！";
            return false;
        }
        return true;
    }
    const std::wstring password = info->GetInfo(VemoProjectLib::ProjectInfoEnumToText(VemoProjectLib::kInfoProjectPassword), L"");
    if (!password.empty() && !AskPassword(password, false)) {
        error = L"请输入工程密码！";
        return false;
    }
    return true;
}

bool CCheckDZBSProjectFile::AskPassword(const std::wstring& verifier, bool readOnly)
{
    if (m_prompt)
        return m_prompt(verifier, readOnly);
    CSetProjectPassWordDlg dialog(verifier, readOnly);
    dialog.Show();
    return dialog.IsAccepted();
}
