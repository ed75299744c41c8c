#include "GuiTest.h"
#include "TitleBanner.h"
#include "corvid/UiDriver.h"
#include "lintel/CTitleDialogImpl.h"

#include <QStringList>

namespace {

// Reads what the banner drew while the dialog is open, then cancels.
class Chromed : public lintel::CTitleDialogImpl {
public:
    void OnInitDialog() override
    {
        QWidget* window = GetShell()->peer()->widget;
        auto* banner = window->findChild<lintel::TitleBanner*>(QStringLiteral("lintel.banner"));
        if (!banner)
            return;
        bannerHeight = banner->height();
        bannerWidth = banner->width();
        banner->grab();  // paints
        shownTitle = banner->property("lintel.shownTitle").toString().toStdWString();
        for (const QString& line : banner->property("lintel.shownPrompts").toStringList())
            shownPrompts.push_back(line.toStdWString());
        editTop = GetDlgItem(1030)->getBounds().y;
        EndDialog(2);
    }
    int bannerHeight = 0;
    int bannerWidth = 0;
    int editTop = 0;
    std::wstring shownTitle;
    std::vector<std::wstring> shownPrompts;
};

class TitleChrome : public qxtest::GuiTest {};

TEST_F(TitleChrome, ShortTextsShowWholeAndTheBannerLeavesTheTemplateFree)
{
    Chromed dialog;
    dialog.SetTitleText(L"工程密码");
    dialog.SetPromptLines({L"请输入工程密码。"});
    EXPECT_EQ(dialog.DoModal(Module(), 125), 2);
    EXPECT_EQ(dialog.bannerHeight, 50);  // 96 DPI offscreen
    EXPECT_EQ(dialog.bannerWidth, 266);  // the whole client width
    EXPECT_GT(dialog.editTop, dialog.bannerHeight);
    EXPECT_EQ(dialog.shownTitle, L"工程密码");
    EXPECT_EQ(dialog.shownPrompts, std::vector<std::wstring>{L"请输入工程密码。"});
}

TEST_F(TitleChrome, LongTitleAndPromptAreCutWithAnEllipsis)
{
    Chromed dialog;
    const std::wstring title = L"工程只读密码工程只读密码工程只读密码工程只读密码";
    const std::wstring prompt = L"请输入工程只读密码。请输入工程只读密码。请输入工程只读密码。请输入工程只读密码。";
    dialog.SetTitleText(title);
    dialog.AddPromptLine(prompt);
    EXPECT_EQ(dialog.DoModal(Module(), 125), 2);
    ASSERT_FALSE(dialog.shownTitle.empty());
    EXPECT_EQ(dialog.shownTitle.back(), L'…');
    EXPECT_LT(dialog.shownTitle.size(), title.size());
    EXPECT_EQ(dialog.shownTitle.substr(0, 2), L"工程");
    ASSERT_EQ(dialog.shownPrompts.size(), 1u);
    EXPECT_EQ(dialog.shownPrompts[0].back(), L'…');
}

} // namespace
