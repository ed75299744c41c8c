#pragma once

// The worker of CCreateBillProjectService::CreateProjectWithProgress: runs one creation
// of a "NewProjectInfo" request on its own thread behind the progress dialog. It touches
// only its own creation object; the result is read once the thread has exited.

#include "create/CProjectProgressDialogThread.h"

#include <string>

class CCreateBillProjectThread : public CProjectProgressDialogThread {
public:
    explicit CCreateBillProjectThread(std::wstring projectInfoList);
    ~CCreateBillProjectThread() override;

    // Shows "正在新建工程，请稍候...", has the bar advanced while the creation runs, and
    // keeps the path it returns. An exception of the creation is reported to the dialog:
    // a tessel::Exception with its message, any other as "新建清单工程过程中发生异常".
    unsigned long ThreadRun() override;

    // The created file's path; "" until set, and after a failure. Read after the
    // thread has exited.
    std::wstring GetResult() const { return m_result; }

protected:
    // The creation itself, on the worker: a CCreateBillProject's RunCreation.
    virtual std::wstring Create(const std::wstring& projectInfoList);

private:
    const std::wstring m_projectInfoList;
    std::wstring m_result;
};
