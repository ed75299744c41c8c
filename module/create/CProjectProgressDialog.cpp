#include "create/CProjectProgressDialog.h"

CProjectProgressDialog::CProjectProgressDialog() : CProgressDialogCore(static_cast<IProgressWindow&>(*this)) {}

CProjectProgressDialog::~CProjectProgressDialog() = default;

int CProjectProgressDialog::RunModal(rcp::HINSTANCE instance)
{
    const int result = DoModal(instance, kTemplateId);
    rcp::dialogs::PumpMessagesUntil([this] { return ResumedWorkersExited(); });
    return result;
}

void CProjectProgressDialog::OnInitDialog()
{
    HandleStart();
}

bool CProjectProgressDialog::OnCommand(int id)
{
    return HandleCommand(id);
}

void CProjectProgressDialog::OnTimer(int timerId)
{
    HandleTimer(timerId);
}

void CProjectProgressDialog::OnMessage(unsigned message)
{
    HandleMessage(message);
}

void CProjectProgressDialog::SetText(const std::wstring& text)
{
    SetDlgItemText(kTextControl, text);
}

void CProjectProgressDialog::SetBarRange(int high)
{
    SetProgressRange(kBarControl, 0, high);
}

int CProjectProgressDialog::GetBarPos() const
{
    return GetProgressPos(kBarControl);
}

int CProjectProgressDialog::GetBarMax() const
{
    return GetProgressMax(kBarControl);
}

void CProjectProgressDialog::SetBarPos(int position)
{
    SetProgressPos(kBarControl, position);
}

void CProjectProgressDialog::StartTimer(int timerId, int milliseconds)
{
    SetTimer(timerId, milliseconds);
}

void CProjectProgressDialog::StopTimer(int timerId)
{
    KillTimer(timerId);
}

void CProjectProgressDialog::Post(unsigned message)
{
    PostMessage(message);
}

void CProjectProgressDialog::End(int result)
{
    EndDialog(result);
}

void CProjectProgressDialog::PumpUntilMarker(unsigned message)
{
    PumpMessages(message);
}

bool CProjectProgressDialog::IsVisible() const
{
    return IsWindowVisible();
}

void CProjectProgressDialog::CenterOnOwner()
{
    ModuleDialog::CenterOnOwner();
}
