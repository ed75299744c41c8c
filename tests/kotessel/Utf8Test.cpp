#include "tessel/Utf8.h"

#include <gtest/gtest.h>

#include <random>

namespace {

using tessel::text::FromUtf8;
using tessel::text::IsValidUtf8;
using tessel::text::ToUtf8;

using namespace std::string_literals;

struct DecodeRow {
    const char* name;
    std::string bytes;
    std::wstring text; // what FromUtf8 gives
    bool valid;
};

const DecodeRow kDecodeRows[] = {
    {"ascii", "abc", L"abc", true},
    {"empty", "", L"", true},
    {"cjk", "\xE5\xB7\xA5\xE7\xA8\x8B\xE9\x87\x8F\xE6\xB8\x85\xE5\x8D\x95", L"工程量清单", true},
    {"emoji", "\xF0\x9F\x98\x80", L"\U0001F600", true},
    {"embedded_nul", "a\0b"s, L"a\0b"s, true},
    {"max_code_point", "\xF4\x8F\xBF\xBF", L"\U0010FFFF", true},
    {"lone_surrogate", "\xED\xA0\x80x", L"\uFFFDx", false},
    {"above_10ffff", "\xF4\x90\x80\x80", L"\uFFFD", false},
    {"five_byte_form", "\xF8\x88\x80\x80\x80z", L"\uFFFDz", false},
    {"overlong_slash", "\xC0\xAF", L"\uFFFD", false},
    {"overlong_nul", "\xE0\x80\x80", L"\uFFFD", false},
    {"truncated_at_end", "ab\xE5\xB7", L"ab\uFFFD", false},
    {"truncated_before_ascii", "\xE5\xB7x", L"\uFFFDx", false},
    {"stray_continuation", "a\x80\x80z", L"a\uFFFD\uFFFDz", false},
    {"fe_ff_bytes", "\xFE\xFF", L"\uFFFD\uFFFD", false},
    // "工程" in GBK: lead bytes in the continuation range, the last one cut off.
    {"gbk", "\xB9\xA4\xB3\xCC", L"\uFFFD\uFFFD\uFFFD\uFFFD", false},
    // The ASCII fast path must not skip an error right after eight plain bytes.
    {"error_after_ascii_block", "12345678\x80", L"12345678\uFFFD", false},
};

TEST(Utf8, DecodesAndValidatesTable)
{
    for (const auto& row : kDecodeRows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(FromUtf8(row.bytes), row.text);
        EXPECT_EQ(IsValidUtf8(row.bytes), row.valid);
    }
}

TEST(Utf8, EncodesValidTextAndRoundTrips)
{
    for (const auto& row : kDecodeRows) {
        if (!row.valid) continue;
        SCOPED_TRACE(row.name);
        EXPECT_EQ(ToUtf8(row.text), row.bytes);
    }
}

TEST(Utf8, EncodesInvalidCodeUnitsAsReplacement)
{
    const std::string replacement = "\xEF\xBF\xBD";
    EXPECT_EQ(ToUtf8(std::wstring(1, static_cast<wchar_t>(0xD800))), replacement);
    EXPECT_EQ(ToUtf8(std::wstring(1, static_cast<wchar_t>(0xDFFF))), replacement);
    EXPECT_EQ(ToUtf8(std::wstring(1, static_cast<wchar_t>(0x110000))), replacement);
    EXPECT_EQ(ToUtf8(std::wstring(1, static_cast<wchar_t>(-1))), replacement);
    EXPECT_EQ(ToUtf8(L"a" + std::wstring(1, static_cast<wchar_t>(0xDC00)) + L"b"), "a" + replacement + "b");
    EXPECT_TRUE(IsValidUtf8(ToUtf8(std::wstring(1, static_cast<wchar_t>(0xD800)))));
}

TEST(Utf8, EncodesEveryLengthBoundary)
{
    const std::pair<wchar_t, std::string> rows[] = {
        {L'\x7F', "\x7F"},
        {static_cast<wchar_t>(0x80), "\xC2\x80"},
        {static_cast<wchar_t>(0x7FF), "\xDF\xBF"},
        {static_cast<wchar_t>(0x800), "\xE0\xA0\x80"},
        {static_cast<wchar_t>(0xFFFF), "\xEF\xBF\xBF"},
        {static_cast<wchar_t>(0x10000), "\xF0\x90\x80\x80"},
    };
    for (const auto& [c, bytes] : rows) {
        EXPECT_EQ(ToUtf8(std::wstring(1, c)), bytes);
        EXPECT_EQ(FromUtf8(bytes), std::wstring(1, c));
    }
}

// The validator and the decoder are separate code: they must agree that exactly the
// valid inputs survive a round trip.
TEST(Utf8, ValidatorAgreesWithDecoderOnRandomBytes)
{
    std::mt19937 random(12345);
    const unsigned char interesting[] = {0x00, 0x41, 0x7F, 0x80, 0x8F, 0x90, 0x9F, 0xA0, 0xBF, 0xC0, 0xC1, 0xC2,
                                         0xDF, 0xE0, 0xE1, 0xED, 0xEE, 0xEF, 0xF0, 0xF1, 0xF4, 0xF5, 0xF8, 0xFF};
    std::uniform_int_distribution<std::size_t> pick(0, sizeof interesting - 1);
    std::uniform_int_distribution<int> length(0, 12);
    int valid = 0;
    for (int round = 0; round < 200000; ++round) {
        std::string bytes;
        for (int k = length(random); k > 0; --k) bytes.push_back(static_cast<char>(interesting[pick(random)]));
        const bool roundTrips = ToUtf8(FromUtf8(bytes)) == bytes;
        ASSERT_EQ(IsValidUtf8(bytes), roundTrips) << testing::PrintToString(bytes);
        valid += roundTrips ? 1 : 0;
    }
    EXPECT_GT(valid, 1000); // the sample reaches both answers
}

} // namespace
