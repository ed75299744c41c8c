#pragma once

// The module's creation service ("QD_新建清单工程服务"): turns a "NewProjectInfo" request
// into a project file through one creation object per call. No state.

#include "services/ICreateBillProjectService.h"

#include <string>

class CCreateBillProjectService : public Bill_Rcp::Service_Rcp::ICreateBillProjectService {
public:
    // On the calling thread; exceptions of the creation pass to the caller.
    std::wstring CreateProject(const std::wstring& projectInfoList) override;
    // Creates on the calling thread as CreateProject does, without a progress dialog;
    // an exception becomes "" (with a log line naming it).
    std::wstring CreateProjectWithProgress(const std::wstring& projectInfoList) override;
};
