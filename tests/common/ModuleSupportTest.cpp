#include "common/ModuleSupport.h"

#include "GuiTest.h"
#include "TestEnv.h"
#include "corvid/UiDriver.h"
#include "tessel/Utf8.h"

#include <QWidget>

#include <gtest/gtest.h>

namespace {

TEST(ReplaceAll, ReplacesEveryOccurrenceOnceFromTheLeft)
{
    struct Row {
        const wchar_t* name;
        std::wstring text, what, with, result;
    };
    const Row rows[] = {
        {L"two places", L"标准[专业类型][专业类型]", L"[专业类型]", L"[变电]", L"标准[变电][变电]"},
        {L"a replacement holding the pattern is not searched again", L"aXb", L"X", L"XX", L"aXXb"},
        {L"overlapping candidates", L"aaa", L"aa", L"b", L"ba"},
        {L"to nothing", L"清单规范工程", L"清单规范", L"", L"工程"},
        {L"not there", L"工程", L"项目类别", L"其他招标", L"工程"},
        {L"an empty pattern changes nothing (and ends)", L"工程", L"", L"x", L"工程"},
        {L"empty text", L"", L"a", L"b", L""},
    };
    for (const Row& row : rows) {
        std::wstring text = row.text;
        common::ReplaceAll(text, row.what, row.with);
        EXPECT_EQ(text, row.result) << tessel::text::ToUtf8(row.name);
    }
}

TEST(LeavesFolder, RefusesSeparatorsDrivesAndInvisibleCharacters)
{
    for (const wchar_t* value : {L"", L"2014版", L"架空输电线路工程", L"±800kV", L"a b", L"（投标）", L"\u00A0"})
        EXPECT_FALSE(common::LeavesFolder(value)) << tessel::text::ToUtf8(value);
    for (const wchar_t* value : {L"..\\..\\x", L"a/b", L"C:", L"a\tb", L"a\nb", L"\u007F", L"\u0085", L"\u009F"})
        EXPECT_TRUE(common::LeavesFolder(value)) << tessel::text::ToUtf8(value);
}

// The creation and the user-template wizard both stamp the project's creation date so.
TEST(FormatDate, HasNoLeadingZeros)
{
    EXPECT_EQ(common::FormatDate({2024, 3, 7}), L"2024-3-7");
    EXPECT_EQ(common::FormatDate({2026, 3, 5}), L"2026-3-5");
    EXPECT_EQ(common::FormatDate({2026, 12, 31}), L"2026-12-31");
}

TEST(WorkingCopyPath, InAHostFolderThatIsMadeWhenMissingAndNoneForNoFolder)
{
    qxtest::TempDir dir;
    const std::wstring folder = dir.hostFile("临时目录");
    const std::wstring path = common::NewWorkingCopyPathIn(folder);
    ASSERT_EQ(path.size(), folder.size() + 1 + 36 + 5) << tessel::text::ToUtf8(path);
    EXPECT_EQ(path.substr(0, folder.size() + 1), folder + L"\\");
    EXPECT_EQ(qxtest::FolderNames(dir.path()), std::vector<std::string>{"临时目录"}) << "the folder is made, no file";
    EXPECT_TRUE(qxtest::FolderNames(dir.file("临时目录")).empty());
    EXPECT_NE(common::NewWorkingCopyPathIn(folder + L"\\"), path);
    EXPECT_EQ(common::NewWorkingCopyPathIn(L""), L"");
}

TEST(FileRemover, DeletesTheFileOnEveryPathAndLeavesAnEmptyPathAlone)
{
    qxtest::TempDir dir;
    qxtest::WriteFile(dir.file("copy.trpt"), "x");
    try {
        common::FileRemover remover(dir.hostFile("copy.trpt"));
        common::FileRemover none(L"");
        common::FileRemover missing(dir.hostFile("never.trpt"));
        throw 1;
    } catch (int) {
    }
    EXPECT_FALSE(qxtest::Exists(dir.file("copy.trpt")));
    EXPECT_TRUE(qxtest::FolderNames(dir.path()).empty());
}

TEST(OpenProject, AnswersTheOpenProjectOrNullWithTheReasonInTheLog)
{
    qxtest::TempDir dir;
    qxtest::WriteFile(dir.file("bill.xmd"),
                      qxtest::ReadFile(qxtest::SourceDir() + "/examples/某220kV变电站新建工程（工程量清单）.xmd"));
    {
        common::ProjectHandle project = common::OpenProject(&VemoProjectLib::IBillProject::Open, dir.hostFile("bill.xmd"), 0);
        ASSERT_NE(project, nullptr);
        EXPECT_EQ(project->GetFilePath(), dir.hostFile("bill.xmd"));
    }
    qxtest::LogCapture log;
    EXPECT_EQ(common::OpenProject(&VemoProjectLib::IBillProject::Open, dir.hostFile("none.xmd"), 0), nullptr);
    bool named = false;
    for (const std::wstring& line : log.lines())
        named = named || line.find(dir.hostFile("none.xmd")) != std::wstring::npos;
    EXPECT_TRUE(named) << "the log names the file that did not open";
}

TEST(Locator, NullAndTheEmptyImageWhileThePlugInIsNotThere)
{
    EXPECT_EQ(common::Locator(), nullptr);
    EXPECT_NE(common::PageImage(L"corvid.rcp.wizards.SelectPrjTypePage"), nullptr);
}

class WarningBox : public qxtest::GuiTest {};

TEST_F(WarningBox, ShowsTitleAndTextWithOkOverTheActiveWindowOrOverNone)
{
    for (bool overWindow : {true, false}) {
        std::unique_ptr<QWidget> window;
        if (overWindow) {
            window = std::make_unique<QWidget>();
            window->setWindowModality(Qt::ApplicationModal);
            window->show();
            window->activateWindow();
        }
        corvid::UiDriver driver(10000);
        std::wstring title, text;
        std::vector<std::wstring> buttons;
        QWidget* parent = nullptr;
        driver.then([&](corvid::ModalWindow& box) {
            if (box.kind() != L"messagebox")
                return false;
            title = box.title();
            text = box.text();
            buttons = box.buttons();
            parent = static_cast<QWidget*>(box.handle())->parentWidget();
            return box.pressAnswer(rcp::widgets::OK);
        });
        common::ShowWarning(L"新建工程", L"请选择要导入的工程量清单！");
        EXPECT_TRUE(driver.allDone());
        EXPECT_EQ(title, L"新建工程");
        EXPECT_EQ(text, L"请选择要导入的工程量清单！");
        EXPECT_EQ(buttons, std::vector<std::wstring>{L"确定"}) << "YES | OK shows OK only";
        EXPECT_EQ(parent, window.get());
    }
}

} // namespace
