#pragma once

// Helpers of the model tests.

#include "TestEnv.h"

#include "vemo/model/BillApi.h"

#include <memory>
#include <string>

namespace vemotest {

struct ProjectDeleter {
    void operator()(VemoProjectLib::IBillProject* project) const
    {
        if (project)
            project->Release();
    }
};
using ProjectPtr = std::unique_ptr<VemoProjectLib::IBillProject, ProjectDeleter>;

inline ProjectPtr NewProject()
{
    return ProjectPtr(VemoProjectLib::BILLAPI_NewBillProject());
}

inline VemoProjectLib::IBillProjectInfo* Info(VemoProjectLib::IBillProject* project)
{
    return project->GetCommonPart()->GetProjectInfo();
}

inline std::string FixturePath(const std::string& name)
{
    return qxtest::SourceDir() + "/tests/vemo/data/" + name;
}

} // namespace vemotest
