#include "HostProcess.h"
#include "TestEnv.h"

#include "tessel/HostPath.h"
#include "vemo/model/BillApi.h"
#include "vemo/model/BillProject.h"
#include "vemo/model/CommonPart.h"
#include "vemo/model/Enums.h"
#include "vemo/model/ProjectInfo.h"

#include <gtest/gtest.h>

namespace {

TEST(QxhostProject, TakesAPasswordFromStandardInputAndStoresOnlyItsVerifier)
{
    qxtest::TempDir dir;
    const std::string file = dir.file("带密码.xmd");
    ASSERT_EQ(qxtest::RunHost(dir.file("user"), {"project", "new", file}).exitCode, 0);
    qxtest::ProcessResult set = qxtest::RunProgram(
        "sh", {"-c", "printf 'se cret\\n' | \"$0\" --user \"$1\" project password \"$2\" --project -", QXHOST_PATH,
               dir.file("user"), file});
    ASSERT_EQ(set.exitCode, 0) << set.err;
    EXPECT_EQ(qxtest::ReadFile(file).find("se cret"), std::string::npos) << "never in clear";

    VemoProjectLib::IBillProject* project = VemoProjectLib::BILLAPI_NewBillProject();
    ASSERT_NE(project, nullptr);
    ASSERT_TRUE(project->LoadProject(tessel::path::FromPosix(file), L"", 0));
    const std::wstring verifier = project->GetCommonPart()->GetProjectInfo()->GetInfo(
        VemoProjectLib::ProjectInfoEnumToText(117), L"");
    EXPECT_TRUE(VemoProjectLib::BILLAPI_VerifyPassword(verifier, L"se cret"));
    EXPECT_FALSE(VemoProjectLib::BILLAPI_VerifyPassword(verifier, L"se cret "));
    project->Close();
    project->Release();
}

} // namespace
