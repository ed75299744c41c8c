#include "tessel/FileToolkit.h"

#include "TempDir.h"
#include "tessel/FaultInjection.h"

#include <gtest/gtest.h>

#include <cerrno>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

using kotessel_test::ReadBytes;
using kotessel_test::TempDir;
using kotessel_test::WriteBytes;
using tessel::commkit::CFileToolkit;

struct NameRow {
    std::wstring path;
    std::wstring logicName;
    std::wstring directory;
    std::wstring baseName;
    std::wstring extension;
};

const NameRow kNameRows[] = {
    {L"", L"", L"", L"", L""},
    {L"abc", L"abc", L"", L"abc", L""},
    {L"abc.xml", L"abc.xml", L"", L"abc", L".xml"},
    {L"C:\\工程\\a.b.trpt", L"a.b.trpt", L"C:\\工程\\", L"a.b", L".trpt"},
    {L"\\x.y\\readme", L"readme", L"\\x.y\\", L"readme", L""},
    {L"\\x.y\\", L"", L"\\x.y\\", L"", L""},
    {L"a/b\\c.d/e.f", L"e.f", L"a/b\\c.d/", L"e", L".f"},
    {L"模板\\[专业类型]模板.xml", L"[专业类型]模板.xml", L"模板\\", L"[专业类型]模板", L".xml"},
    {L"dir\\name.", L"name.", L"dir\\", L"name", L"."},
    {L"dir\\.hidden", L".hidden", L"dir\\", L"", L".hidden"},
    {L"tpl.utpl.utpl", L"tpl.utpl.utpl", L"", L"tpl.utpl", L".utpl"},
};

TEST(FileToolkit, SplitsPathTexts)
{
    for (const auto& row : kNameRows) {
        SCOPED_TRACE(kotessel_test::U8(row.path));
        EXPECT_EQ(CFileToolkit::GetFileLogicName(row.path), row.logicName);
        EXPECT_EQ(CFileToolkit::GetFileDirectory(row.path), row.directory);
        EXPECT_EQ(CFileToolkit::GetFileBaseName(row.path), row.baseName);
        EXPECT_EQ(CFileToolkit::GetFileExtendName(row.path), row.extension);
    }
}

TEST(FileToolkit, FormatsDirectories)
{
    const std::pair<std::wstring, std::wstring> rows[] = {
        {L"", L""}, {L"a", L"a\\"}, {L"a\\", L"a\\"}, {L"a/", L"a/"}, {L"临时目录", L"临时目录\\"}, {L"\\", L"\\"},
    };
    for (const auto& [in, out] : rows) EXPECT_EQ(CFileToolkit::FormatDirectory(in), out);
}

TEST(FileToolkit, TellsFilesFromFolders)
{
    TempDir dir;
    WriteBytes(dir.Posix("工程.trpt"), "x");
    ASSERT_EQ(::mkdir(dir.Posix("子目录").c_str(), 0755), 0);
    ASSERT_EQ(::symlink("工程.trpt", dir.Posix("link").c_str()), 0);

    EXPECT_TRUE(CFileToolkit::FileExist(dir.Host(L"工程.trpt")));
    EXPECT_FALSE(CFileToolkit::DirectoryExist(dir.Host(L"工程.trpt")));
    EXPECT_TRUE(CFileToolkit::DirectoryExist(dir.Host(L"子目录")));
    EXPECT_TRUE(CFileToolkit::DirectoryExist(dir.Host(L"子目录\\")));
    EXPECT_FALSE(CFileToolkit::FileExist(dir.Host(L"子目录")));
    EXPECT_TRUE(CFileToolkit::FileExist(dir.Host(L"link")));
    EXPECT_FALSE(CFileToolkit::FileExist(dir.Host(L"missing")));
    EXPECT_FALSE(CFileToolkit::FileExist(L""));
    EXPECT_FALSE(CFileToolkit::DirectoryExist(L""));
    EXPECT_FALSE(CFileToolkit::FileExist(dir.Host(std::wstring(L"工程.trpt\0x", 11))));
}

TEST(FileToolkit, CreatesFoldersWithParents)
{
    TempDir dir;
    EXPECT_TRUE(CFileToolkit::CreateDirectory(dir.Host(L"用户\\工程\\模板\\")));
    EXPECT_TRUE(CFileToolkit::DirectoryExist(dir.Host(L"用户\\工程\\模板")));
    EXPECT_TRUE(CFileToolkit::CreateDirectory(dir.Host(L"用户\\工程"))); // already there
    WriteBytes(dir.Posix("file"), "x");
    EXPECT_FALSE(CFileToolkit::CreateDirectory(dir.Host(L"file")));
    EXPECT_FALSE(CFileToolkit::CreateDirectory(dir.Host(L"file\\sub")));
    EXPECT_FALSE(CFileToolkit::CreateDirectory(L""));
}

TEST(FileToolkit, DeletesFilesOnly)
{
    TempDir dir;
    WriteBytes(dir.Posix("a.xml"), "x");
    WriteBytes(dir.Posix("target"), "kept");
    ASSERT_EQ(::symlink("target", dir.Posix("link").c_str()), 0);
    EXPECT_TRUE(CFileToolkit::DeleteFile(dir.Host(L"a.xml")));
    EXPECT_FALSE(CFileToolkit::DeleteFile(dir.Host(L"a.xml")));
    EXPECT_TRUE(CFileToolkit::DeleteFile(dir.Host(L"link")));
    EXPECT_EQ(ReadBytes(dir.Posix("target")), "kept");
    EXPECT_FALSE(CFileToolkit::DeleteFile(dir.host()));
    EXPECT_FALSE(CFileToolkit::DeleteFile(L""));
}

TEST(FileToolkit, ClearsTheReadOnlyState)
{
    TempDir dir;
    WriteBytes(dir.Posix("a"), "x");
    ASSERT_EQ(::chmod(dir.Posix("a").c_str(), 0444), 0);
    EXPECT_TRUE(CFileToolkit::IsReadOnly(dir.Host(L"a")));
    EXPECT_TRUE(CFileToolkit::SetFileAttributesNormal(dir.Host(L"a")));
    EXPECT_FALSE(CFileToolkit::IsReadOnly(dir.Host(L"a")));
    struct stat st{};
    ASSERT_EQ(::stat(dir.Posix("a").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0644u);
    EXPECT_FALSE(CFileToolkit::IsReadOnly(dir.Host(L"missing")));
    EXPECT_FALSE(CFileToolkit::SetFileAttributesNormal(dir.Host(L"missing")));
}

TEST(FileToolkit, FindsEntriesByPattern)
{
    TempDir dir;
    for (const char* name : {"a.utpl", "b.utpl", "c.utpl.bak", "工程.utpl", ".utpl", "x.xml"}) WriteBytes(dir.Posix(name), "");
    ASSERT_EQ(::mkdir(dir.Posix("d.utpl").c_str(), 0755), 0);

    auto names = [](const std::vector<tessel::commkit::FindFileEntry>& entries) {
        std::vector<std::wstring> out;
        for (const auto& e : entries) out.push_back(e.name + (e.isDirectory ? L"/" : L""));
        return out;
    };
    EXPECT_EQ(names(CFileToolkit::FindFiles(dir.Host(L"*.utpl"))),
              (std::vector<std::wstring>{L".utpl", L"a.utpl", L"b.utpl", L"d.utpl/", L"工程.utpl"}));
    EXPECT_EQ(names(CFileToolkit::FindFiles(dir.Host(L"工*"))), std::vector<std::wstring>{L"工程.utpl"});
    EXPECT_EQ(names(CFileToolkit::FindFiles(dir.Host(L"x.xml"))), std::vector<std::wstring>{L"x.xml"});
    EXPECT_EQ(names(CFileToolkit::FindFiles(dir.Host(L"?.xml"))), std::vector<std::wstring>{L"x.xml"});
    EXPECT_EQ(CFileToolkit::FindFiles(dir.Host(L"*")).size(), 7u); // "." and ".." never listed
    EXPECT_TRUE(CFileToolkit::FindFiles(dir.Host(L"*.UTPL")).empty());
    EXPECT_TRUE(CFileToolkit::FindFiles(dir.Host(L"missing\\*")).empty());
    EXPECT_TRUE(CFileToolkit::FindFiles(dir.host()).empty());
    EXPECT_TRUE(CFileToolkit::FindFiles(L"").empty());
}

TEST(FileToolkit, CopiesWithChineseNamesAndKeepsTime)
{
    TempDir dir;
    WriteBytes(dir.Posix("模板.trpt"), "content");
    struct timespec times[2] = {{1000000000, 0}, {1000000000, 0}};
    ASSERT_EQ(::utimensat(AT_FDCWD, dir.Posix("模板.trpt").c_str(), times, 0), 0);

    EXPECT_TRUE(CFileToolkit::CopyFile(dir.Host(L"模板.trpt"), dir.Host(L"工程.trpt"), false));
    EXPECT_EQ(ReadBytes(dir.Posix("工程.trpt")), "content");
    struct stat st{};
    ASSERT_EQ(::stat(dir.Posix("工程.trpt").c_str(), &st), 0);
    EXPECT_EQ(st.st_mtim.tv_sec, 1000000000);

    WriteBytes(dir.Posix("模板.trpt"), "newer");
    EXPECT_FALSE(CFileToolkit::CopyFile(dir.Host(L"模板.trpt"), dir.Host(L"工程.trpt"), false));
    EXPECT_EQ(ReadBytes(dir.Posix("工程.trpt")), "content");
    EXPECT_TRUE(CFileToolkit::CopyFile(dir.Host(L"模板.trpt"), dir.Host(L"工程.trpt"), true));
    EXPECT_EQ(ReadBytes(dir.Posix("工程.trpt")), "newer");

    EXPECT_FALSE(CFileToolkit::CopyFile(dir.Host(L"missing"), dir.Host(L"x"), true));
    EXPECT_FALSE(CFileToolkit::CopyFile(dir.host(), dir.Host(L"x"), true));
    ASSERT_EQ(::mkfifo(dir.Posix("fifo").c_str(), 0644), 0);
    EXPECT_FALSE(CFileToolkit::CopyFile(dir.Host(L"fifo"), dir.Host(L"x"), true)); // refused, not waited on
    EXPECT_FALSE(CFileToolkit::CopyFile(L"", dir.Host(L"x"), true));
    EXPECT_FALSE(CFileToolkit::CopyFile(dir.Host(L"模板.trpt"), L"", true));
    EXPECT_FALSE(CFileToolkit::CopyFile(dir.Host(L"模板.trpt"), dir.Host(L"missing\\x"), true));
    EXPECT_EQ(dir.Names(), (std::vector<std::string>{"fifo", "工程.trpt", "模板.trpt"}));
}

TEST(FileToolkit, CopyNeverWritesThroughASymlinkOrOntoAReadOnlyFile)
{
    TempDir dir;
    WriteBytes(dir.Posix("src"), "new");
    WriteBytes(dir.Posix("elsewhere"), "kept");
    ASSERT_EQ(::symlink("elsewhere", dir.Posix("link").c_str()), 0);
    EXPECT_FALSE(CFileToolkit::CopyFile(dir.Host(L"src"), dir.Host(L"link"), true));
    EXPECT_EQ(ReadBytes(dir.Posix("elsewhere")), "kept");

    WriteBytes(dir.Posix("ro"), "kept");
    ASSERT_EQ(::chmod(dir.Posix("ro").c_str(), 0444), 0);
    EXPECT_FALSE(CFileToolkit::CopyFile(dir.Host(L"src"), dir.Host(L"ro"), true));
    EXPECT_EQ(ReadBytes(dir.Posix("ro")), "kept");
    ASSERT_TRUE(CFileToolkit::SetFileAttributesNormal(dir.Host(L"ro")));
    EXPECT_TRUE(CFileToolkit::CopyFile(dir.Host(L"src"), dir.Host(L"ro"), true));
    EXPECT_EQ(ReadBytes(dir.Posix("ro")), "new");

    // A read-only source gives a copy that can be written: the copy is a new file.
    ASSERT_EQ(::chmod(dir.Posix("src").c_str(), 0444), 0);
    EXPECT_TRUE(CFileToolkit::CopyFile(dir.Host(L"src"), dir.Host(L"copy"), false));
    EXPECT_FALSE(CFileToolkit::IsReadOnly(dir.Host(L"copy")));
}

TEST(FileToolkit, FailedCopyLeavesTheOldTargetWholeAndNoTempFile)
{
    // Large enough for several reads and writes.
    std::string big(700 * 1024, 'n');
    struct Row {
        const char* name;
        tessel::fault::Operation operation;
        int nth;
    };
    using tessel::fault::Operation;
    const Row rows[] = {
        {"open_temp", Operation::Open, 2},  {"first_read", Operation::Read, 1},  {"second_read", Operation::Read, 2},
        {"first_write", Operation::Write, 1}, {"third_write", Operation::Write, 3}, {"fsync", Operation::Fsync, 1},
        {"rename", Operation::Rename, 1},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        TempDir dir;
        WriteBytes(dir.Posix("src"), big);
        WriteBytes(dir.Posix("工程.trpt"), "old content");
        tessel::fault::ScopedFaults faults;
        faults.FailNth(row.operation, row.nth, ENOSPC);
        EXPECT_FALSE(CFileToolkit::CopyFile(dir.Host(L"src"), dir.Host(L"工程.trpt"), true));
        EXPECT_EQ(ReadBytes(dir.Posix("工程.trpt")), "old content");
        EXPECT_EQ(dir.Names(), (std::vector<std::string>{"src", "工程.trpt"}));
    }
}

} // namespace
