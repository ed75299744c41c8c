#include "create/CCreateBillProject.h"

#include "common/ModuleSupport.h"

#include <memory>

CCreateBillProject::CCreateBillProject() : m_settings(std::make_shared<rcp::wizard::DialogSettings>(L"")) {}

CCreateBillProject::~CCreateBillProject() = default;

std::wstring CCreateBillProject::NewWorkingCopyPath() const
{
    return common::MakeWorkingCopyPath(m_tempFolder);
}
