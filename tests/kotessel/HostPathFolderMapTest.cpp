#include "tessel/HostPath.h"

#include <gtest/gtest.h>

namespace {

TEST(HostPathFolderMap, PathsAtOrBelowAMappedFolderNameTheTargetWholeNamesOnly)
{
    tessel::path::MapFolder("/inst/Template/用户模板/", "/user/Template/用户模板");
    const std::pair<std::wstring, std::string> rows[] = {
        {L"\\inst\\Template\\用户模板\\工程模板\\a.xmd", "/user/Template/用户模板/工程模板/a.xmd"},
        {L"\\inst\\Template\\用户模板\\", "/user/Template/用户模板/"},
        {L"\\inst\\Template\\用户模板", "/user/Template/用户模板"},
        {L"\\inst\\Template\\用户模板2\\a.xmd", "/inst/Template/用户模板2/a.xmd"},
        {L"\\inst\\Template\\工程模板\\a.xmd", "/inst/Template/工程模板/a.xmd"},
        {L"inst\\Template\\用户模板\\a.xmd", "inst/Template/用户模板/a.xmd"},
    };
    for (const auto& [host, posix] : rows)
        EXPECT_EQ(tessel::path::ToPosix(host), posix);

    tessel::path::MapFolder("/inst/Template/用户模板", "/other");
    EXPECT_EQ(tessel::path::ToPosix(L"\\inst\\Template\\用户模板\\a"), "/other/a") << "mapped again: the new target";
    tessel::path::MapFolder("/inst/Template/用户模板", "");
    EXPECT_EQ(tessel::path::ToPosix(L"\\inst\\Template\\用户模板\\a"), "/inst/Template/用户模板/a");
    EXPECT_EQ(tessel::path::FromPosix("/user/Template/a"), L"\\user\\Template\\a") << "no mapping back";
}

} // namespace
