// The reasons of the file layer and the XML loader as the user reads them: every form
// they are made in, from the calls that make them, told in Chinese without a word of
// English, numbers and offsets kept.

#include "tessel/Reasons.h"

#include "TempDir.h"
#include "tessel/AtomicFile.h"
#include "tessel/FaultInjection.h"
#include "tessel/Utf8.h"
#include "tessel/XmlSafety.h"

#include <gtest/gtest.h>

#include <cctype>
#include <cerrno>
#include <set>

#include <sys/stat.h>
#include <unistd.h>

namespace {

using kotessel_test::TempDir;
using kotessel_test::WriteBytes;

// Words of ASCII letters but the names of formats and units.
std::vector<std::string> EnglishWords(const std::wstring& text)
{
    static const std::set<std::string> allowed = {"UTF", "XML", "NUL", "MiB"};
    // Paths are the user's, not words of a library: each from a '/' to a blank or a
    // full-width sign.
    const std::string named = tessel::text::ToUtf8(text);
    std::string utf8;
    for (std::size_t i = 0; i < named.size();) {
        if (named[i] != '/') {
            utf8 += named[i++];
            continue;
        }
        std::size_t next = named.size();
        for (const char* end : {" ", "：", "（", "）", "，"})
            next = std::min(next, named.find(end, i));
        i = next;
    }
    std::vector<std::string> words;
    for (std::size_t i = 0; i < utf8.size();) {
        std::size_t end = i;
        while (end < utf8.size() && std::isalpha(static_cast<unsigned char>(utf8[end])))
            ++end;
        if (end > i + 1 && !allowed.count(utf8.substr(i, end - i)))
            words.push_back(utf8.substr(i, end - i));
        i = end == i ? i + 1 : end;
    }
    return words;
}

void ExpectToldInChinese(const std::wstring& technical, const std::wstring& part)
{
    SCOPED_TRACE(tessel::text::ToUtf8(technical));
    const std::wstring told = tessel::text::ReasonForUser(technical);
    EXPECT_NE(told.find(part), std::wstring::npos) << tessel::text::ToUtf8(told);
    const std::vector<std::string> english = EnglishWords(told);
    EXPECT_TRUE(english.empty()) << english.front() << " in " << tessel::text::ToUtf8(told);
}

TEST(Reasons, EveryReasonOfTheXmlLoaderIsToldInChinese)
{
    std::string deep;
    for (int i = 0; i < 300; ++i)
        deep += "<a>";
    const std::pair<std::string, const wchar_t*> rows[] = {
        {"", L"不是 XML 文档"},
        {"   ", L"不是 XML 文档"},
        {"<a><b x=\"1", L"文件不完整"},
        {"<a><b>", L"文件不完整"},
        {"<a>\xE5\xB7", L"文件不完整"},
        {"<a></b><c/></a>", L"XML 格式错误（第 1 行"},
        {"<a/><b/>", L"不止一个文档元素"},
        {"<a/>text", L"文档元素之外还有文字"},
        {"<a b='1' b='2'/>", L"元素“a”的属性“b”重复"},
        {std::string("<a>\0</a>", 8), L"含有 NUL 字符"},
        {"<a b='\xC0\xAF'/>", L"不是有效的 UTF-8 文本（第 6 字节处）"},
        {"\xFF\xFE<\0a\0/\0>\0", L"UTF-16"},
        {deep, L"元素嵌套超过 256 层"},
        {"<a>&#0;</a>", L"U+0000"},
    };
    for (const auto& [bytes, part] : rows) {
        pugi::xml_document document;
        std::wstring reason;
        ASSERT_FALSE(tessel::xml::LoadChecked(document, bytes, reason)) << bytes;
        ExpectToldInChinese(reason, part);
    }
}

TEST(Reasons, EveryReasonOfTheAtomicWriterIsToldInChinese)
{
    TempDir dir;
    std::wstring error;
    ::mkdir(dir.Posix("文件夹").c_str(), 0755);
    EXPECT_FALSE(tessel::file::WriteFileAtomically(dir.Posix("文件夹"), "x", error));
    ExpectToldInChinese(error, L"目标是文件夹");
    ::symlink("别处", dir.Posix("链接").c_str());
    EXPECT_FALSE(tessel::file::WriteFileAtomically(dir.Posix("链接"), "x", error));
    ExpectToldInChinese(error, L"目标是符号链接");
    WriteBytes(dir.Posix("只读"), "x");
    ::chmod(dir.Posix("只读").c_str(), 0444);
    EXPECT_FALSE(tessel::file::WriteFileAtomically(dir.Posix("只读"), "x", error));
    ExpectToldInChinese(error, L"目标文件是只读的");
    EXPECT_FALSE(tessel::file::CopyFileAtomically(dir.Posix("没有"), dir.Posix("副本"), true, error));
    ExpectToldInChinese(error, L"不存在");
    EXPECT_FALSE(tessel::file::CopyFileAtomically(dir.Posix("文件夹"), dir.Posix("副本"), true, error));
    ExpectToldInChinese(error, L"是文件夹，不是普通文件");

    const std::pair<tessel::fault::Operation, const wchar_t*> faults[] = {
        {tessel::fault::Operation::Write, L"写入时磁盘空间已满"},
        {tessel::fault::Operation::Fsync, L"把内容写入磁盘时磁盘空间已满"},
        {tessel::fault::Operation::Rename, L"替换目标文件时磁盘空间已满"},
        {tessel::fault::Operation::Open, L"磁盘空间已满"},
    };
    for (const auto& [operation, part] : faults) {
        tessel::fault::ScopedFaults scoped;
        scoped.FailNth(operation, 1, ENOSPC);
        EXPECT_FALSE(tessel::file::WriteFileAtomically(dir.Posix("新.xml"), "x", error));
        ExpectToldInChinese(error, part);
    }
}

TEST(Reasons, SystemErrorsAreToldInChinese)
{
    for (int error : {ENOSPC, EDQUOT, EACCES, EPERM, EROFS, EIO, EFBIG, ENAMETOOLONG, ENOENT, ENOTDIR, EISDIR, ELOOP,
                      EEXIST, EBUSY, EMFILE, ENOMEM, EXDEV, ENOTEMPTY, EINVAL, 1234})
        ExpectToldInChinese(L"cannot replace the target: something (errno " + std::to_wstring(error) + L")",
                            tessel::text::ErrnoReason(error));
    EXPECT_EQ(tessel::text::ErrnoReason(EFBIG).find(L"文件太大"), 0u);
    // Chinese stays as it is; an English text of no known form is not shown.
    EXPECT_EQ(tessel::text::ReasonForUser(L"磁盘空间已满"), L"磁盘空间已满");
    ExpectToldInChinese(L"something nobody wrote down", L"详见日志");
}

} // namespace
