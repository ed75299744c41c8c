#include "tessel/HostPath.h"

#include <gtest/gtest.h>

namespace {

TEST(HostPath, MapsBothWays)
{
    struct Row {
        std::wstring host;
        std::string posix;
    };
    const Row rows[] = {
        {L"", ""},
        {L"abc.xml", "abc.xml"},
        {L"\\home\\u\\工程模板\\", "/home/u/\xE5\xB7\xA5\xE7\xA8\x8B\xE6\xA8\xA1\xE6\x9D\xBF/"},
        {L"Template\\a.b\\x.xml", "Template/a.b/x.xml"},
        {L"C:\\x", "C:/x"},
        {L"\\\\server\\share", "//server/share"},
    };
    for (const auto& row : rows) {
        EXPECT_EQ(tessel::path::ToPosix(row.host), row.posix);
        EXPECT_EQ(tessel::path::FromPosix(row.posix), row.host);
    }
}

TEST(HostPath, ForwardSlashInHostPathStaysASeparator)
{
    EXPECT_EQ(tessel::path::ToPosix(L"a/b\\c"), "a/b/c");
}

TEST(HostPath, InvalidBytesInPosixNamesBecomeReplacement)
{
    EXPECT_EQ(tessel::path::FromPosix("/tmp/\xB9\xA4.xml"), L"\\tmp\\\uFFFD\uFFFD.xml");
}

} // namespace
