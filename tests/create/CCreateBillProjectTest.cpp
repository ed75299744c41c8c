#include "create/CCreateBillProject.h"
#include "common/ModuleSupport.h"

#include <gtest/gtest.h>

namespace {

TEST(CCreateBillProject, StartsWithEmptyFoldersOwnEmptySettingsAndNoBid)
{
    CCreateBillProject first;
    CCreateBillProject second;
    EXPECT_EQ(first.GetTempFolder(), L"");
    EXPECT_EQ(first.GetTemplateFile(), L"");
    EXPECT_FALSE(first.IsBid());
    ASSERT_NE(first.GetSettings(), nullptr);
    EXPECT_EQ(first.GetSettings()->getName(), L"");
    EXPECT_TRUE(first.GetSettings()->keys().empty());
    EXPECT_NE(first.GetSettings(), second.GetSettings()) << "every creation has its own settings";

    // A builder sharing the settings sees what the creation writes, and keeps them alive.
    tessel::share_ptr<rcp::wizard::DialogSettings> shared = first.GetSettings();
    first.GetSettings()->put(L"专业类型", L"变电");
    EXPECT_EQ(shared->get(L"专业类型"), L"变电");
}

TEST(WorkingCopyPath, IsTheFolderANewGuidAndTrpt)
{
    const std::wstring folder = L"D:\\App\\临时目录\\";
    const std::wstring a = common::MakeWorkingCopyPath(folder);
    const std::wstring b = common::MakeWorkingCopyPath(folder);
    EXPECT_NE(a, b);
    for (const std::wstring& path : {a, b}) {
        ASSERT_EQ(path.size(), folder.size() + 36 + 5) << path;
        EXPECT_EQ(path.substr(0, folder.size()), folder);
        EXPECT_EQ(path.substr(path.size() - 5), L".trpt");
        EXPECT_EQ(path[folder.size() + 8], L'-');
    }
    CCreateBillProject creation;
    EXPECT_NE(creation.NewWorkingCopyPath(), creation.NewWorkingCopyPath()) << "also within one creation";
}

} // namespace
