#include "HostProcess.h"
#include "TestEnv.h"

#include "tessel/HostPath.h"
#include "tessel/Utf8.h"
#include "vemo/model/BillApi.h"
#include "vemo/model/BillProject.h"
#include "vemo/model/CommonPart.h"
#include "vemo/model/Enums.h"
#include "vemo/model/ProjectInfo.h"

#include <gtest/gtest.h>

#include <optional>

namespace {

using VemoProjectLib::ProjectInfoEnumToText;

// The stored value of a password item; nullopt when the item is absent.
std::optional<std::wstring> StoredPassword(const std::string& file, int item)
{
    VemoProjectLib::IBillProject* project = VemoProjectLib::BILLAPI_NewBillProject();
    if (!project || !project->LoadProject(tessel::path::FromPosix(file), L"", 0))
        return std::wstring(L"(cannot open)");
    VemoProjectLib::IBillProjectInfo* info = project->GetCommonPart()->GetProjectInfo();
    std::optional<std::wstring> value;
    if (info->HasInfo(ProjectInfoEnumToText(item)))
        value = info->GetInfo(ProjectInfoEnumToText(item), L"");
    project->Close();
    project->Release();
    return value;
}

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

TEST(QxhostProject, APasswordShapedLikeAVerifierIsHashedAndOpensTheFile)
{
    qxtest::TempDir dir;
    const std::string file = dir.file("p.xmd");
    ASSERT_EQ(qxtest::RunHost(dir.file("user"), {"project", "new", file}).exitCode, 0);
    const std::string typed = "$argon2id$v=19$m=65536,t=2,p=1$c29tZXNhbHRzb21lc2FsdA$aGFzaGhhc2hoYXNoaGFzaGhhc2hoYXNoaGFzaGhhc2g";
    ASSERT_EQ(qxtest::RunHost(dir.file("user"), {"project", "password", file, "--project", typed}).exitCode, 0);
    const std::optional<std::wstring> stored = StoredPassword(file, 117);
    ASSERT_TRUE(stored);
    EXPECT_NE(*stored, tessel::text::FromUtf8(typed)) << "stored in clear";
    EXPECT_TRUE(VemoProjectLib::BILLAPI_VerifyPassword(*stored, tessel::text::FromUtf8(typed)));

    VemoProjectLib::IBillProject* project = VemoProjectLib::BILLAPI_NewBillProject();
    EXPECT_TRUE(project->Open(tessel::path::FromPosix(file), tessel::text::FromUtf8(typed), 1)) << "the typed text opens it";
    project->Close();
    project->Release();
}

TEST(QxhostProject, RemovesOnePasswordOnlyWhenAskedByName)
{
    qxtest::TempDir dir;
    const std::string file = dir.file("p.xmd");
    const std::string user = dir.file("user");
    ASSERT_EQ(qxtest::RunHost(user, {"project", "new", file}).exitCode, 0);
    ASSERT_EQ(qxtest::RunHost(user, {"project", "password", file, "--project", "写", "--readonly", "读"}).exitCode, 0);
    ASSERT_EQ(qxtest::RunHost(user, {"project", "password", file, "--remove-project"}).exitCode, 0);
    EXPECT_FALSE(StoredPassword(file, 117)) << "the project password is gone";
    const std::optional<std::wstring> readOnly = StoredPassword(file, 118);
    ASSERT_TRUE(readOnly);
    EXPECT_TRUE(VemoProjectLib::BILLAPI_VerifyPassword(*readOnly, L"读")) << "the other one stays";
}

} // namespace

