#include "rcp/wizard/DialogSettings.h"

#include <gtest/gtest.h>

namespace {

TEST(DialogSettings, KeepsTextsAndArraysApartByExactKey)
{
    rcp::wizard::DialogSettings settings(L"");
    EXPECT_EQ(settings.get(L"清单规范"), L"");
    EXPECT_TRUE(settings.getArray(L"清单规范").empty());
    EXPECT_FALSE(settings.hasKey(L"清单规范"));

    settings.put(L"清单规范", L"2014版");
    settings.put(L"清单规范", std::vector<std::wstring>{L"2014版", L"2017版"});
    settings.put(L"清单规范", L"2017版");
    EXPECT_EQ(settings.get(L"清单规范"), L"2017版") << "writing replaces";
    EXPECT_EQ(settings.getArray(L"清单规范"), (std::vector<std::wstring>{L"2014版", L"2017版"}))
        << "the array under the same name is a separate entry";
    EXPECT_EQ(settings.get(L"ProName"), L"");
    settings.put(L"proname", L"lower");
    EXPECT_EQ(settings.get(L"ProName"), L"") << "keys differ by letter case";
}

TEST(DialogSettings, ReadsNumbersTheWayWtofDoes)
{
    rcp::wizard::DialogSettings settings(L"");
    const std::pair<const wchar_t*, double> rows[] = {
        {L"1.05", 1.05}, {L"  -2.5e1x", -25.0}, {L"", 0.0}, {L"abc", 0.0}, {L"600", 600.0}};
    for (const auto& [text, value] : rows) {
        settings.put(L"人工海拔调整系数", text);
        EXPECT_DOUBLE_EQ(settings.getDouble(L"人工海拔调整系数"), value) << text;
    }
    EXPECT_DOUBLE_EQ(settings.getDouble(L"never put"), 0.0);
}

} // namespace
