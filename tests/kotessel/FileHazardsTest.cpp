// The file layer against what a careless user or a hostile folder puts at a path:
// special files, temporary files left by a killed save, files owned by someone else
// or with several names.

#include "tessel/AtomicFile.h"
#include "tessel/FileToolkit.h"
#include "tessel/HostPath.h"
#include "tessel/LogSink.h"
#include "tessel/RegularFile.h"
#include "tessel/Utf8.h"
#include "tessel/Xml.h"

#include "TempDir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>

#include <fcntl.h>
#include <grp.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

using kotessel_test::ReadBytes;
using kotessel_test::TempDir;
using kotessel_test::U8;
using kotessel_test::WriteBytes;
using tessel::file::FileKind;
using tessel::file::OpenedFile;

bool RefusalHas(const std::wstring& text, const std::wstring& part) { return text.find(part) != std::wstring::npos; }

struct stat StatOf(const std::string& path)
{
    struct stat st{};
    EXPECT_EQ(::lstat(path.c_str(), &st), 0) << path;
    return st;
}

// A folder holding one of each kind of file that is not a regular file.
class SpecialFiles : public ::testing::Test {
protected:
    TempDir dir;
    int socketFd = -1;

    void SetUp() override
    {
        ASSERT_EQ(::mkfifo(dir.Posix("fifo").c_str(), 0644), 0);
        ASSERT_EQ(::mkdir(dir.Posix("folder").c_str(), 0755), 0);
        ASSERT_EQ(::symlink("fifo", dir.Posix("link-to-fifo").c_str()), 0);
        socketFd = ::socket(AF_UNIX, SOCK_STREAM, 0);
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        const std::string socketPath = dir.Posix("socket");
        ASSERT_LT(socketPath.size(), sizeof address.sun_path);
        socketPath.copy(address.sun_path, socketPath.size());
        ASSERT_EQ(::bind(socketFd, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    }
    void TearDown() override { ::close(socketFd); }

    struct Case {
        std::string path;
        FileKind kind;
        std::wstring reason;
    };
    std::vector<Case> Cases() const
    {
        return {
            {dir.Posix("fifo"), FileKind::Fifo, L"a FIFO"},
            {dir.Posix("link-to-fifo"), FileKind::Fifo, L"a FIFO"},
            {"/dev/zero", FileKind::CharDevice, L"a character device"},
            {"/dev/null", FileKind::CharDevice, L"a character device"},
            {dir.Posix("folder"), FileKind::Folder, L"a folder"},
            {dir.Posix("socket"), FileKind::Socket, L"a socket"},
        };
    }
};

// Nothing blocks (a hang here is the fault) and every reason names what the path is.
TEST_F(SpecialFiles, AreRefusedWithoutBeingReadOrWritten)
{
    for (const Case& row : Cases()) {
        SCOPED_TRACE(row.path);
        const OpenedFile opened = tessel::file::OpenRegular(row.path, O_RDONLY);
        EXPECT_EQ(opened.status, OpenedFile::Status::NotRegular);
        EXPECT_EQ(opened.kind, row.kind);
        EXPECT_EQ(opened.fd, -1);

        std::wstring error;
        EXPECT_FALSE(tessel::file::CopyFileAtomically(row.path, dir.Posix("copy"), true, error));
        EXPECT_TRUE(RefusalHas(error, L" is " + row.reason + L", not a regular file")) << U8(error);
        EXPECT_FALSE(tessel::commkit::CFileToolkit::CopyFile(tessel::text::FromUtf8(row.path), dir.Host(L"copy"), true));

        tessel::access::CXmlDocument document;
        EXPECT_FALSE(document.LoadFile(tessel::text::FromUtf8(row.path), 1));
        EXPECT_FALSE(tessel::log::SetLogFile(row.path));
    }
    EXPECT_EQ(tessel::log::GetLogFile(), "");
    // Targets: never written through; /dev/null stays a device.
    for (const Case& row : Cases()) {
        if (row.kind == FileKind::Folder || row.path.find("link") != std::string::npos) continue;
        SCOPED_TRACE(row.path);
        std::wstring error;
        EXPECT_FALSE(tessel::file::WriteFileAtomically(row.path, "new", error));
        EXPECT_TRUE(RefusalHas(error, L"the target is " + row.reason + L", not a regular file")) << U8(error);
    }
    EXPECT_TRUE(S_ISCHR(StatOf("/dev/null").st_mode));
    EXPECT_TRUE(S_ISFIFO(StatOf(dir.Posix("fifo")).st_mode));
    EXPECT_EQ(dir.Names(), (std::vector<std::string>{"fifo", "folder", "link-to-fifo", "socket"}));
}

TEST(OpenRegular, GivesTheRealReasonOfAFailure)
{
    TempDir dir;
    WriteBytes(dir.Posix("file"), "x");
    const struct {
        std::string path;
        OpenedFile::Status status;
        int error;
    } rows[] = {
        {dir.Posix("missing"), OpenedFile::Status::Missing, ENOENT},
        {dir.Posix("file/below"), OpenedFile::Status::Missing, ENOTDIR},
        {dir.Posix(std::string(300, 'n')), OpenedFile::Status::Failed, ENAMETOOLONG},
        {"", OpenedFile::Status::Missing, ENOENT},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.path);
        errno = EEXIST; // a stale errno must not show through
        const OpenedFile opened = tessel::file::OpenRegular(row.path, O_RDONLY);
        EXPECT_EQ(opened.status, row.status);
        EXPECT_EQ(opened.error, row.error);
    }
    const OpenedFile opened = tessel::file::OpenRegular(dir.Posix("file"), O_RDONLY);
    ASSERT_EQ(opened.status, OpenedFile::Status::Opened);
    EXPECT_EQ(::fcntl(opened.fd, F_GETFL) & O_NONBLOCK, 0) << "an ordinary descriptor";
    EXPECT_NE(::fcntl(opened.fd, F_GETFD) & FD_CLOEXEC, 0);
    ::close(opened.fd);
}

// A listed name must open the file it names: entries the host form cannot carry are
// left out rather than listed under another name.
TEST(FindFilesNames, EntriesWithoutAHostFormAreLeftOut)
{
    TempDir dir;
    for (const char* name : {"工程.xmd", "a\\b.xmd", "x\xFF.xmd"})
        WriteBytes(dir.Posix(name), "x");
    const auto entries = tessel::commkit::CFileToolkit::FindFiles(dir.Host(L"*.xmd"));
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_EQ(entries[0].name, L"工程.xmd");
    EXPECT_TRUE(tessel::commkit::CFileToolkit::FileExist(dir.Host(entries[0].name)));
    // "a\b.xmd" must not be taken for a/b.xmd, another file.
    ASSERT_EQ(::mkdir(dir.Posix("a").c_str(), 0755), 0);
    WriteBytes(dir.Posix("a/b.xmd"), "another file");
    EXPECT_FALSE(tessel::commkit::CFileToolkit::FileExist(tessel::path::FromPosix(dir.Posix("a\\b.xmd"))));
    EXPECT_FALSE(tessel::commkit::CFileToolkit::CopyFile(tessel::path::FromPosix(dir.Posix("工程.xmd")),
                                                         tessel::path::FromPosix(dir.Posix("a\\b.xmd")), true));
    EXPECT_EQ(ReadBytes(dir.Posix("a/b.xmd")), "another file");
}

// Temporary files of a save that was killed before its rename, and files that only
// look like them.
TEST(AtomicFileLeftovers, TheNextSaveRemovesOnlyUnheldTemporaryFilesOfItsTarget)
{
    TempDir dir;
    const std::string target = dir.Posix("工程.xmd");
    WriteBytes(target, "old");
    const std::string ours = ".工程.xmd.0123456789abcdef.tmp";
    const std::string oursToo = ".工程.xmd.fedcba9876543210.tmp";
    const std::string held = ".工程.xmd.00000000000000aa.tmp";
    const std::string kept[] = {
        ".其它.xmd.0123456789abcdef.tmp",   // another target's
        ".工程.xmd.0123456789ABCDEF.tmp",   // not our digits
        ".工程.xmd.0123456789abcde.tmp",    // too short
        ".工程.xmd.0123456789abcdef.tmp2",  // another ending
        "工程.xmd.0123456789abcdef.tmp",    // not hidden
    };
    for (const std::string& name : {ours, oursToo, held})
        WriteBytes(dir.Posix(name), "a whole copy");
    for (const std::string& name : kept)
        WriteBytes(dir.Posix(name), "someone's file");
    // Of our form, but not a plain file of ours: a folder, a symbolic link, a file with
    // a second name.
    ASSERT_EQ(::mkdir(dir.Posix(".工程.xmd.1111111111111111.tmp").c_str(), 0755), 0);
    WriteBytes(dir.Posix("elsewhere"), "linked");
    ASSERT_EQ(::symlink("elsewhere", dir.Posix(".工程.xmd.2222222222222222.tmp").c_str()), 0);
    ASSERT_EQ(::link(dir.Posix("elsewhere").c_str(), dir.Posix(".工程.xmd.3333333333333333.tmp").c_str()), 0);

    // A live save holds its temporary file locked.
    const int liveFd = ::open(dir.Posix(held).c_str(), O_RDONLY | O_CLOEXEC);
    ASSERT_GE(liveFd, 0);
    ASSERT_EQ(::flock(liveFd, LOCK_EX), 0);

    std::wstring error;
    ASSERT_TRUE(tessel::file::WriteFileAtomically(target, "new", error)) << U8(error);
    EXPECT_EQ(ReadBytes(target), "new");
    const std::vector<std::string> names = dir.Names();
    auto has = [&](const std::string& name) { return std::find(names.begin(), names.end(), name) != names.end(); };
    EXPECT_FALSE(has(ours));
    EXPECT_FALSE(has(oursToo));
    EXPECT_TRUE(has(held)) << "held by a live process";
    for (const std::string& name : kept)
        EXPECT_TRUE(has(name)) << name;
    EXPECT_TRUE(has(".工程.xmd.1111111111111111.tmp"));
    EXPECT_TRUE(has(".工程.xmd.2222222222222222.tmp"));
    EXPECT_TRUE(has(".工程.xmd.3333333333333333.tmp"));
    EXPECT_EQ(ReadBytes(dir.Posix("elsewhere")), "linked");
    EXPECT_EQ(names.size(), 11u) << "nothing else appeared";

    ::close(liveFd);
    ASSERT_TRUE(tessel::file::WriteFileAtomically(target, "newer", error)) << U8(error);
    const std::vector<std::string> after = dir.Names();
    EXPECT_EQ(std::count(after.begin(), after.end(), held), 0) << "removed once its process let go";
    EXPECT_EQ(after.size(), 10u);
}

// A replaced file keeps what the saver may keep. Root may set any owner; CI runs as root.
TEST(AtomicFileOwnership, AReplacedFileKeepsItsOwnerGroupAndMode)
{
    if (::geteuid() != 0) GTEST_SKIP() << "giving a file to another user needs root";
    TempDir dir;
    const std::string target = dir.Posix("a.xml");
    const std::string source = dir.Posix("source.xml");
    WriteBytes(source, "copied");
    const struct {
        const char* name;
        uid_t owner;
        gid_t group;
        mode_t mode;
        bool copy;
    } rows[] = {
        {"user_file_saved_by_root", 4242, 4343, 0600, false},
        {"group_shared_file", 4242, 4343, 0660, false},
        {"setgid_kept_after_chown", 4242, 4343, 02640, false},
        {"copy_over_a_user_file", 4242, 4343, 0644, true},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        WriteBytes(target, "old");
        ASSERT_EQ(::chown(target.c_str(), row.owner, row.group), 0);
        ASSERT_EQ(::chmod(target.c_str(), row.mode), 0);
        std::wstring error;
        if (row.copy) {
            ASSERT_EQ(::chmod(source.c_str(), row.mode), 0);
            ASSERT_TRUE(tessel::file::CopyFileAtomically(source, target, true, error)) << U8(error);
        } else {
            ASSERT_TRUE(tessel::file::WriteFileAtomically(target, "new", error)) << U8(error);
        }
        const struct stat st = StatOf(target);
        EXPECT_EQ(st.st_uid, row.owner);
        EXPECT_EQ(st.st_gid, row.group);
        EXPECT_EQ(st.st_mode & 07777, row.mode);
        EXPECT_EQ(ReadBytes(target), row.copy ? "copied" : "new");
    }
}

// A saver that may not give the file away still saves it; the file is then its own,
// with the same permission bits.
TEST(AtomicFileOwnership, ASaverThatMayNotSetTheOwnerStillSaves)
{
    if (::geteuid() != 0) GTEST_SKIP() << "switching to another user needs root";
    TempDir dir;
    ASSERT_EQ(::chmod(dir.posix().c_str(), 0777), 0);
    const std::string target = dir.Posix("shared.xml");
    WriteBytes(target, "old");
    ASSERT_EQ(::chown(target.c_str(), 5555, 5555), 0);
    ASSERT_EQ(::chmod(target.c_str(), 0666), 0);
    const pid_t child = ::fork();
    if (child == 0) {
        if (::setgroups(0, nullptr) != 0 || ::setresgid(4343, 4343, 4343) != 0 || ::setresuid(4242, 4242, 4242) != 0)
            ::_exit(2);
        std::wstring error;
        ::_exit(tessel::file::WriteFileAtomically(target, "new", error) ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
    EXPECT_EQ(ReadBytes(target), "new");
    const struct stat st = StatOf(target);
    EXPECT_EQ(st.st_uid, 4242u);
    EXPECT_EQ(st.st_gid, 4343u);
    EXPECT_EQ(st.st_mode & 07777, 0666u);
    EXPECT_EQ(dir.Names(), std::vector<std::string>{"shared.xml"});
}

TEST(AtomicFileOwnership, AFileWithSeveralNamesIsNotReplaced)
{
    TempDir dir;
    const std::string target = dir.Posix("a.xml");
    WriteBytes(target, "old");
    ASSERT_EQ(::link(target.c_str(), dir.Posix("b.xml").c_str()), 0);
    std::wstring error;
    EXPECT_FALSE(tessel::file::WriteFileAtomically(target, "new", error));
    EXPECT_TRUE(RefusalHas(error, L"the target has 2 hard links")) << U8(error);
    WriteBytes(dir.Posix("src"), "copied");
    EXPECT_FALSE(tessel::file::CopyFileAtomically(dir.Posix("src"), target, true, error));
    EXPECT_EQ(ReadBytes(target), "old");
    EXPECT_EQ(ReadBytes(dir.Posix("b.xml")), "old");
    EXPECT_EQ(StatOf(target).st_ino, StatOf(dir.Posix("b.xml")).st_ino) << "still one file";
    EXPECT_EQ(dir.Names(), (std::vector<std::string>{"a.xml", "b.xml", "src"}));
}

// A target that another process holds (an open project) is not replaced under it.
TEST(AtomicFileLocked, ATargetInUseIsNotReplaced)
{
    TempDir dir;
    const std::string target = dir.Posix("p.xmd");
    WriteBytes(target, "open elsewhere");
    WriteBytes(dir.Posix("src"), "copied");
    const int holder = ::open(target.c_str(), O_RDONLY | O_CLOEXEC);
    ASSERT_EQ(::flock(holder, LOCK_SH), 0);
    std::wstring error;
    EXPECT_FALSE(tessel::file::WriteFileAtomically(target, "new", error));
    EXPECT_TRUE(RefusalHas(error, L"the target is in use")) << U8(error);
    EXPECT_FALSE(tessel::file::CopyFileAtomically(dir.Posix("src"), target, true, error));
    EXPECT_TRUE(RefusalHas(error, L"the target is in use")) << U8(error);
    EXPECT_FALSE(tessel::commkit::CFileToolkit::CopyFile(dir.Host(L"src"), dir.Host(L"p.xmd"), true));
    EXPECT_EQ(ReadBytes(target), "open elsewhere");
    ::close(holder);
    EXPECT_TRUE(tessel::file::WriteFileAtomically(target, "new", error)) << U8(error);
    EXPECT_EQ(dir.Names(), (std::vector<std::string>{"p.xmd", "src"}));
}

// While a save runs, its temporary file is locked, and a save that must not replace
// keeps its hands off a file that appeared meanwhile.
TEST(AtomicFileLocked, TheNewFileIsLockedBeforeItIsInPlace)
{
    TempDir dir;
    const std::string target = dir.Posix("p.xmd");
    int fd = -1;
    std::wstring reason;
    ASSERT_EQ(tessel::file::WriteFileLocked(target, "first", false, fd, reason), tessel::file::LockedWrite::Written)
        << U8(reason);
    ASSERT_GE(fd, 0);
    const int other = ::open(target.c_str(), O_RDONLY | O_CLOEXEC);
    EXPECT_NE(::flock(other, LOCK_EX | LOCK_NB), 0) << "the path names the locked file";
    EXPECT_EQ(errno, EWOULDBLOCK);
    ::close(other);
    ::close(fd);

    int second = -1;
    EXPECT_EQ(tessel::file::WriteFileLocked(target, "second", false, second, reason),
              tessel::file::LockedWrite::TargetExists);
    EXPECT_EQ(second, -1);
    EXPECT_EQ(ReadBytes(target), "first");
    EXPECT_EQ(dir.Names(), std::vector<std::string>{"p.xmd"});
}

} // namespace
