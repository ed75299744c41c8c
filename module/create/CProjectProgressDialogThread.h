#pragma once

// Worker threads behind the progress dialog. Created suspended; the dialog sets itself
// as their receiver and resumes them. A thread object waits for its body when destroyed.

#include "create/IProgressEvent.h"
#include "tessel/Thread.h"

#include <string>

class CProjectProgressDialog;

class CProjectProgressDialogThread : public tessel::commkit::CThreadImpl<CProjectProgressDialogThread>,
                                     public IProgressEvent {
public:
    ~CProjectProgressDialogThread() override;

    // Set by the dialog before it resumes the thread.
    void SetDialog(CProjectProgressDialog* dialog) { m_dialog = dialog; }
    CProjectProgressDialog* GetDialog() const { return m_dialog; }

    // Forwarded to the dialog when there is one.
    void ProgressStart(const wchar_t* text, int range) override;
    void ProgressFinish() override;
    void ProgressStep(const wchar_t* text) override;
    void ReportError(const std::wstring& text);

protected:
    void OnThreadStart() override;

    CProjectProgressDialog* m_dialog = nullptr;
};

// Creates the project of one request on its thread.
class CCreateBillProjectThread : public CProjectProgressDialogThread {
public:
    explicit CCreateBillProjectThread(std::wstring projectInfoList) : m_projectInfoList(std::move(projectInfoList)) {}
    ~CCreateBillProjectThread() override;

    unsigned long ThreadRun() override;
    // The created file's path; "" until the creation has set it. Read after the thread exited.
    std::wstring GetResult() const { return m_result; }

protected:
    // The creation itself (a creation object's RunCreation).
    virtual std::wstring CreateProjectFile(const std::wstring& projectInfoList);

private:
    std::wstring m_projectInfoList;
    std::wstring m_result;
};
