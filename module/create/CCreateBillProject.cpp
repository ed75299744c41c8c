#include "create/CCreateBillProject.h"

#include "create/WorkingCopyPath.h"

#include <memory>

CCreateBillProject::CCreateBillProject() : m_settings(std::make_shared<rcp::wizard::DialogSettings>(L"")) {}

CCreateBillProject::~CCreateBillProject() = default;

std::wstring CCreateBillProject::NewWorkingCopyPath() const
{
    return MakeWorkingCopyPath(m_tempFolder);
}
