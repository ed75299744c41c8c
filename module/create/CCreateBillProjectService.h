#pragma once

// The module's creation service ("QD_新建清单工程服务"): turns a "NewProjectInfo" request
// into a project file through one creation object per call. No state.

#include "services/ICreateBillProjectService.h"

#include <string>

class CCreateBillProjectService : public Bill_Rcp::Service_Rcp::ICreateBillProjectService {
public:
    // On the calling thread; exceptions of the creation pass to the caller.
    std::wstring CreateProject(const std::wstring& projectInfoList) override;
    // Creates on a worker thread while the calling (user-interface) thread shows the
    // progress dialog. "" when the creation failed, threw, or the dialog could not be
    // shown (not the user-interface thread, no window system); the messages of an
    // exception are shown in one warning box after the dialog has closed.
    std::wstring CreateProjectWithProgress(const std::wstring& projectInfoList) override;
};
