#include "tessel/Exception.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

TEST(Exception, CarriesTheMessageWideAndInUtf8)
{
    try {
        throw tessel::Exception(L"无法解析的文件");
    } catch (const std::exception& e) {
        EXPECT_STREQ(e.what(), "\xE6\x97\xA0\xE6\xB3\x95\xE8\xA7\xA3\xE6\x9E\x90\xE7\x9A\x84\xE6\x96\x87\xE4\xBB\xB6");
        const auto* tessel = dynamic_cast<const tessel::Exception*>(&e);
        ASSERT_NE(tessel, nullptr);
        EXPECT_EQ(tessel->GetMessage(), L"无法解析的文件");
    }
    EXPECT_STREQ(tessel::Exception(L"").what(), "");
}

TEST(Exception, SehTranslationCallIsHarmless)
{
    tessel::CSehException::initialize_seh_trans_to_ce();
    tessel::CSehException::initialize_seh_trans_to_ce();
    const tessel::CSehException e(L"access violation", 0xC0000005u);
    EXPECT_EQ(e.GetCode(), 0xC0000005u);
    EXPECT_EQ(e.GetMessage(), L"access violation");
}

} // namespace
