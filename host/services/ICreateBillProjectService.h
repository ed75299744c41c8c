#pragma once

#include "sof/framework/IService.h"

#include <string>

namespace Bill_Rcp::Service_Rcp {

// Creates a bill project from a "NewProjectInfo" project information list.
class CORVID_API ICreateBillProjectService : public sof::framework::IService {
public:
    // On the calling thread. Path of the created file, "" when nothing was created.
    virtual std::wstring CreateProject(const std::wstring& projectInfoList) = 0;
    // On a worker thread behind a modal progress dialog. Path, or "".
    virtual std::wstring CreateProjectWithProgress(const std::wstring& projectInfoList) = 0;
};

} // namespace Bill_Rcp::Service_Rcp
