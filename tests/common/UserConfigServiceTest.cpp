#include "services/CUserConfigService.h"

#include <gtest/gtest.h>

namespace {

using Bill_Rcp::Service_Rcp::CUserConfigService;

TEST(CUserConfigService, SetReplacesInPlaceOrAppends)
{
    CUserConfigService config;
    EXPECT_EQ(config.Get(L"变电组价方式"), L"") << "never set";

    config.Set(L"变电组价方式", L"综合单价");
    config.Set(L"变电清单规范", L"2014版");
    config.Set(L"变电组价方式", L"全费用综合单价");
    const std::vector<CUserConfigService::Entry> expected = {{L"变电组价方式", L"全费用综合单价"},
                                                             {L"变电清单规范", L"2014版"}};
    EXPECT_EQ(config.Entries(), expected) << "the replaced entry keeps its place";
    EXPECT_EQ(config.Get(L"变电组价方式"), L"全费用综合单价");
    EXPECT_EQ(config.Get(L"线路组价方式"), L"");
}

TEST(CUserConfigService, GetAnswersTheFirstOfRepeatedKeysAndComparesExactly)
{
    CUserConfigService config;
    config.SetEntries({{L"Key", L"first"}, {L"Key", L"second"}, {L"key", L"lower"}});
    EXPECT_EQ(config.Get(L"Key"), L"first");
    EXPECT_EQ(config.Get(L"key"), L"lower");
    EXPECT_EQ(config.Get(L"KEY"), L"");
    config.Set(L"Key", L"changed");
    EXPECT_EQ(config.Entries()[0].second, L"changed");
    EXPECT_EQ(config.Entries()[1].second, L"second");
}

} // namespace
