// The model's open, save and lock against special files, concurrent writers, a save
// killed halfway, files owned by someone else or with several names, and names the
// host form cannot carry. Each case checks the message and the file afterwards.

#include "VemoTestUtil.h"

#include "vemo/common/FileDataReadStream.h"
#include "vemo/common/FileMonopolize.h"

#include "tessel/FaultInjection.h"
#include "tessel/HostPath.h"
#include "tessel/Utf8.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace VemoProjectLib;

namespace {

using tessel::fault::Seam;

std::string U8(const std::wstring& text) { return tessel::text::ToUtf8(text); }

// Whether a child process can take the file exclusively.
bool ChildCanHoldTheLock(const std::wstring& path)
{
    const pid_t pid = ::fork();
    if (pid == 0) {
        CFileMonopolize monopolize;
        ::_exit(monopolize.reset(path) ? 0 : 1);
    }
    int status = 0;
    ::waitpid(pid, &status, 0);
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// Clears the seams whatever the test's outcome.
struct SeamGuard {
    ~SeamGuard() { tessel::fault::ClearFaults(); }
};

class ProjectFileHazards : public ::testing::Test {
protected:
    qxtest::TempDir dir;
    std::string file = dir.file("工程.xmd");
    std::wstring path = dir.hostFile("工程.xmd");
    SeamGuard seams;

    void WriteProject(const std::wstring& key, const std::wstring& value)
    {
        vemotest::ProjectPtr project = vemotest::NewProject();
        vemotest::Info(project.get())->SetInfo(key, value, L"");
        ASSERT_TRUE(project->SaveAs(path)) << U8(project->GetLastError());
    }
    std::wstring ReadInfo(const std::wstring& key)
    {
        vemotest::ProjectPtr project = vemotest::NewProject();
        EXPECT_TRUE(project->Open(path, L"", 0)) << U8(project->GetLastError());
        return vemotest::Info(project.get())->GetInfo(key, L"");
    }
    // Opens the file for editing, sets one item and saves.
    bool SetAndSave(const std::wstring& key, const std::wstring& value, std::wstring* error = nullptr)
    {
        vemotest::ProjectPtr project = vemotest::NewProject();
        bool ok = project->LoadProject(path, L"", 1);
        if (ok) {
            vemotest::Info(project.get())->SetInfo(key, value, L"");
            ok = project->Save();
        }
        if (error)
            *error = project->GetLastError();
        return ok;
    }
};

// ---- special files -------------------------------------------------------------------

TEST_F(ProjectFileHazards, SpecialFilesAreRefusedWithWhatTheyAre)
{
    ASSERT_EQ(::mkfifo(dir.file("管道.xmd").c_str(), 0644), 0);
    ASSERT_EQ(::mkdir(dir.file("文件夹.xmd").c_str(), 0755), 0);
    ASSERT_EQ(::symlink("管道.xmd", dir.file("链接.xmd").c_str()), 0);
    const int socketFd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    const std::string socketPath = dir.file("s.xmd");
    ASSERT_LT(socketPath.size(), sizeof address.sun_path);
    socketPath.copy(address.sun_path, socketPath.size());
    ASSERT_EQ(::bind(socketFd, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);

    const struct {
        std::string posix;
        std::wstring kind;
    } rows[] = {
        {dir.file("管道.xmd"), L"命名管道"}, {dir.file("链接.xmd"), L"命名管道"}, {"/dev/zero", L"字符设备"},
        {"/dev/null", L"字符设备"},        {dir.file("文件夹.xmd"), L"文件夹"},   {socketPath, L"套接字"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.posix);
        const std::wstring host = tessel::path::FromPosix(row.posix);
        const std::wstring what = L"（这是" + row.kind + L"，不是普通文件）";
        for (int mode : {0, 1}) {
            vemotest::ProjectPtr project = vemotest::NewProject();
            EXPECT_FALSE(project->LoadProject(host, L"", mode));
            EXPECT_EQ(project->GetLastError(), L"不能打开工程文件：" + host + what);
            EXPECT_FALSE(project->IsOpen());
        }
        vemotest::ProjectPtr project = vemotest::NewProject();
        EXPECT_FALSE(project->SaveAs(host));
        EXPECT_EQ(project->GetLastError(), L"不能保存工程：" + host + what);
        CFileMonopolize monopolize;
        EXPECT_FALSE(monopolize.reset(host));
        KoCommonLib::CFileDataReadStream stream;
        EXPECT_FALSE(stream.Open(host));
        EXPECT_EQ(stream.GetLastError(), L"不能读取数据文件：" + host + what);
    }
    ::close(socketFd);
    struct stat st {};
    ASSERT_EQ(::lstat(dir.file("管道.xmd").c_str(), &st), 0);
    EXPECT_TRUE(S_ISFIFO(st.st_mode)) << "never replaced";
    EXPECT_EQ(qxtest::FolderNames(dir.path()), (std::vector<std::string>{"s.xmd", "文件夹.xmd", "管道.xmd", "链接.xmd"}));
}

TEST_F(ProjectFileHazards, AFailedOpenGivesTheSystemsOwnReason)
{
    qxtest::WriteFile(dir.file("a-file"), "x");
    vemotest::ProjectPtr project = vemotest::NewProject();
    const std::wstring below = dir.hostFile("a-file/工程.xmd");
    EXPECT_FALSE(project->LoadProject(below, L"", 0));
    EXPECT_EQ(project->GetLastError(), L"工程文件不存在：" + below);
    const std::wstring tooLong = dir.hostFile(std::string(300, 'n'));
    errno = EEXIST;
    EXPECT_FALSE(project->LoadProject(tooLong, L"", 0));
    EXPECT_NE(project->GetLastError().find(L"无法打开工程文件"), std::wstring::npos);
    EXPECT_EQ(project->GetLastError().find(L"File exists"), std::wstring::npos) << U8(project->GetLastError());
}

// ---- names without a host form ---------------------------------------------------------

TEST_F(ProjectFileHazards, NamesThatAreNotUtf8OrHoldABackslashAreRefused)
{
    const std::string names[] = {"x\xFF.xmd", "\xB9\xA4\xB3\xCC.xmd", "a\\b.xmd"};
    for (const std::string& name : names) {
        SCOPED_TRACE(name);
        const std::wstring host = tessel::path::FromPosix(dir.file(name));
        vemotest::ProjectPtr project = vemotest::NewProject();
        EXPECT_FALSE(project->SaveAs(host));
        EXPECT_NE(project->GetLastError().find(L"不能保存工程："), std::wstring::npos);
        EXPECT_NE(project->GetLastError().find(L"文件名含有不是 UTF-8 的字节或反斜杠"), std::wstring::npos);
        qxtest::WriteFile(dir.file(name), "<BillProject FormatVersion=\"1\"/>");
        EXPECT_FALSE(project->LoadProject(host, L"", 1));
        EXPECT_NE(project->GetLastError().find(L"不能打开工程文件："), std::wstring::npos);
        EXPECT_EQ(qxtest::ReadFile(dir.file(name)), "<BillProject FormatVersion=\"1\"/>");
        ::unlink(dir.file(name).c_str());
    }
    EXPECT_EQ(qxtest::FolderNames(dir.path()), std::vector<std::string>{}) << "nothing written under another name";
}

// ---- concurrent writers --------------------------------------------------------------

// One writer has opened the file and not yet locked it when another saves (the seam
// holds it there). Its lock then falls on the replaced file; it must notice and read
// the file that is there now, or the other's change is lost.
TEST_F(ProjectFileHazards, AWriterHeldBeforeItsLockLosesNoUpdate)
{
    WriteProject(L"工程名称", L"线路工程");
    bool otherSaved = false;
    tessel::fault::SetSeam(Seam::BeforeLock, [&] {
        if (otherSaved)
            return;
        otherSaved = true; // the other writer passes the seam too
        EXPECT_TRUE(SetAndSave(L"甲", L"1"));
    });
    vemotest::ProjectPtr late = vemotest::NewProject();
    ASSERT_TRUE(late->LoadProject(path, L"", 1)) << U8(late->GetLastError());
    tessel::fault::SetSeam(Seam::BeforeLock, nullptr);
    ASSERT_TRUE(otherSaved);
    EXPECT_EQ(vemotest::Info(late.get())->GetInfo(L"甲", L""), L"1") << "reads the file the other saved";
    vemotest::Info(late.get())->SetInfo(L"乙", L"2", L"");
    ASSERT_TRUE(late->Save()) << U8(late->GetLastError());
    late->Close();
    EXPECT_EQ(ReadInfo(L"甲"), L"1");
    EXPECT_EQ(ReadInfo(L"乙"), L"2");
}

// Between the check that a target is free and the rename, nobody may open it.
TEST_F(ProjectFileHazards, ASaveAsHoldsItsTargetUntilTheNewFileIsInPlace)
{
    WriteProject(L"工程名称", L"旧");
    const std::string before = qxtest::ReadFile(file);
    int reached = 0;
    tessel::fault::SetSeam(Seam::BeforeRename, [&] {
        ++reached;
        vemotest::ProjectPtr other = vemotest::NewProject();
        EXPECT_FALSE(other->LoadProject(path, L"", 1));
        EXPECT_EQ(other->GetLastError(), L"工程文件正被占用：" + path);
        EXPECT_FALSE(ChildCanHoldTheLock(path));
        EXPECT_EQ(qxtest::ReadFile(file), before) << "the old file is whole until the rename";
    });
    vemotest::ProjectPtr mine = vemotest::NewProject();
    vemotest::Info(mine.get())->SetInfo(L"工程名称", L"新", L"");
    ASSERT_TRUE(mine->SaveAs(path)) << U8(mine->GetLastError());
    tessel::fault::SetSeam(Seam::BeforeRename, nullptr);
    EXPECT_EQ(reached, 1);
    EXPECT_FALSE(ChildCanHoldTheLock(path)) << "held after the save";
    mine->Close();
    EXPECT_TRUE(ChildCanHoldTheLock(path));
    EXPECT_EQ(ReadInfo(L"工程名称"), L"新");
}

// A target that did not exist is created by someone else while the save writes: the
// save does not replace it.
TEST_F(ProjectFileHazards, ASaveAsNeverReplacesATargetThatAppearedMeanwhile)
{
    vemotest::ProjectPtr other = vemotest::NewProject();
    tessel::fault::SetSeam(Seam::BeforeRename, [&] {
        tessel::fault::SetSeam(Seam::BeforeRename, nullptr);
        vemotest::Info(other.get())->SetInfo(L"工程名称", L"别人的", L"");
        EXPECT_TRUE(other->SaveAs(path)) << U8(other->GetLastError());
    });
    vemotest::ProjectPtr mine = vemotest::NewProject();
    vemotest::Info(mine.get())->SetInfo(L"工程名称", L"我的", L"");
    EXPECT_FALSE(mine->SaveAs(path));
    EXPECT_EQ(mine->GetLastError(), L"目标文件正被占用：" + path);
    other->Close();
    EXPECT_EQ(ReadInfo(L"工程名称"), L"别人的");
    EXPECT_EQ(qxtest::FolderNames(dir.path()), std::vector<std::string>{"工程.xmd"});
    // Named another way, the own file is still the own file.
    ASSERT_TRUE(mine->SaveAs(path));
    EXPECT_TRUE(mine->SaveAs(dir.hostFile("./工程.xmd"))) << U8(mine->GetLastError());
}

TEST_F(ProjectFileHazards, AFileReplacedBehindAnOpenProjectIsNotSavedOver)
{
    WriteProject(L"工程名称", L"旧");
    vemotest::ProjectPtr project = vemotest::NewProject();
    ASSERT_TRUE(project->LoadProject(path, L"", 1));
    // Another program that knows nothing of the lock puts its own file there.
    qxtest::WriteFile(dir.file("other"), "<BillProject FormatVersion=\"1\"/>");
    ASSERT_EQ(::rename(dir.file("other").c_str(), file.c_str()), 0);
    vemotest::Info(project.get())->SetInfo(L"工程名称", L"新", L"");
    EXPECT_FALSE(project->Save());
    EXPECT_EQ(project->GetLastError(), L"工程文件在打开后被其它程序替换了，为免覆盖它的内容，没有保存：" + path);
    EXPECT_EQ(qxtest::ReadFile(file), "<BillProject FormatVersion=\"1\"/>");
    EXPECT_TRUE(project->SaveAs(dir.hostFile("另存.xmd"))) << "saving elsewhere still works";
}

// ---- a save killed before its rename -------------------------------------------------

TEST_F(ProjectFileHazards, TheNextSaveRemovesWhatAKilledSaveLeftBehind)
{
    WriteProject(L"工程名称", L"旧");
    const std::string before = qxtest::ReadFile(file);
    int ready[2];
    ASSERT_EQ(::pipe(ready), 0);
    const pid_t child = ::fork();
    if (child == 0) {
        tessel::fault::SetSeam(Seam::BeforeRename, [&] {
            const char byte = 'r';
            (void)!::write(ready[1], &byte, 1);
            for (;;)
                ::pause();
        });
        vemotest::ProjectPtr project = vemotest::NewProject();
        if (!project->LoadProject(path, L"", 1))
            ::_exit(2);
        vemotest::Info(project.get())->SetInfo(L"工程名称", L"被打断的", L"");
        project->Save();
        ::_exit(3);
    }
    ::close(ready[1]);
    char byte = 0;
    ASSERT_EQ(::read(ready[0], &byte, 1), 1) << "the child reached the rename";
    ::close(ready[0]);
    ::kill(child, SIGKILL);
    int status = 0;
    ::waitpid(child, &status, 0);
    ASSERT_TRUE(WIFSIGNALED(status));

    EXPECT_EQ(qxtest::ReadFile(file), before) << "the old file is whole";
    std::vector<std::string> names = qxtest::FolderNames(dir.path());
    ASSERT_EQ(names.size(), 2u);
    const std::string leftover = names[0];
    EXPECT_EQ(leftover.rfind(".工程.xmd.", 0), 0u) << leftover;
    EXPECT_NE(qxtest::ReadFile(dir.file(leftover)).find("被打断的"), std::string::npos) << "a whole copy";

    // A temporary file of a save still running is held and stays.
    const std::string live = ".工程.xmd.00000000000000aa.tmp";
    qxtest::WriteFile(dir.file(live), "still being written");
    const int liveFd = ::open(dir.file(live).c_str(), O_RDONLY | O_CLOEXEC);
    ASSERT_EQ(::flock(liveFd, LOCK_EX), 0);

    ASSERT_TRUE(SetAndSave(L"工程名称", L"新"));
    EXPECT_EQ(ReadInfo(L"工程名称"), L"新");
    EXPECT_EQ(qxtest::FolderNames(dir.path()), (std::vector<std::string>{live, "工程.xmd"}));
    ::close(liveFd);
}

// ---- owner, group, mode and hard links ---------------------------------------------------

TEST_F(ProjectFileHazards, ASaveKeepsOwnerGroupAndModeOfTheFile)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "giving a file to another user needs root";
    WriteProject(L"工程名称", L"旧");
    ASSERT_EQ(::chown(file.c_str(), 4242, 4343), 0);
    ASSERT_EQ(::chmod(file.c_str(), 0640), 0);
    ASSERT_TRUE(SetAndSave(L"工程名称", L"新"));
    struct stat st {};
    ASSERT_EQ(::stat(file.c_str(), &st), 0);
    EXPECT_EQ(st.st_uid, 4242u);
    EXPECT_EQ(st.st_gid, 4343u);
    EXPECT_EQ(st.st_mode & 07777, 0640u);
    EXPECT_EQ(ReadInfo(L"工程名称"), L"新");
}

TEST_F(ProjectFileHazards, AFileWithAnotherHardLinkIsNotSaved)
{
    WriteProject(L"工程名称", L"旧");
    ASSERT_EQ(::link(file.c_str(), dir.file("备份.xmd").c_str()), 0);
    const std::string before = qxtest::ReadFile(file);
    std::wstring error;
    EXPECT_FALSE(SetAndSave(L"工程名称", L"新", &error));
    EXPECT_EQ(error, L"工程文件另有硬链接（共 2 个名称），保存会换掉这一个名称下的文件而其它名称仍是旧内容，因此没有保存："
                         + path);
    vemotest::ProjectPtr mine = vemotest::NewProject();
    EXPECT_FALSE(mine->SaveAs(path)) << "nor saved over by another project";
    EXPECT_EQ(qxtest::ReadFile(file), before);
    EXPECT_EQ(qxtest::ReadFile(dir.file("备份.xmd")), before);
    struct stat a {}, b {};
    ASSERT_EQ(::stat(file.c_str(), &a), 0);
    ASSERT_EQ(::stat(dir.file("备份.xmd").c_str(), &b), 0);
    EXPECT_EQ(a.st_ino, b.st_ino);
}

} // namespace
