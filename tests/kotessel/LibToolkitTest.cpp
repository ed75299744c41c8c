#include "tessel/LibToolkit.h"

#include "tessel/AppPath.h"

#include <gtest/gtest.h>

#include <ctime>
#include <set>

#include <unistd.h>

namespace {

using tessel::commkit::CLibToolkit;

bool IsUpperHex(wchar_t c) { return (c >= L'0' && c <= L'9') || (c >= L'A' && c <= L'F'); }

TEST(LibToolkit, TheLocalDateIsTodaysInTheLocalTimeZone)
{
    const auto today = [] {
        const std::time_t now = std::time(nullptr);
        std::tm local{};
        ::localtime_r(&now, &local);
        return tessel::commkit::CDate{local.tm_year + 1900, local.tm_mon + 1, local.tm_mday};
    };
    const auto same = [](const tessel::commkit::CDate& a, const tessel::commkit::CDate& b) {
        return a.year == b.year && a.month == b.month && a.day == b.day;
    };
    const tessel::commkit::CDate before = today();
    const tessel::commkit::CDate date = CLibToolkit::GetLocalDate();
    const tessel::commkit::CDate after = today();
    // Around midnight the day may turn between the reads.
    EXPECT_TRUE(same(date, before) || same(date, after)) << date.year << "-" << date.month << "-" << date.day;
    EXPECT_GE(date.year, 2024);
}

TEST(LibToolkit, CreatesDistinctVersion4Guids)
{
    std::set<std::wstring> seen;
    for (int i = 0; i < 1000; ++i) {
        const std::wstring guid = CLibToolkit::CreateGuid();
        ASSERT_EQ(guid.size(), 36u);
        for (std::size_t k = 0; k < guid.size(); ++k) {
            if (k == 8 || k == 13 || k == 18 || k == 23)
                EXPECT_EQ(guid[k], L'-');
            else
                EXPECT_TRUE(IsUpperHex(guid[k])) << k;
        }
        EXPECT_EQ(guid[14], L'4');
        EXPECT_TRUE(guid[19] == L'8' || guid[19] == L'9' || guid[19] == L'A' || guid[19] == L'B');
        seen.insert(guid);
    }
    EXPECT_EQ(seen.size(), 1000u);
}

TEST(LibToolkit, AppModulePathDefaultsToTheExecutableFolder)
{
    std::string exe(4096, '\0');
    const ssize_t n = ::readlink("/proc/self/exe", exe.data(), exe.size());
    ASSERT_GT(n, 0);
    exe.resize(static_cast<std::size_t>(n));
    std::wstring expected;
    for (char c : exe.substr(0, exe.rfind('/') + 1)) expected.push_back(c == '/' ? L'\\' : static_cast<wchar_t>(c));

    tessel::app::SetAppModulePath("");
    EXPECT_EQ(CLibToolkit::GetAppModulePath(), expected); // the build folder is ASCII

    tessel::app::SetAppModulePath("/opt/安装");
    EXPECT_EQ(CLibToolkit::GetAppModulePath(), L"\\opt\\安装\\");
    EXPECT_EQ(tessel::app::GetAppModulePosixPath(), "/opt/安装/");
    tessel::app::SetAppModulePath("");
    EXPECT_EQ(CLibToolkit::GetAppModulePath(), expected);
}

} // namespace
