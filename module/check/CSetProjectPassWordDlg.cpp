#include "check/CSetProjectPassWordDlg.h"

#include "common/DllModule.h"
#include "vemo/model/BillApi.h"

namespace {

constexpr int PasswordDialogTemplate = 125;
constexpr int PasswordEdit = 1030;

} // namespace

CSetProjectPassWordDlg::CSetProjectPassWordDlg(const std::wstring& expectedVerifier, bool readOnly)
    : m_expected(expectedVerifier)
{
    SetTitleText(readOnly ? L"工程只读密码" : L"工程密码");
    SetPromptLines({readOnly ? L"请输入工程只读密码。" : L"请输入工程密码。"});
}

CSetProjectPassWordDlg::~CSetProjectPassWordDlg() = default;

int CSetProjectPassWordDlg::Show()
{
    return DoModal(CDllModule::Get().GetModuleInstance(), PasswordDialogTemplate);
}

void CSetProjectPassWordDlg::OnInitDialog()
{
    // Every password that can be set can be typed here, and nothing longer.
    SetDlgItemLimitText(PasswordEdit, VemoProjectLib::MaxPasswordLength);
    CenterOnOwner();
}

bool CSetProjectPassWordDlg::OnCommand(int id)
{
    if (id != rcp::dialogs::IDOK)
        return false;
    // The stored value is a verifier: the typed text is checked against it, whole and
    // case-sensitive, and a verifier beyond the model's cost caps is refused.
    if (VemoProjectLib::BILLAPI_VerifyPassword(m_expected, GetDlgItemText(PasswordEdit))) {
        m_accepted = true;
        EndDialog(rcp::dialogs::IDOK);
        return true;
    }
    rcp::dialogs::SystemMessageBox(L"密码不正确，请重新输入！", GetTitleText(),
                                   rcp::dialogs::MB_OK | rcp::dialogs::MB_ICONWARNING);
    return true;
}
