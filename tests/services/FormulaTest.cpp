#include "qxservices/Formula.h"

#include <gtest/gtest.h>

#include <map>
#include <string>

namespace {

using qxservices::formula::Evaluate;
using qxservices::formula::Parse;
using qxservices::formula::Parsed;

const std::map<std::wstring, double> kCodes = {{L"A", 200.0}, {L"B", 50.0}, {L"GF1.1", 10.0}, {L"人工费", 1000.0},
                                               {L"Z", 0.0}};

// Value, or the start of the error text.
struct Case {
    const char* name;
    std::wstring text;
    double value;
    std::wstring error;
};

TEST(Formula, ComputesOrExplains)
{
    const Case cases[] = {
        {"precedence", L"1+2*3-4/2", 5.0, L""},
        {"left to right", L"20-5-5", 10.0, L""},
        {"division left to right", L"64/4/2", 8.0, L""},
        {"parentheses", L"(1+2)*(3+4)", 21.0, L""},
        {"unary minus", L"-A+-(-B)", -150.0, L""},
        {"unary minus binds tighter than times", L"2*-3", -6.0, L""},
        {"percent", L"(A+B)*9%", 22.5, L""},
        {"typographic operators", L"(A − B) × 2 ÷ 4", 75.0, L""},
        {"codes with dots and Chinese", L"GF1.1+人工费", 1010.0, L""},
        {"decimals", L"0.5*.5+1.", 1.25, L""},
        {"blank", L"  ", 0.0, L""},
        {"dangling operator", L"A+", 0.0, L"公式末尾缺少运算数"},
        {"two operators", L"A*/B", 0.0, L"第 3 个字符“/”处缺少运算数"},
        {"unclosed parenthesis", L"(A+B", 0.0, L"公式末尾缺少右括号"},
        {"extra parenthesis", L"A+B)", 0.0, L"第 4 个字符“)”处多余的右括号"},
        {"missing operator", L"A B", 0.0, L"第 3 个字符“B”处缺少运算符"},
        {"two decimal points", L"1.2.3", 0.0, L"数字有多个小数点"},
        {"number glued to a code", L"2A", 0.0, L"数字后紧跟字母"},
        {"unknown character", L"A#B", 0.0, L"第 2 个字符“#”处有无法识别的字符"},
        {"division by zero", L"A/(B-50)", 0.0, L"除数为零"},
        {"division by a zero code", L"A/Z", 0.0, L"除数为零"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Parsed parsed;
        std::wstring error;
        double value = -1.0;
        const bool parsedOk = Parse(c.text, parsed, error);
        if (parsedOk)
            Evaluate(parsed, [&](int code) { return kCodes.at(parsed.codes[code]); }, value, error);
        if (c.error.empty()) {
            EXPECT_TRUE(error.empty()) << std::string(error.begin(), error.end());
            EXPECT_DOUBLE_EQ(value, c.value);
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
    double value = 0.0;
    ASSERT_TRUE(Evaluate(parsed, [](int) { return 0.0; }, value, error));
    EXPECT_DOUBLE_EQ(value, 100001.0);
}

TEST(Formula, ListsEachCodeOnceAndRefusesOverflow)
{
    Parsed parsed;
    std::wstring error;
    ASSERT_TRUE(Parse(L"A+B*A-C", parsed, error));
    EXPECT_EQ(parsed.codes, (std::vector<std::wstring>{L"A", L"B", L"C"}));

    ASSERT_TRUE(Parse(L"A*A", parsed, error));
    double value = 0.0;
    EXPECT_FALSE(Evaluate(parsed, [](int) { return 1e200; }, value, error));
    EXPECT_EQ(error, L"结果超出数值范围");
}

} // namespace
