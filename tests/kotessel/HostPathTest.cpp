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

// A name the host form cannot carry is never turned into another name: its bytes come
// in marked, and a marked host path names no file at all.
TEST(HostPath, NamesWithoutAHostFormNameNoFile)
{
    struct Row {
        const char* name;
        std::string posix;
        std::wstring host;
    };
    const Row rows[] = {
        {"gbk_bytes", "/tmp/\xB9\xA4.xml", L"\\tmp\\\xDCB9\xDCA4.xml"},
        {"stray_continuation", "a\x80", L"a\xDC80"},
        {"truncated_sequence", "\xE5\xB7.x", L"\xDCE5\xDCB7.x"},
        {"backslash_in_a_name", "/p/a\\b.xmd", L"\\p\\a\xDC5C" L"b.xmd"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        const std::wstring host = tessel::path::FromPosix(row.posix);
        EXPECT_EQ(host, row.host);
        EXPECT_FALSE(tessel::path::IsRepresentable(host));
        EXPECT_EQ(tessel::path::ToPosix(host), "");
    }
    const std::wstring unencodable[] = {std::wstring(L"a") + wchar_t(0xD800), std::wstring(1, wchar_t(0x110000)),
                                        std::wstring(1, wchar_t(-1))};
    for (const std::wstring& host : unencodable)
        EXPECT_EQ(tessel::path::ToPosix(host), "");
    EXPECT_TRUE(tessel::path::IsRepresentable(L"\\工程\\\uFFFD😀.xmd")) << "U+FFFD itself is an ordinary character";
}

} // namespace
