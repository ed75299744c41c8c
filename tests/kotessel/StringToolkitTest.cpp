#include "tessel/StringToolkit.h"

#include <gtest/gtest.h>

namespace {

using tessel::commkit::CStringToolkit;

TEST(StringToolkit, CountsAndReadsWords)
{
    struct Row {
        std::wstring text;
        std::wstring separator;
        std::vector<std::wstring> words;
    };
    const Row rows[] = {
        {L"", L",", {}},
        {L"1.05", L",", {L"1.05"}},
        {L"北京,上海", L",", {L"北京", L"上海"}},
        {L"a,b,1.05", L",", {L"a", L"b", L"1.05"}},
        {L"a,,b", L",", {L"a", L"", L"b"}},
        {L",", L",", {L"", L""}},
        {L"a,", L",", {L"a", L""}},
        {L"a::b::", L"::", {L"a", L"b", L""}},
        {L"a,b", L"", {L"a,b"}},
    };
    for (const auto& row : rows) {
        const int count = CStringToolkit::CountWord(row.text, row.separator);
        EXPECT_EQ(count, static_cast<int>(row.words.size()));
        for (int i = 1; i <= count; ++i)
            EXPECT_EQ(CStringToolkit::ReadWord(row.text, i, row.separator), row.words[static_cast<std::size_t>(i - 1)]);
        EXPECT_EQ(CStringToolkit::ReadWord(row.text, count + 1, row.separator), L"");
        EXPECT_EQ(CStringToolkit::ReadWord(row.text, 0, row.separator), L"");
        EXPECT_EQ(CStringToolkit::ReadWord(row.text, -1, row.separator), L"");
    }
}

TEST(StringToolkit, TakesTheLastCommaField)
{
    for (const std::wstring value : {L"a,b,1.05", L"1.05"}) {
        const int last = CStringToolkit::CountWord(value, L',');
        EXPECT_EQ(CStringToolkit::ReadWord(value, last, L','), L"1.05");
    }
}

} // namespace
