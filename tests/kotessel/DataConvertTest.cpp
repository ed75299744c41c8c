#include "tessel/DataConvert.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

using tessel::commkit::DataConvert;
using tessel::commkit::Wtof;

struct FormatRow {
    double value;
    int precision;
    bool group;
    const wchar_t* text;
    const wchar_t* textEx;
};

const double kNaN = std::numeric_limits<double>::quiet_NaN();
const double kInf = std::numeric_limits<double>::infinity();

const FormatRow kFormatRows[] = {
    {1234.5, -1, false, L"1234.5", L"1234.5"},
    {100, -1, false, L"100", L"100"},
    {2.5, -1, false, L"2.5", L"2.5"},
    {0.1, -1, false, L"0.1", L"0.1"},
    {0.1 + 0.2, -1, false, L"0.3", L"0.3"},
    {1.005, -1, false, L"1.01", L"1.005"},
    {2.675, 2, false, L"2.68", L"2.68"},
    {1234.5, 2, false, L"1234.50", L"1234.5"},
    {1234.5, 0, false, L"1235", L"1235"},
    {-1234.5, 0, false, L"-1235", L"-1235"},
    {0.125, -1, false, L"0.13", L"0.125"},
    {999.995, -1, false, L"1000", L"999.995"},
    {1234567.891, -1, true, L"1,234,567.89", L"1,234,567.891"},
    {-1234567.891, 1, true, L"-1,234,567.9", L"-1,234,567.9"},
    {123, -1, true, L"123", L"123"},
    {1e20, -1, false, L"100000000000000000000", L"100000000000000000000"},
    {1e-5, -1, false, L"0", L"0.00001"},
    {1.0 / 3, -1, false, L"0.33", L"0.333333333333333"},
    {123456789.123456789, -1, false, L"123456789.12", L"123456789.123457"},
    {-0.001, -1, false, L"0", L"-0.001"},
    {-0.001, 2, false, L"0.00", L"0"},
    {-0.0, -1, false, L"0", L"0"},
    {0, 3, false, L"0.000", L"0"},
    {kNaN, -1, false, L"0", L"0"},
    {kInf, 2, true, L"0.00", L"0"},
    {-kInf, -1, false, L"0", L"0"},
    {1.5, 1000, false, L"1.50000000000000000000", L"1.5"},
};

TEST(DataConvert, FormatsNumbersTable)
{
    for (const auto& row : kFormatRows) {
        SCOPED_TRACE(testing::Message() << row.value << " precision " << row.precision);
        EXPECT_EQ(DataConvert::Float2Text(row.value, row.precision, row.group), row.text);
        EXPECT_EQ(DataConvert::Float2TextEx(row.value, row.precision, row.group), row.textEx);
    }
}

TEST(DataConvert, ReadsNumbersLikeWtof)
{
    struct Row {
        const wchar_t* text;
        double value;
    };
    const Row rows[] = {
        {L"", 0},           {L"abc", 0},          {L"  1.05", 1.05},      {L"\t\n-2.5e2x", -250},
        {L"+3", 3},         {L".5", 0.5},         {L"5.", 5},             {L"1e", 1},
        {L"1e+", 1},        {L"1.2.3", 1.2},      {L"1,234", 1},          {L"- 1", 0},
        {L".", 0},          {L"-", 0},            {L"0x10", 0},           {L"12abc", 12},
        {L"1E-3", 0.001},   {L"1e-400", 0},       {L"00012.50", 12.5},    {L"３", 0},
        {L"0.000000000000000000000000001e27", 1},
    };
    for (const auto& row : rows) EXPECT_DOUBLE_EQ(Wtof(row.text), row.value) << row.text;
    EXPECT_EQ(Wtof(L"1e999"), kInf);
    EXPECT_EQ(Wtof(L"-1e999"), -kInf);
    EXPECT_EQ(Wtof(L"1" + std::wstring(400, L'0')), kInf);
    EXPECT_TRUE(std::signbit(Wtof(L"-0")));
}

} // namespace
