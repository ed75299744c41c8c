// Saving replaces the file atomically; an open project holds its file so that an
// exclusive attempt fails, from this process and from another.

#include "VemoTestUtil.h"

#include "vemo/common/FileMonopolize.h"

#include "tessel/FaultInjection.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <sys/wait.h>
#include <unistd.h>

using namespace VemoProjectLib;

namespace {

// Whether a child process can take the file exclusively (exit 0 yes, 1 no).
bool ChildCanMonopolize(const std::wstring& path)
{
    pid_t pid = ::fork();
    if (pid == 0) {
        CFileMonopolize monopolize;
        ::_exit(monopolize.reset(path) ? 0 : 1);
    }
    int status = 0;
    ::waitpid(pid, &status, 0);
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

class ProjectSaveLock : public ::testing::Test {
protected:
    qxtest::TempDir dir;
    std::wstring path = dir.hostFile("工程.xmd");

    void WriteProject(const std::wstring& name)
    {
        vemotest::ProjectPtr project = vemotest::NewProject();
        vemotest::Info(project.get())->SetInfo(L"工程名称", name, L"");
        ASSERT_TRUE(project->SaveAs(path));
    }
};

TEST_F(ProjectSaveLock, AFailedWriteLeavesTheOldFileWhole)
{
    WriteProject(L"旧工程");
    const std::string before = qxtest::ReadFile(dir.file("工程.xmd"));
    const tessel::fault::Operation failing[] = {tessel::fault::Operation::Write, tessel::fault::Operation::Fsync,
                                                tessel::fault::Operation::Rename};
    for (tessel::fault::Operation operation : failing) {
        vemotest::ProjectPtr project = vemotest::NewProject();
        ASSERT_TRUE(project->LoadProject(path, L"", 1));
        vemotest::Info(project.get())->SetInfo(L"工程名称", L"新工程", L"");
        {
            tessel::fault::ScopedFaults faults;
            faults.FailNth(operation, 1, ENOSPC);
            EXPECT_FALSE(project->Save());
        }
        EXPECT_NE(project->GetLastError().find(L"保存工程失败"), std::wstring::npos);
        EXPECT_EQ(qxtest::ReadFile(dir.file("工程.xmd")), before);
        EXPECT_EQ(qxtest::FolderNames(dir.path()), std::vector<std::string>{"工程.xmd"}) << "no temporary file stays";
    }
}

TEST_F(ProjectSaveLock, SavingReplacesTheFileAndKeepsHoldingIt)
{
    WriteProject(L"旧工程");
    vemotest::ProjectPtr project = vemotest::NewProject();
    ASSERT_TRUE(project->LoadProject(path, L"", 1));
    vemotest::Info(project.get())->SetInfo(L"工程名称", L"新工程", L"");
    ASSERT_TRUE(project->SaveAs(L""));
    CFileMonopolize monopolize;
    EXPECT_FALSE(monopolize.reset(path)) << "the saved file is held again";
    project->Close();
    vemotest::ProjectPtr reread = vemotest::NewProject();
    ASSERT_TRUE(reread->Open(path, L"", 0));
    EXPECT_EQ(vemotest::Info(reread.get())->GetInfo(L"工程名称", L""), L"新工程");
}

TEST_F(ProjectSaveLock, AnOpenProjectIsInUseForThisProcessAndForOthers)
{
    WriteProject(L"工程");
    {
        vemotest::ProjectPtr editing = vemotest::NewProject();
        ASSERT_TRUE(editing->LoadProject(path, L"", 1));
        CFileMonopolize monopolize;
        EXPECT_FALSE(monopolize.reset(path));
        EXPECT_FALSE(ChildCanMonopolize(path));
        vemotest::ProjectPtr second = vemotest::NewProject();
        EXPECT_FALSE(second->Open(path, L"", 0));
        EXPECT_NE(second->GetLastError().find(L"正被占用"), std::wstring::npos);
        editing->Close();
        EXPECT_TRUE(monopolize.reset(path));
        EXPECT_FALSE(ChildCanMonopolize(path)) << "held by the monopolizer now";
        monopolize.release();
        EXPECT_TRUE(ChildCanMonopolize(path));
    }
    // Readers share the file; a writer or a monopolizer does not get it meanwhile.
    vemotest::ProjectPtr reader1 = vemotest::NewProject();
    vemotest::ProjectPtr reader2 = vemotest::NewProject();
    ASSERT_TRUE(reader1->Open(path, L"", 0));
    EXPECT_TRUE(reader2->Open(path, L"", 0));
    EXPECT_FALSE(ChildCanMonopolize(path));
    vemotest::ProjectPtr writer = vemotest::NewProject();
    EXPECT_FALSE(writer->LoadProject(path, L"", 1));
    reader1->Release();
    reader1.release();
    reader2->Close();
    EXPECT_TRUE(ChildCanMonopolize(path));
}

// A reader that lets go at once (another import's check of the same bill) is waited
// for; one that keeps the file open is not.
TEST_F(ProjectSaveLock, AMomentaryReaderIsWaitedForAndALastingOneIsNot)
{
    WriteProject(L"工程");
    int ready[2];
    ASSERT_EQ(::pipe(ready), 0);
    const pid_t reader = ::fork();
    if (reader == 0) {
        ::close(ready[0]);
        vemotest::ProjectPtr project = vemotest::NewProject();
        const bool opened = project->Open(path, L"", 0);
        const char said = opened ? '1' : '0';
        if (::write(ready[1], &said, 1) != 1)
            ::_exit(2);
        ::usleep(60 * 1000);
        project->Close();
        ::_exit(opened ? 0 : 1);
    }
    ::close(ready[1]);
    char said = 0;
    ASSERT_EQ(::read(ready[0], &said, 1), 1);
    ::close(ready[0]);
    ASSERT_EQ(said, '1');
    CFileMonopolize monopolize;
    EXPECT_TRUE(monopolize.reset(path)) << "the reader closes the file 60 ms later";
    monopolize.release();
    int status = 0;
    ::waitpid(reader, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);

    vemotest::ProjectPtr lasting = vemotest::NewProject();
    ASSERT_TRUE(lasting->Open(path, L"", 0));
    EXPECT_FALSE(monopolize.reset(path));
    EXPECT_FALSE(ChildCanMonopolize(path));
}

TEST_F(ProjectSaveLock, SaveAsRefusesAFileAnotherProjectHolds)
{
    WriteProject(L"别人的工程");
    vemotest::ProjectPtr other = vemotest::NewProject();
    ASSERT_TRUE(other->LoadProject(path, L"", 1));
    vemotest::ProjectPtr mine = vemotest::NewProject();
    EXPECT_FALSE(mine->SaveAs(path));
    EXPECT_NE(mine->GetLastError().find(L"正被占用"), std::wstring::npos);
    EXPECT_FALSE(mine->Save()) << "a new project has no file of its own";
}

TEST_F(ProjectSaveLock, MonopolizingAMissingFileFails)
{
    CFileMonopolize monopolize;
    EXPECT_FALSE(monopolize.reset(dir.hostFile("nothing.xmd")));
    EXPECT_FALSE(monopolize.isHeld());
}

} // namespace
