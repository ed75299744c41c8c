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
#include <string>
#include <vector>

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

// Each command that changes a file says what it did, naming the file as typed, on
// standard output; -q says nothing. The rows run in order on one file.
TEST(QxhostProject, SaysWhatEachChangeDidUnlessQuiet)
{
    qxtest::TempDir dir;
    const std::string user = dir.file("user");
    const std::string file = dir.file("工程.xmd");
    const struct {
        std::vector<std::string> args;
        std::string said;
    } rows[] = {
        {{"project", "new", file}, "已新建工程文件：" + file + "\n"},
        {{"project", "set", file, "工程名称=甲", "建设单位=乙", "工程名称=丙"}, "已设置信息项 工程名称、建设单位：" + file + "\n"},
        {{"project", "password", file, "--project", "写", "--readonly", "读"},
         "已设置工程密码：" + file + "\n已设置工程只读密码：" + file + "\n"},
        {{"project", "password", file, "--remove-readonly"}, "已去掉工程只读密码：" + file + "\n"},
        {{"project", "version", file, "2.0.3"}, "已标记保存软件版本 2.0.3：" + file + "\n"},
        {{"project", "restricted", file, "on"}, "已设置受限标记：" + file + "\n"},
        {{"project", "restricted", file, "off"}, "已清除受限标记：" + file + "\n"},
        {{"render", "121", dir.file("页.png")}, "已画出对话框模板 121：" + dir.file("页.png") + "\n"},
    };
    for (const auto& row : rows) {
        const qxtest::ProcessResult said = qxtest::RunHost(user, row.args);
        ASSERT_EQ(said.exitCode, 0) << row.args[1] << ": " << said.err;
        EXPECT_EQ(said.out, row.said);
        std::vector<std::string> quiet = row.args;
        quiet.insert(quiet.begin(), "-q");
        if (row.args[1] == "new")
            quiet.push_back("--force");
        const qxtest::ProcessResult silent = qxtest::RunHost(user, quiet);
        ASSERT_EQ(silent.exitCode, 0) << row.args[1] << ": " << silent.err;
        EXPECT_EQ(silent.out, "") << "-q " << row.args[1];
    }
    // A change that fails says only why.
    const qxtest::ProcessResult failed = qxtest::RunHost(user, {"project", "set", dir.file("无.xmd"), "a=b"});
    EXPECT_EQ(failed.exitCode, 1);
    EXPECT_EQ(failed.out, "");
}

} // namespace

