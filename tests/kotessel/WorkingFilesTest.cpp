// The permissions a copy or save gives, the host's no-replace paths, the working files
// of the scratch folders (private, held while in use, removed by the next start when
// a run was killed) and the reasons the file toolkit gives for what it refuses.

#include "tessel/AtomicFile.h"
#include "tessel/FaultInjection.h"
#include "tessel/FileToolkit.h"
#include "tessel/HostPath.h"
#include "tessel/ScratchFolders.h"
#include "tessel/Utf8.h"
#include "tessel/Xml.h"

#include "TempDir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

using kotessel_test::ReadBytes;
using kotessel_test::TempDir;
using kotessel_test::U8;
using kotessel_test::WriteBytes;
using tessel::commkit::CFileToolkit;
using tessel::fault::Operation;

mode_t ModeOf(const std::string& path)
{
    struct stat st{};
    return ::stat(path.c_str(), &st) == 0 ? st.st_mode & 07777 : 0;
}

class Umask {
public:
    explicit Umask(mode_t mask) : m_saved(::umask(mask)) {}
    ~Umask() { ::umask(m_saved); }

private:
    mode_t m_saved;
};

// Sets the scratch folders for one test and clears them after it.
class ScratchFolders {
public:
    explicit ScratchFolders(std::vector<std::string> folders) { tessel::file::SetScratchFolders(folders); }
    ~ScratchFolders() { tessel::file::SetScratchFolders({}); }
};

bool Has(const TempDir& dir, const std::string& name)
{
    const auto names = dir.Names();
    return std::find(names.begin(), names.end(), name) != names.end();
}

TEST(CopyPermissions, NewFilesFollowTheUmaskReplacedOnesKeepTheirModeWorkingCopiesArePrivate)
{
    TempDir dir;
    ASSERT_EQ(::mkdir(dir.Posix("temp").c_str(), 0755), 0);
    ScratchFolders scratch({dir.Posix("temp")});
    Umask mask(027);
    WriteBytes(dir.Posix("template.xmd"), "template");
    ASSERT_EQ(::chmod(dir.Posix("template.xmd").c_str(), 0444), 0);
    WriteBytes(dir.Posix("private.xmd"), "old");
    ASSERT_EQ(::chmod(dir.Posix("private.xmd").c_str(), 0600), 0);

    struct Row {
        const char* target;
        mode_t mode;
    };
    const Row rows[] = {
        {"new.xmd", 0640},      // 0666 less the umask, not the source's 0444
        {"private.xmd", 0600},  // keeps its own mode
        {"temp/C0FFEE00-0000-4000-8000-000000000001.trpt", 0600}, // a working copy
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.target);
        EXPECT_TRUE(CFileToolkit::CopyFile(dir.Host(L"template.xmd"), tessel::path::FromPosix(dir.Posix(row.target)), true))
            << U8(CFileToolkit::GetLastErrorText());
        EXPECT_EQ(ModeOf(dir.Posix(row.target)), row.mode);
        EXPECT_EQ(ReadBytes(dir.Posix(row.target)), "template");
    }
    std::wstring error;
    ASSERT_TRUE(tessel::file::WriteFileAtomically(dir.Posix("written.xml"), "x", error)) << U8(error);
    EXPECT_EQ(ModeOf(dir.Posix("written.xml")), 0640u);
    ASSERT_TRUE(tessel::file::WriteFileAtomically(dir.Posix("temp/written.xml"), "x", error)) << U8(error);
    EXPECT_EQ(ModeOf(dir.Posix("temp/written.xml")), 0600u);
}

TEST(NoReplace, APathTheHostProtectsIsCreatedButNeverReplaced)
{
    TempDir dir;
    WriteBytes(dir.Posix("working.trpt"), "new project");
    const std::string target = dir.Posix("工程.xmd");
    // Named with "." and "//": the same path after normalising.
    tessel::file::SetNoReplace(dir.posix() + "/./" + "/工程.xmd");
    struct Clear {
        ~Clear() { tessel::file::ClearNoReplace(); }
    } clear;

    // A file that appears while the copy is under way is not replaced either.
    tessel::fault::ScopedFaults faults;
    tessel::fault::SetSeam(tessel::fault::Seam::BeforeRename, [&] { WriteBytes(target, "the user's file"); });
    EXPECT_FALSE(CFileToolkit::CopyFile(dir.Host(L"working.trpt"), dir.Host(L"工程.xmd"), true));
    EXPECT_EQ(CFileToolkit::GetLastErrorText(), L"the target already exists");
    EXPECT_EQ(ReadBytes(target), "the user's file");
    tessel::fault::SetSeam(tessel::fault::Seam::BeforeRename, nullptr);
    EXPECT_FALSE(CFileToolkit::CopyFile(dir.Host(L"working.trpt"), dir.Host(L"工程.xmd"), true));
    EXPECT_EQ(ReadBytes(target), "the user's file");
    EXPECT_EQ(dir.Names(), (std::vector<std::string>{"working.trpt", "工程.xmd"}));

    ASSERT_EQ(::unlink(target.c_str()), 0);
    EXPECT_TRUE(CFileToolkit::CopyFile(dir.Host(L"working.trpt"), dir.Host(L"工程.xmd"), true)) << "created where nothing is";
    EXPECT_EQ(ReadBytes(target), "new project");
    EXPECT_TRUE(CFileToolkit::CopyFile(dir.Host(L"working.trpt"), dir.Host(L"其它.xmd"), true));
    EXPECT_TRUE(CFileToolkit::CopyFile(dir.Host(L"working.trpt"), dir.Host(L"其它.xmd"), true)) << "other paths are replaced";
    tessel::file::ClearNoReplace();
    EXPECT_TRUE(CFileToolkit::CopyFile(dir.Host(L"working.trpt"), dir.Host(L"工程.xmd"), true));
}

// A working file is held from its copy to its deletion; a leftover of a killed run is
// not. The start's clean-up tells them apart, also across processes, and leaves every
// other name alone.
TEST(ScratchLeftovers, AreRemovedUnlessALiveProcessHoldsThem)
{
    TempDir dir;
    ScratchFolders scratch({dir.posix()});
    WriteBytes(dir.Posix("source.xmd"), "project");
    const std::string leftovers[] = {"0A1B2C3D-4E5F-4A6B-8C7D-8E9F0A1B2C3D.trpt", ".工程.xmd.0123456789abcdef.tmp",
                                     ".0A1B2C3D-4E5F-4A6B-8C7D-8E9F0A1B2C3D.trpt.00000000000000ff.tmp"};
    const std::string others[] = {"0a1b2c3d-4e5f-4a6b-8c7d-8e9f0a1b2c3d.trpt", "0A1B2C3D-4E5F-4A6B-8C7D-8E9F0A1B2C3.trpt",
                                  "工程.xmd", ".工程.xmd.0123456789ABCDEF.tmp", "notes.txt"};
    for (const std::string& name : leftovers)
        WriteBytes(dir.Posix(name), "left by a killed run");
    for (const std::string& name : others)
        WriteBytes(dir.Posix(name), "someone's file");

    const std::wstring working = dir.Host(L"11111111-2222-4333-8444-555555555555.trpt");
    ASSERT_TRUE(CFileToolkit::CopyFile(dir.Host(L"source.xmd"), working, true)) << U8(CFileToolkit::GetLastErrorText());
    // Replaced by a save or a copy, it is still held: the hold moves to the new file.
    ASSERT_TRUE(CFileToolkit::CopyFile(dir.Host(L"source.xmd"), working, true));
    // An open project (or a save in progress) holds its file with flock.
    const std::string opened = "99999999-8888-4777-8666-555555555555.trpt";
    WriteBytes(dir.Posix(opened), "an open project");
    const int openFd = ::open(dir.Posix(opened).c_str(), O_RDONLY | O_CLOEXEC);
    ASSERT_GE(openFd, 0);
    ASSERT_EQ(::flock(openFd, LOCK_EX), 0);

    // Another process starts meanwhile.
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) _exit(tessel::file::RemoveLeftovers(dir.posix()));
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 3) << "the three leftovers";
    for (const std::string& name : leftovers)
        EXPECT_FALSE(Has(dir, name)) << name;
    for (const std::string& name : others)
        EXPECT_EQ(ReadBytes(dir.Posix(name)), "someone's file") << name;
    EXPECT_TRUE(Has(dir, "11111111-2222-4333-8444-555555555555.trpt")) << "held by this process";
    EXPECT_TRUE(Has(dir, opened)) << "locked by an open project";

    EXPECT_EQ(tessel::file::RemoveLeftovers(dir.posix()), 0) << "this process's own working file is held too";
    ::close(openFd);
    EXPECT_EQ(tessel::file::RemoveLeftovers(dir.posix()), 1) << "the project was closed without its file being deleted";
    EXPECT_TRUE(CFileToolkit::DeleteFile(working));
    EXPECT_EQ(tessel::file::RemoveLeftovers(dir.posix() + "/missing"), 0);
}

// A move puts a file in another's place without writing its bytes again: it refuses what
// a copy refuses and leaves both files as they were then; a working file stays held.
TEST(MoveFile, TakesTheTargetsPlaceOrLeavesBothAsTheyWere)
{
    struct Row {
        const char* name;
        const char* target; // "": none, "file", "folder", "link", "readonly", "linked"
        bool moved;
        const wchar_t* reason;
    };
    const Row rows[] = {
        {"no target", "", true, L""},
        {"a file", "file", true, L""},
        {"a folder", "folder", false, L"the target is a folder"},
        {"a symbolic link", "link", false, L"the target is a symbolic link"},
        {"a read-only file", "readonly", false, L"the target is read-only"},
        {"a file with two names", "linked", false, L"hard links"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        TempDir dir;
        WriteBytes(dir.Posix("converted.trpt"), "converted");
        const std::string kind = row.target;
        if (kind == "file" || kind == "readonly" || kind == "linked")
            WriteBytes(dir.Posix("working.trpt"), "built");
        if (kind == "readonly") {
            ASSERT_EQ(::chmod(dir.Posix("working.trpt").c_str(), 0444), 0);
        }
        if (kind == "linked") {
            ASSERT_EQ(::link(dir.Posix("working.trpt").c_str(), dir.Posix("other").c_str()), 0);
        }
        if (kind == "folder") {
            ASSERT_EQ(::mkdir(dir.Posix("working.trpt").c_str(), 0755), 0);
        }
        if (kind == "link") {
            ASSERT_EQ(::symlink("elsewhere", dir.Posix("working.trpt").c_str()), 0);
        }
        const std::vector<std::string> before = dir.Names();
        const bool moved = CFileToolkit::MoveFile(dir.Host(L"converted.trpt"), dir.Host(L"working.trpt"));
        EXPECT_EQ(moved, row.moved) << U8(CFileToolkit::GetLastErrorText());
        if (row.moved) {
            EXPECT_EQ(ReadBytes(dir.Posix("working.trpt")), "converted");
            EXPECT_FALSE(Has(dir, "converted.trpt"));
            EXPECT_EQ(CFileToolkit::GetLastErrorText(), L"");
        } else {
            EXPECT_EQ(dir.Names(), before);
            EXPECT_EQ(ReadBytes(dir.Posix("converted.trpt")), "converted");
            EXPECT_NE(CFileToolkit::GetLastErrorText().find(row.reason), std::wstring::npos)
                << U8(CFileToolkit::GetLastErrorText());
        }
    }

    // In a scratch folder the hold goes with the file: another process's start leaves
    // the moved working copy.
    TempDir dir;
    ScratchFolders scratch({dir.posix()});
    WriteBytes(dir.Posix("source.xmd"), "project");
    const std::wstring converted = dir.Host(L"11111111-2222-4333-8444-555555555555.trpt");
    const std::wstring working = dir.Host(L"22222222-3333-4444-8555-666666666666.trpt");
    ASSERT_TRUE(CFileToolkit::CopyFile(dir.Host(L"source.xmd"), converted, true));
    ASSERT_TRUE(CFileToolkit::CopyFile(dir.Host(L"source.xmd"), working, true));
    ASSERT_TRUE(CFileToolkit::MoveFile(converted, working)) << U8(CFileToolkit::GetLastErrorText());
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) _exit(tessel::file::RemoveLeftovers(dir.posix()));
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
    EXPECT_TRUE(Has(dir, "22222222-3333-4444-8555-666666666666.trpt"));
    EXPECT_TRUE(CFileToolkit::DeleteFile(working));
    EXPECT_EQ(tessel::file::RemoveLeftovers(dir.posix()), 0) << "nothing of the move is left";
}

// The moment a working file's name first appears in the folder, another start's clean-up
// finds it locked already: it is locked before it has a name.
TEST(ScratchLeftovers, ANewWorkingFileIsLockedBeforeItsNameAppears)
{
    TempDir dir;
    ScratchFolders scratch({dir.posix()});
    WriteBytes(dir.Posix("source.xmd"), "project");
    tessel::fault::ScopedFaults faults;
    int removed = 0;
    int named = 0;
    tessel::fault::SetSeam(tessel::fault::Seam::TempNamed, [&] {
        ++named;
        removed += tessel::file::RemoveLeftovers(dir.posix());
    });
    const std::wstring working = dir.Host(L"11111111-2222-4333-8444-555555555555.trpt");
    ASSERT_TRUE(CFileToolkit::CopyFile(dir.Host(L"source.xmd"), working, true)) << U8(CFileToolkit::GetLastErrorText());
    EXPECT_EQ(named, 1) << "made once, never again under another name";
    EXPECT_EQ(removed, 0);
    EXPECT_EQ(ReadBytes(dir.Posix("11111111-2222-4333-8444-555555555555.trpt")), "project");
    EXPECT_TRUE(CFileToolkit::DeleteFile(working));
}

// The race that found it: one process makes and deletes working copies as a creation
// does, another runs the start's clean-up over the same folder again and again. The
// clean-up removes none of them.
TEST(ScratchLeftovers, TheCleanUpOfAnotherStartNeverRemovesALiveRunsWorkingFile)
{
    TempDir dir;
    ScratchFolders scratch({dir.posix()});
    WriteBytes(dir.Posix("source.xmd"), std::string(64 * 1024, 'x'));
    int ready[2];
    ASSERT_EQ(::pipe(ready), 0);
    const pid_t owner = ::fork();
    ASSERT_GE(owner, 0);
    if (owner == 0) {
        ::close(ready[0]);
        ::close(ready[1]);
        int failed = 0;
        for (int i = 0; i < 3000; ++i) {
            char name[64];
            std::snprintf(name, sizeof name, "%08X-2222-4333-8444-555555555555.trpt", i);
            const std::wstring working = dir.Host(tessel::text::FromUtf8(name));
            if (!CFileToolkit::CopyFile(dir.Host(L"source.xmd"), working, true) || !CFileToolkit::DeleteFile(working))
                ++failed;
        }
        _exit(failed > 255 ? 255 : failed);
    }
    ::close(ready[1]);
    int removed = 0;
    int status = 0;
    while (::waitpid(owner, &status, WNOHANG) == 0)
        removed += tessel::file::RemoveLeftovers(dir.posix());
    ::close(ready[0]);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0) << "every copy and delete of the live run succeeded";
    EXPECT_EQ(removed, 0) << "files of the live run removed by the clean-up";
}

// The copy of a file no project could be made of is refused before anything is read.
TEST(ScratchLeftovers, AWorkingCopyTooLargeToOpenIsNotMade)
{
    TempDir dir;
    ASSERT_EQ(::mkdir(dir.Posix("temp").c_str(), 0755), 0);
    ScratchFolders scratch({dir.Posix("temp")});
    const std::string big = dir.Posix("big.xmd");
    WriteBytes(big, "");
    ASSERT_EQ(::truncate(big.c_str(), (off_t{256} << 20) + 1), 0); // sparse
    tessel::fault::ScopedFaults faults;
    faults.FailNth(Operation::Read, 1, EIO); // a read would say so
    EXPECT_FALSE(CFileToolkit::CopyFile(dir.Host(L"big.xmd"), dir.Host(L"temp\\a.trpt"), true));
    EXPECT_NE(CFileToolkit::GetLastErrorText().find(L"is too large to open as a project (268435457 bytes; at most 268435456)"),
              std::wstring::npos)
        << U8(CFileToolkit::GetLastErrorText());
    EXPECT_TRUE(dir.Names() == (std::vector<std::string>{"big.xmd", "temp"}));
}

TEST(FileReasons, TheToolkitSaysWhatStandsAtAPath)
{
    TempDir dir;
    WriteBytes(dir.Posix("file"), "x");
    ASSERT_EQ(::mkdir(dir.Posix("folder").c_str(), 0755), 0);
    ASSERT_EQ(::mkfifo(dir.Posix("fifo").c_str(), 0644), 0);
    ASSERT_EQ(::symlink("/dev/zero", dir.Posix("zero").c_str()), 0);
    ASSERT_EQ(::symlink("loop", dir.Posix("loop").c_str()), 0);
    ASSERT_EQ(::symlink("nothing", dir.Posix("dangling").c_str()), 0);
    ASSERT_EQ(::symlink("file", dir.Posix("link").c_str()), 0);
    ASSERT_EQ(::link(dir.Posix("file").c_str(), dir.Posix("hard").c_str()), 0);
    const std::pair<const wchar_t*, const wchar_t*> kinds[] = {
        {L"file", L""}, {L"missing", L""}, {L"dangling", L""}, {L"folder", L"文件夹"}, {L"fifo", L"命名管道"},
        {L"zero", L"字符设备"}, {L"loop", L"循环的符号链接"}, {L"file\\below", L""},
    };
    for (const auto& [name, text] : kinds)
        EXPECT_EQ(CFileToolkit::GetNotFileKindText(dir.Host(name)), text) << U8(name);

    EXPECT_TRUE(CFileToolkit::IsSameFile(dir.Host(L"file"), dir.Host(L"link")));
    EXPECT_TRUE(CFileToolkit::IsSameFile(dir.Host(L"file"), dir.Host(L"hard")));
    EXPECT_TRUE(CFileToolkit::IsSameFile(dir.Host(L"file"), dir.Host(L"folder\\..\\file")));
    EXPECT_FALSE(CFileToolkit::IsSameFile(dir.Host(L"file"), dir.Host(L"folder")));
    EXPECT_FALSE(CFileToolkit::IsSameFile(dir.Host(L"missing"), dir.Host(L"missing")));

    EXPECT_FALSE(CFileToolkit::CopyFile(dir.Host(L"file"), dir.Host(L"folder"), true));
    EXPECT_EQ(CFileToolkit::GetLastErrorText(), L"the target is a folder");
    EXPECT_TRUE(CFileToolkit::CopyFile(dir.Host(L"file"), dir.Host(L"copy"), true));
    EXPECT_EQ(CFileToolkit::GetLastErrorText(), L"");
}

// A disk that stays full fails every call from the nth on; a clean run counts the calls.
TEST(FaultInjection, FailsOnceOrPersistentlyAndCountsEveryOperation)
{
    TempDir dir;
    WriteBytes(dir.Posix("a"), "a");
    tessel::fault::ScopedFaults faults;
    tessel::fault::StartCounting();
    EXPECT_TRUE(CFileToolkit::CreateDirectory(dir.Host(L"x\\y")));
    EXPECT_TRUE(CFileToolkit::CopyFile(dir.Host(L"a"), dir.Host(L"x\\y\\b"), true));
    EXPECT_TRUE(CFileToolkit::DeleteFile(dir.Host(L"x\\y\\b")));
    EXPECT_EQ(tessel::fault::Calls(Operation::Mkdir), 2);
    EXPECT_EQ(tessel::fault::Calls(Operation::Remove), 1);
    EXPECT_EQ(tessel::fault::Calls(Operation::Rename), 1);
    EXPECT_GE(tessel::fault::Calls(Operation::Open), 2);

    faults.FailFrom(Operation::Rename, 2, ENOSPC);
    EXPECT_TRUE(CFileToolkit::CopyFile(dir.Host(L"a"), dir.Host(L"b"), true));
    EXPECT_FALSE(CFileToolkit::CopyFile(dir.Host(L"a"), dir.Host(L"c"), true));
    EXPECT_FALSE(CFileToolkit::CopyFile(dir.Host(L"a"), dir.Host(L"d"), true)) << "still full";
    faults.FailNth(Operation::Rename, 1, EIO);
    EXPECT_FALSE(CFileToolkit::CopyFile(dir.Host(L"a"), dir.Host(L"e"), true));
    EXPECT_TRUE(CFileToolkit::CopyFile(dir.Host(L"a"), dir.Host(L"e"), true)) << "once only";
    faults.FailNth(Operation::Remove, 1, EACCES);
    EXPECT_FALSE(CFileToolkit::DeleteFile(dir.Host(L"e")));
    EXPECT_TRUE(CFileToolkit::DeleteFile(dir.Host(L"e")));
}

// A file that is not there is nothing to read; one that is there and cannot be read is a
// read error the caller can ask for, so that it never passes for a missing file.
TEST(FileReasons, AFileThatIsThereButCannotBeReadIsARecordedReadErrorNotAMissingFile)
{
    TempDir dir;
    WriteBytes(dir.Posix("模板.xml"), "<a/>");
    (void)CFileToolkit::TakeReadError();
    tessel::access::CXmlDocument document;
    EXPECT_FALSE(document.LoadFile(dir.Host(L"没有.xml")));
    EXPECT_EQ(CFileToolkit::TakeReadError(), L"") << "a missing file";

    tessel::fault::ScopedFaults faults;
    faults.FailNth(Operation::Read, 1, EIO);
    EXPECT_FALSE(document.LoadFile(dir.Host(L"模板.xml")));
    EXPECT_EQ(CFileToolkit::TakeReadError(), tessel::text::FromUtf8(dir.Posix("模板.xml")) + L"：读写设备时出错");
    EXPECT_EQ(CFileToolkit::TakeReadError(), L"") << "taken once";
    faults.FailNth(Operation::Open, 1, EACCES);
    EXPECT_FALSE(document.LoadFile(dir.Host(L"模板.xml")));
    EXPECT_EQ(CFileToolkit::TakeReadError(), tessel::text::FromUtf8(dir.Posix("模板.xml")) + L"：没有权限");
    EXPECT_TRUE(document.LoadFile(dir.Host(L"模板.xml")));
    EXPECT_EQ(CFileToolkit::TakeReadError(), L"");
}

// A file that is there but does not hold what its reader needs (cut, empty, not XML) is
// noted like one that cannot be read, by the XML loader, the data streams and the rule
// lookups: a damaged file is never taken for a missing one.
TEST(FileReasons, ADamagedFileIsNotedLikeOneThatCannotBeRead)
{
    TempDir dir;
    (void)CFileToolkit::TakeReadError();
    const std::pair<const char*, const wchar_t*> rows[] = {
        {"<a><b x=\"1\"", L"文件不完整"},
        {"", L"不是 XML 文档"},
        {"not xml", L"不是 XML 文档"},
        {"<a/><b/>", L"不止一个文档元素"},
    };
    for (const auto& [bytes, said] : rows) {
        SCOPED_TRACE(bytes);
        WriteBytes(dir.Posix("模板.xml"), bytes);
        tessel::access::CXmlDocument document;
        EXPECT_FALSE(document.LoadFile(dir.Host(L"模板.xml")));
        const std::wstring noted = CFileToolkit::TakeReadError();
        EXPECT_EQ(noted.rfind(tessel::text::FromUtf8(dir.Posix("模板.xml")) + L"：", 0), 0u) << U8(noted);
        EXPECT_NE(noted.find(said), std::wstring::npos) << U8(noted);
    }
}

} // namespace
