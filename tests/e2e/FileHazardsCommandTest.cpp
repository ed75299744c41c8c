// qxhost project and inspect as a careless user or a hostile folder meets them: special
// files, many writers at once, leftovers of a killed save, a file owned by someone else
// or with two names, names the host form cannot carry. Each case checks the exit code,
// the line printed and the files afterwards.

#include "HostProcess.h"
#include "TestEnv.h"

#include "tessel/HostPath.h"
#include "vemo/model/BillApi.h"
#include "vemo/model/BillProject.h"
#include "vemo/model/CommonPart.h"
#include "vemo/model/ProjectInfo.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fcntl.h>
#include <set>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// qxhost under a watchdog: a command that hangs ends with 124 instead of stopping the suite.
qxtest::ProcessResult Host(const std::string& user, std::vector<std::string> args)
{
    args.insert(args.begin(), {"20", QXHOST_PATH, "--user", user});
    return qxtest::RunProgram("timeout", args);
}

bool Contains(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

// One line on standard error.
bool OneLine(const std::string& err) { return !err.empty() && std::count(err.begin(), err.end(), '\n') == 1; }

// The project's information item, read through the model.
std::wstring InfoOf(const std::string& file, const std::wstring& key)
{
    VemoProjectLib::IBillProject* project = VemoProjectLib::BILLAPI_NewBillProject();
    std::wstring value = L"<not opened>";
    if (project->Open(tessel::path::FromPosix(file), L"", 0))
        value = project->GetCommonPart()->GetProjectInfo()->GetInfo(key, L"");
    project->Release();
    return value;
}

class QxhostFileHazards : public ::testing::Test {
protected:
    qxtest::TempDir dir;
    std::string user = dir.file("user");
    std::string work = dir.file("work");
    std::string project = work + "/工程.xmd";

    void SetUp() override
    {
        ASSERT_EQ(::mkdir(work.c_str(), 0755), 0);
    }
    void NewProject()
    {
        const qxtest::ProcessResult made = Host(user, {"project", "new", project, "工程名称=线路工程"});
        ASSERT_EQ(made.exitCode, 0) << made.err;
    }
};

TEST_F(QxhostFileHazards, SpecialFilesEndWithOneLineAndExit1)
{
    const std::string fifo = work + "/管道.xmd";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0644), 0);
    ASSERT_EQ(::mkdir((work + "/文件夹.xmd").c_str(), 0755), 0);
    const struct {
        std::vector<std::string> args;
        std::string shown; // in the line, besides the file's name
    } rows[] = {
        {{"inspect", fifo}, "这是命名管道，不是普通文件"},
        {{"inspect", fifo, "--json"}, "这是命名管道，不是普通文件"},
        {{"project", "set", fifo, "a=1"}, "这是命名管道，不是普通文件"},
        {{"project", "new", fifo}, ""},
        {{"inspect", "/dev/zero"}, "这是字符设备，不是普通文件"},
        {{"project", "set", "/dev/zero", "a=1"}, "这是字符设备，不是普通文件"},
        {{"inspect", work + "/文件夹.xmd"}, "这是文件夹，不是普通文件"},
    };
    for (const auto& row : rows) {
        const std::string file = *std::find_if(row.args.begin(), row.args.end(),
                                               [](const std::string& arg) { return Contains(arg, "/"); });
        SCOPED_TRACE(row.args[0] + " " + row.args[1] + " " + file);
        const qxtest::ProcessResult result = Host(user, row.args);
        EXPECT_EQ(result.exitCode, 1) << "124: it hung";
        EXPECT_TRUE(OneLine(result.err)) << result.err;
        EXPECT_TRUE(Contains(result.err, "qxhost: ")) << result.err;
        EXPECT_TRUE(Contains(result.err, file.substr(file.rfind('/') + 1))) << result.err;
        EXPECT_TRUE(Contains(result.err, row.shown)) << result.err;
        EXPECT_FALSE(Contains(result.err, "File exists")) << result.err;
    }
    struct stat st {};
    ASSERT_EQ(::lstat(fifo.c_str(), &st), 0);
    EXPECT_TRUE(S_ISFIFO(st.st_mode));
    ASSERT_EQ(::stat("/dev/zero", &st), 0);
    EXPECT_TRUE(S_ISCHR(st.st_mode));
    EXPECT_EQ(qxtest::FolderNames(work), (std::vector<std::string>{"文件夹.xmd", "管道.xmd"}));
}

// Many `project set` at once on one file: each either lands or says the file is in use.
TEST_F(QxhostFileHazards, ConcurrentSetsLoseNoReportedUpdate)
{
    NewProject();
    constexpr int kWriters = 8;
    constexpr int kRounds = 10;
    const std::string results = dir.file("results");
    ASSERT_EQ(::mkdir(results.c_str(), 0755), 0);
    const std::string script = R"(q=$1; u=$2; f=$3; r=$4; d=$5; n=$6
i=1
while [ "$i" -le "$n" ]; do
  ( "$q" --user "$u$i" project set "$f" "键${r}_$i=值$i" 2>"$d/err$r-$i"; echo $? >"$d/rc$r-$i" ) &
  i=$((i + 1))
done
wait)";
    std::set<std::string> reported;
    int inUse = 0;
    for (int round = 0; round < kRounds; ++round) {
        const qxtest::ProcessResult run = qxtest::RunProgram(
            "sh", {"-c", script, "sh", QXHOST_PATH, user, project, std::to_string(round), results,
                   std::to_string(kWriters)});
        ASSERT_EQ(run.exitCode, 0) << run.err;
        for (int i = 1; i <= kWriters; ++i) {
            const std::string id = std::to_string(round) + "-" + std::to_string(i);
            const std::string rc = qxtest::ReadFile(results + "/rc" + id);
            const std::string err = qxtest::ReadFile(results + "/err" + id);
            if (rc == "0\n") {
                EXPECT_EQ(err, "");
                reported.insert(std::to_string(round) + "_" + std::to_string(i));
            } else {
                EXPECT_EQ(rc, "1\n") << err;
                EXPECT_TRUE(OneLine(err) && Contains(err, "正被占用")) << err;
                ++inUse;
            }
        }
    }
    EXPECT_GE(reported.size(), static_cast<std::size_t>(kRounds)) << "every round lets one writer through";
    for (const std::string& key : reported) {
        const std::wstring wide = tessel::path::FromPosix("键" + key);
        const std::wstring expected = tessel::path::FromPosix("值" + key.substr(key.find('_') + 1));
        EXPECT_EQ(InfoOf(project, wide), expected) << "reported as set: " << key;
    }
    EXPECT_EQ(InfoOf(project, L"工程名称"), L"线路工程");
    EXPECT_EQ(qxtest::FolderNames(work), std::vector<std::string>{"工程.xmd"}) << "no temporary file stays";
    RecordProperty("landed", static_cast<int>(reported.size()));
    RecordProperty("in_use", inUse);
}

TEST_F(QxhostFileHazards, ASaveRemovesLeftoversOfKilledSavesButNotOfLiveOnes)
{
    NewProject();
    const std::string stale = work + "/.工程.xmd.0123456789abcdef.tmp";
    const std::string live = work + "/.工程.xmd.fedcba9876543210.tmp";
    const std::string other = work + "/.其它.xmd.0123456789abcdef.tmp";
    for (const std::string& leftover : {stale, live, other})
        qxtest::WriteFile(leftover, qxtest::ReadFile(project));
    const int liveFd = ::open(live.c_str(), O_RDONLY | O_CLOEXEC);
    ASSERT_EQ(::flock(liveFd, LOCK_EX), 0);

    const qxtest::ProcessResult set = Host(user, {"project", "set", project, "地点=北京"});
    EXPECT_EQ(set.exitCode, 0) << set.err;
    EXPECT_EQ(set.err, "");
    EXPECT_EQ(InfoOf(project, L"地点"), L"北京");
    EXPECT_EQ(qxtest::FolderNames(work),
              (std::vector<std::string>{".其它.xmd.0123456789abcdef.tmp", ".工程.xmd.fedcba9876543210.tmp", "工程.xmd"}));
    ::close(liveFd);
}

TEST_F(QxhostFileHazards, RootSavingAUsersFileLeavesItTheUsers)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "giving a file to another user needs root";
    NewProject();
    ASSERT_EQ(::chown(project.c_str(), 4242, 4343), 0);
    ASSERT_EQ(::chmod(project.c_str(), 0600), 0);
    const qxtest::ProcessResult set = Host(user, {"project", "set", project, "地点=北京"});
    EXPECT_EQ(set.exitCode, 0) << set.err;
    struct stat st {};
    ASSERT_EQ(::stat(project.c_str(), &st), 0);
    EXPECT_EQ(st.st_uid, 4242u);
    EXPECT_EQ(st.st_gid, 4343u);
    EXPECT_EQ(st.st_mode & 07777, 0600u);
    EXPECT_EQ(InfoOf(project, L"地点"), L"北京");
}

TEST_F(QxhostFileHazards, AHardLinkedProjectIsRefusedAndBothNamesStay)
{
    NewProject();
    const std::string second = work + "/备份.xmd";
    ASSERT_EQ(::link(project.c_str(), second.c_str()), 0);
    const std::string before = qxtest::ReadFile(project);
    const qxtest::ProcessResult set = Host(user, {"project", "set", project, "地点=北京"});
    EXPECT_EQ(set.exitCode, 1);
    EXPECT_TRUE(OneLine(set.err) && Contains(set.err, "工程文件另有硬链接（共 2 个名称）")) << set.err;
    EXPECT_EQ(qxtest::ReadFile(project), before);
    EXPECT_EQ(qxtest::ReadFile(second), before);
    EXPECT_EQ(qxtest::FolderNames(work), (std::vector<std::string>{"备份.xmd", "工程.xmd"}));
}

TEST_F(QxhostFileHazards, NamesWithoutAHostFormAreRefusedNotRenamed)
{
    // A backslash is refused by the command line itself (a usage error); bytes that are
    // not UTF-8 reach the model, which refuses them.
    struct Case {
        std::string name;
        int exitCode;
        const char* newLine;
        const char* setLine;
    };
    const Case cases[] = {
        {"x\xFF.xmd", 1, "文件名含有不是 UTF-8 的字节或反斜杠", "不能打开工程文件"},
        {"\xB9\xA4\xB3\xCC.xmd", 1, "文件名含有不是 UTF-8 的字节或反斜杠", "不能打开工程文件"},
        {"a\\b.xmd", 2, "工程文件路径不能含反斜杠", "工程文件路径不能含反斜杠"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const qxtest::ProcessResult made = Host(user, {"project", "new", work + "/" + c.name});
        EXPECT_EQ(made.exitCode, c.exitCode);
        EXPECT_TRUE(Contains(made.err, c.newLine)) << made.err;
        EXPECT_EQ(qxtest::FolderNames(work), std::vector<std::string>{}) << "nothing under another name";

        qxtest::WriteFile(work + "/" + c.name, "<BillProject FormatVersion=\"1\"/>");
        const qxtest::ProcessResult set = Host(user, {"project", "set", work + "/" + c.name, "a=1"});
        EXPECT_EQ(set.exitCode, c.exitCode);
        EXPECT_TRUE(Contains(set.err, c.setLine)) << set.err;
        EXPECT_EQ(qxtest::ReadFile(work + "/" + c.name), "<BillProject FormatVersion=\"1\"/>");
        EXPECT_EQ(qxtest::FolderNames(work), std::vector<std::string>{c.name});
        ::unlink((work + "/" + c.name).c_str());
    }
}

} // namespace
