#include "qxservices/Formula.h"

#include <gtest/gtest.h>

#include <map>
#include <string>

namespace {

using qxservices::formula::Evaluate;
using qxservices::formula::Parse;
using qxservices::formula::Parsed;

using tessel::number::Decimal;

const std::map<std::wstring, Decimal> kCodes = {{L"A", Decimal::FromInteger(200)}, {L"B", Decimal::FromInteger(50)},
                                                {L"GF1.1", Decimal::FromInteger(10)}, {L"人工费", Decimal::FromInteger(1000)},
                                                {L"Z", Decimal()}};

// Value, or the start of the error text.
struct Case {
    const char* name;
    std::wstring text;
    const char* value;
    std::wstring error;
};

TEST(Formula, ComputesOrExplains)
{
    const Case cases[] = {
        {"precedence", L"1+2*3-4/2", "5.0", L""},
        {"left to right", L"20-5-5", "10.0", L""},
        {"division left to right", L"64/4/2", "8.0", L""},
        {"parentheses", L"(1+2)*(3+4)", "21.0", L""},
        {"unary minus", L"-A+-(-B)", "-150.0", L""},
        {"unary minus binds tighter than times", L"2*-3", "-6.0", L""},
        {"percent", L"(A+B)*9%", "22.5", L""},
        {"typographic operators", L"(A − B) × 2 ÷ 4", "75.0", L""},
        {"codes with dots and Chinese", L"GF1.1+人工费", "1010.0", L""},
        {"decimals", L"0.5*.5+1.", "1.25", L""},
        {"blank", L"  ", "0.0", L""},
        {"dangling operator", L"A+", "0.0", L"公式末尾缺少运算数"},
        {"two operators", L"A*/B", "0.0", L"第 3 个字符“/”处缺少运算数"},
        {"unclosed parenthesis", L"(A+B", "0.0", L"公式末尾缺少右括号"},
        {"extra parenthesis", L"A+B)", "0.0", L"第 4 个字符“)”处多余的右括号"},
        {"missing operator", L"A B", "0.0", L"第 3 个字符“B”处缺少运算符"},
        {"two decimal points", L"1.2.3", "0.0", L"数字有多个小数点"},
        {"number glued to a code", L"2A", "0.0", L"数字后紧跟字母"},
        {"unknown character", L"A#B", "0.0", L"第 2 个字符“#”处有无法识别的字符"},
        {"division by zero", L"A/(B-50)", "0.0", L"除数为零"},
        {"division by a zero code", L"A/Z", "0.0", L"除数为零"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Parsed parsed;
        std::wstring error;
        Decimal value = Decimal::FromInteger(-1);
        const bool parsedOk = Parse(c.text, parsed, error);
        if (parsedOk)
            Evaluate(parsed, [&](int code) { return kCodes.at(parsed.codes[code]); }, value, error);
        if (c.error.empty()) {
            EXPECT_TRUE(error.empty()) << std::string(error.begin(), error.end());
            Decimal expected;
            ASSERT_TRUE(Decimal::Parse(std::string_view(c.value), expected));
            EXPECT_EQ(value.ToString(), expected.ToString());
        } else {
            EXPECT_NE(error.find(c.error), std::wstring::npos);
        }
    }
}

TEST(Formula, RefusesNestingBeyondTheLimitWithoutDeepRecursion)
{
    const int limit = qxservices::formula::kMaxDepth;
    Parsed parsed;
    std::wstring error;
    EXPECT_TRUE(Parse(std::wstring(limit, L'(') + L"1" + std::wstring(limit, L')'), parsed, error));
    EXPECT_FALSE(Parse(std::wstring(limit + 1, L'(') + L"1" + std::wstring(limit + 1, L')'), parsed, error));
    EXPECT_NE(error.find(L"嵌套超过 64 层"), std::wstring::npos);
    EXPECT_FALSE(Parse(std::wstring(100000, L'-') + L"1", parsed, error));
    EXPECT_FALSE(Parse(std::wstring(100000, L'('), parsed, error));

    // A long flat chain is no nesting: it is parsed and evaluated without recursion.
    std::wstring chain = L"1";
    for (int i = 0; i < 100000; ++i)
        chain += L"+1";
    ASSERT_TRUE(Parse(chain, parsed, error));
    Decimal value;
    ASSERT_TRUE(Evaluate(parsed, [](int) { return Decimal(); }, value, error));
    EXPECT_EQ(value, Decimal::FromInteger(100001));
}

TEST(Formula, ListsEachCodeOnceAndRefusesOverflow)
{
    Parsed parsed;
    std::wstring error;
    ASSERT_TRUE(Parse(L"A+B*A-C", parsed, error));
    EXPECT_EQ(parsed.codes, (std::vector<std::wstring>{L"A", L"B", L"C"}));

    ASSERT_TRUE(Parse(L"A*A", parsed, error));
    Decimal value;
    EXPECT_FALSE(Evaluate(parsed, [](int) { return Decimal::FromInteger(1000000000000000LL); }, value, error));
    EXPECT_EQ(error, L"结果超出数值范围") << "10^30 is beyond 10^26";

    // 400 nines are no number of an amount: an error, never 0.
    EXPECT_FALSE(Parse(std::wstring(400, L'9'), parsed, error));
    EXPECT_NE(error.find(L"数字超出数值范围"), std::wstring::npos);
}

TEST(Formula, NumbersAreExactDecimalsWhateverTheLocaleAndSize)
{
    struct Row {
        std::wstring text;
        const char* value;
    };
    const Row rows[] = {
        {L"1.5*100", "150"},
        {L"0.1+0.2", "0.3"},
        {L"1.005*1", "1.005"},
        {L"10000000000.004", "10000000000.004"},
        {L"123456789012345.675*1", "123456789012345.675"},
        {L"100000000000000000", "100000000000000000"},
        {L"1/3*3", "0.999999999999"},
        {L"50*120", "6000"},
    };
    for (const Row& row : rows) {
        Parsed parsed;
        std::wstring error;
        ASSERT_TRUE(Parse(row.text, parsed, error)) << std::string(row.text.begin(), row.text.end());
        Decimal value;
        ASSERT_TRUE(Evaluate(parsed, [](int) { return Decimal(); }, value, error));
        EXPECT_EQ(value.ToString(), row.value);
    }
}

TEST(Formula, ListsEveryCodeOfAFormulaOfManyCodes)
{
    // 150,000 distinct codes (bench/CalculationGrowthBench times such a formula).
    std::wstring text = L"C0";
    for (int i = 1; i < 150000; ++i)
        text += L"+C" + std::to_wstring(i);
    Parsed parsed;
    std::wstring error;
    ASSERT_TRUE(Parse(text, parsed, error));
    EXPECT_EQ(parsed.codes.size(), 150000u);
    EXPECT_EQ(parsed.codes[149999], L"C149999");
}

} // namespace
