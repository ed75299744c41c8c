#include "create/WorkingCopyPath.h"

#include "tessel/LibToolkit.h"

std::wstring MakeWorkingCopyPath(const std::wstring& folder)
{
    return folder + tessel::commkit::CLibToolkit::CreateGuid() + L".trpt";
}
