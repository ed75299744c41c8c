#include "common/HostFolders.h"

#include "TestEnv.h"
#include "tessel/HostPath.h"

#include <gtest/gtest.h>

namespace {

TEST(HostFolders, AnswerTheHostsNamedFolders)
{
    const std::wstring home = tessel::path::FromPosix(qxtest::SourceDir() + "/product") + L"\\";
    const std::wstring user = tessel::path::FromPosix(qxtest::IsolatedUserFolder()) + L"\\";
    EXPECT_EQ(GetSystemFolder(), home);
    EXPECT_EQ(GetPluginTemplateFolder(L""), home + L"Template\\");
    EXPECT_EQ(GetPluginTemplateFolder(L"no such plug-in"), home + L"Template\\");
    EXPECT_EQ(GetTempFolder(), user + L"temp\\");
    EXPECT_EQ(GetUserProjectFolder(), user + L"projects\\");
}

TEST(HostFolders, TheWarningImageIsTheApplicationsSixteenPixelIcon)
{
    auto image = GetWarningImage();
    ASSERT_NE(image, nullptr);
    EXPECT_FALSE(image->isNull()) << "the installation ships resource/toolicon16/warning.png";
    EXPECT_EQ(image->getWidth(), 16);
    EXPECT_EQ(image->getHeight(), 16);
}

} // namespace
