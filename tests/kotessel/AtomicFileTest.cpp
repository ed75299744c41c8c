#include "tessel/AtomicFile.h"

#include "TempDir.h"
#include "tessel/FaultInjection.h"
#include "tessel/Utf8.h"

#include <gtest/gtest.h>

#include <cerrno>

#include <sys/stat.h>

namespace {

using kotessel_test::ReadBytes;
using kotessel_test::TempDir;
using kotessel_test::U8;
using kotessel_test::WriteBytes;
using tessel::fault::Operation;
using tessel::file::WriteFileAtomically;

bool WriteErrorHas(const std::wstring& text, const std::wstring& part) { return text.find(part) != std::wstring::npos; }

TEST(AtomicFile, WritesANewFileAndReplacesAnOldOne)
{
    TempDir dir;
    const std::string path = dir.Posix("工程量清单.trpt");
    std::wstring error;
    ASSERT_TRUE(WriteFileAtomically(path, "first", error)) << U8(error);
    EXPECT_EQ(ReadBytes(path), "first");
    ASSERT_EQ(::chmod(path.c_str(), 0640), 0);
    ASSERT_TRUE(WriteFileAtomically(path, std::string(3 << 20, 'x'), error)) << U8(error);
    EXPECT_EQ(ReadBytes(path).size(), 3u << 20);
    struct stat st{};
    ASSERT_EQ(::stat(path.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0640u); // a replaced file keeps its permissions
    ASSERT_TRUE(WriteFileAtomically(path, "", error));
    EXPECT_EQ(ReadBytes(path), "");
    EXPECT_EQ(dir.Names(), std::vector<std::string>{"工程量清单.trpt"});
}

TEST(AtomicFile, EveryFailureKeepsTheOldFileAndRemovesTheTempFile)
{
    const std::string content(3 << 20, 'n'); // several write calls
    struct Row {
        const char* name;
        Operation operation;
        int nth;
        int errorNumber;
        std::wstring reason;
    };
    const Row rows[] = {
        {"create_temp", Operation::Open, 1, EACCES, L"cannot create a temporary file beside the target: Permission denied (errno 13)"},
        {"first_write", Operation::Write, 1, ENOSPC, L"writing failed: No space left on device (errno 28)"},
        {"later_write", Operation::Write, 2, EDQUOT, L"writing failed: Disk quota exceeded (errno 122)"},
        {"fsync", Operation::Fsync, 1, EIO, L"flushing the new content failed: Input/output error (errno 5)"},
        {"rename", Operation::Rename, 1, EXDEV, L"cannot replace the target: Invalid cross-device link (errno 18)"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        TempDir dir;
        const std::string path = dir.Posix("a.xml");
        WriteBytes(path, "old");
        tessel::fault::ScopedFaults faults;
        faults.FailNth(row.operation, row.nth, row.errorNumber);
        std::wstring error;
        EXPECT_FALSE(WriteFileAtomically(path, content, error));
        EXPECT_EQ(error, tessel::text::FromUtf8(path) + L": " + row.reason);
        EXPECT_EQ(ReadBytes(path), "old");
        EXPECT_EQ(dir.Names(), std::vector<std::string>{"a.xml"});
    }
}

TEST(AtomicFile, FolderFlushFailureIsReportedAfterTheReplace)
{
    TempDir dir;
    const std::string path = dir.Posix("a.xml");
    WriteBytes(path, "old");
    tessel::fault::ScopedFaults faults;
    faults.FailNth(Operation::Fsync, 2, EIO);
    std::wstring error;
    EXPECT_FALSE(WriteFileAtomically(path, "new", error));
    EXPECT_TRUE(WriteErrorHas(error, L"written, but flushing the folder failed")) << U8(error);
    EXPECT_EQ(ReadBytes(path), "new");
    EXPECT_EQ(dir.Names(), std::vector<std::string>{"a.xml"});
}

TEST(AtomicFile, RefusesTargetsItMustNotWriteThrough)
{
    TempDir dir;
    WriteBytes(dir.Posix("real"), "kept");
    ASSERT_EQ(::symlink("real", dir.Posix("link").c_str()), 0);
    ASSERT_EQ(::mkdir(dir.Posix("folder").c_str(), 0755), 0);
    WriteBytes(dir.Posix("ro"), "kept");
    ASSERT_EQ(::chmod(dir.Posix("ro").c_str(), 0444), 0);

    const std::pair<std::string, std::wstring> rows[] = {
        {dir.Posix("link"), L"the target is a symbolic link"},
        {dir.Posix("folder"), L"the target is a folder"},
        {dir.Posix("ro"), L"the target is read-only"},
        {dir.Posix("missing/a.xml"), L"cannot create a temporary file beside the target: No such file or directory"},
        {dir.posix() + "/", L"not a file name"},
        {"", L"no usable file name"},
        {std::string("a\0b", 3), L"no usable file name"},
    };
    for (const auto& [path, reason] : rows) {
        std::wstring error;
        EXPECT_FALSE(WriteFileAtomically(path, "new", error));
        EXPECT_TRUE(WriteErrorHas(error, reason)) << U8(error);
    }
    EXPECT_EQ(ReadBytes(dir.Posix("real")), "kept");
    EXPECT_EQ(ReadBytes(dir.Posix("ro")), "kept");
    EXPECT_EQ(dir.Names(), (std::vector<std::string>{"folder", "link", "real", "ro"}));
}

TEST(AtomicFile, CopyWithoutOverwriteNeverReplaces)
{
    TempDir dir;
    WriteBytes(dir.Posix("src"), "new");
    WriteBytes(dir.Posix("dst"), "old");
    std::wstring error;
    EXPECT_FALSE(tessel::file::CopyFileAtomically(dir.Posix("src"), dir.Posix("dst"), false, error));
    EXPECT_TRUE(WriteErrorHas(error, L"the target already exists")) << U8(error);
    EXPECT_EQ(ReadBytes(dir.Posix("dst")), "old");
    EXPECT_FALSE(tessel::file::CopyFileAtomically(dir.Posix("none"), dir.Posix("x"), false, error));
    EXPECT_TRUE(WriteErrorHas(error, L"does not exist")) << U8(error);
}

} // namespace

namespace {

// Files below the scratch folder are not flushed (a failing flush cannot fail them);
// everywhere else, also in a folder whose name only begins like it, a flush failure is
// still final.
TEST(AtomicFile, ScratchFilesAreNotFlushedOthersStillAre)
{
    TempDir dir;
    WriteBytes(dir.Posix("source"), "working copy");
    ASSERT_EQ(::mkdir(dir.Posix("temp").c_str(), 0755), 0);
    ASSERT_EQ(::mkdir(dir.Posix("temp2").c_str(), 0755), 0);
    tessel::file::SetScratchFolder(dir.Posix("temp/"));
    const std::pair<std::string, bool> rows[] = {
        {dir.Posix("temp/a.trpt"), true}, {dir.Posix("temp2/a.trpt"), false}, {dir.Posix("a.trpt"), false}};
    for (const auto& [target, scratch] : rows) {
        SCOPED_TRACE(target);
        tessel::fault::ScopedFaults faults;
        faults.FailNth(Operation::Fsync, 1, EIO);
        std::wstring error;
        EXPECT_EQ(tessel::file::CopyFileAtomically(dir.Posix("source"), target, true, error), scratch) << U8(error);
        faults.FailNth(Operation::Fsync, 1, EIO);
        EXPECT_EQ(WriteFileAtomically(target + ".w", "bytes", error), scratch) << U8(error);
        struct stat st{};
        EXPECT_EQ(::stat(target.c_str(), &st) == 0, scratch);
    }
    tessel::file::SetScratchFolder("");
    tessel::fault::ScopedFaults faults;
    faults.FailNth(Operation::Fsync, 1, EIO);
    std::wstring error;
    EXPECT_FALSE(WriteFileAtomically(dir.Posix("temp/b.trpt"), "bytes", error)) << "no scratch folder once cleared";
}

} // namespace
