#pragma once

// The module's creation service ("QD_新建清单工程服务"): turns a "NewProjectInfo" request
// into a project file through one creation object per call. No state.

#include "services/ICreateBillProjectService.h"

#include <string>

class CCreateBillProjectThread;

class CCreateBillProjectService : public Bill_Rcp::Service_Rcp::ICreateBillProjectService {
public:
    // On the calling thread; exceptions of the creation pass to the caller.
    std::wstring CreateProject(const std::wstring& projectInfoList) override;
    // On a worker thread behind the modal progress dialog, which the user cannot close
    // and which ends once the creation is done; user-interface thread. The path, or ""
    // when the creation failed or the dialog could not be shown. The errors the worker
    // reported are shown in one warning box "新建工程" after the dialog has closed.
    std::wstring CreateProjectWithProgress(const std::wstring& projectInfoList) override;

    // The part of CreateProjectWithProgress after the worker has been made (suspended):
    // runs the dialog on it and answers its result. The worker has exited on return.
    static std::wstring RunWithProgress(CCreateBillProjectThread& worker);
};
