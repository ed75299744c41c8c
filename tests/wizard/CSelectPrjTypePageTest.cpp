#include "WizardTestSupport.h"

#include "corvid/UiDriver.h"
#include "rcp/widgets/Style.h"
#include "tessel/FaultInjection.h"
#include "tessel/HostPath.h"
#include "tessel/Utf8.h"
#include "vemo/common/FileMonopolize.h"

#include <filesystem>
#include <functional>

namespace {

using namespace wizardtest;

class SelectPrjTypePage : public qxtest::GuiTest {};

struct RestoreRow {
    const char* name;
    Variant variant;
    const wchar_t* remembered; // null: nothing remembered
    int radio;                 // 0: none checked
    bool importShown;
};

TEST_F(SelectPrjTypePage, RestoresTheRememberedStageWithItsFallbacks)
{
    const RestoreRow rows[] = {
        {"bid side, control price", Variant::Bid, L"招标控制价", 1022, false},
        {"bid side, bill", Variant::Bid, L"工程量清单", 1022, false},
        {"bid side, empty", Variant::Bid, L"", 1022, false},
        {"bid side, bid import", Variant::Bid, L"工程量清单导投标", 1024, true},
        {"tender side, bid", Variant::Tender, L"投标报价", 1020, false},
        {"tender side, bid import", Variant::Tender, L"工程量清单导投标", 1020, false},
        {"tender side, control price", Variant::Tender, L"招标控制价", 1023, false},
        {"combined, 1021", Variant::Combined, L"1021", 1021, true},
        {"combined, stage text", Variant::Combined, L"工程量清单导招标", 1021, true},
        {"combined, 1024", Variant::Combined, L"1024", 1024, true},
        {"combined, 1030", Variant::Combined, L"1030", 1020, false},
        {"combined, other text", Variant::Combined, L"预算", 1020, false},
        {"combined, nothing remembered", Variant::Combined, nullptr, 1020, false},
    };
    Installation install;
    for (const RestoreRow& row : rows) {
        SCOPED_TRACE(row.name);
        ModuleHost host;
        if (row.remembered)
            host.config->Set(L"变电新建工程阶段", row.remembered);
        host.config->Set(L"线路新建工程阶段", L"投标报价"); // another profession's entry
        WizardUnderTest w(row.variant);
        corvid::WizardDialog dialog(w.wizard);
        dialog.show();
        EXPECT_EQ(CheckedRadio(*w.typePage), row.radio);
        EXPECT_EQ(ImportSetShown(*w.typePage), row.importShown);
        EXPECT_EQ(dialog.windowTitle(), L"新建工程——选择工程类型");
    }
}

TEST_F(SelectPrjTypePage, WithoutUserConfigurationNoRadioIsCheckedAndTheStageIsEmpty)
{
    Installation install;
    ModuleHost host(false);
    WizardUnderTest w;
    corvid::WizardDialog dialog(w.wizard);
    dialog.show();
    EXPECT_EQ(CheckedRadio(*w.typePage), 0);
    EXPECT_TRUE(dialog.pressNext());
    EXPECT_EQ(dialog.currentPage(), w.keyPage.get());
    EXPECT_TRUE(w.settings().hasKey(L"新建工程阶段"));
    EXPECT_EQ(w.settings().get(L"新建工程阶段"), L"");
}

TEST_F(SelectPrjTypePage, TheFiveChoicesAreOneAcrossBothGroups)
{
    Installation install;
    ModuleHost host;
    WizardUnderTest w;
    corvid::WizardDialog dialog(w.wizard);
    dialog.show();
    Click(*w.typePage, 1023);
    Click(*w.typePage, 1022);
    EXPECT_EQ(CheckedRadio(*w.typePage), 1022) << "a bid-side choice clears the tender-side one";
    ASSERT_TRUE(dialog.pressNext());
    EXPECT_EQ(w.settings().get(L"新建工程阶段"), L"投标报价");
    EXPECT_EQ(w.settings().getArray(L"工程类别"), (std::vector<std::wstring>{L"投标报价", L"扩建"}))
        << "the template of the same choice";
    ASSERT_TRUE(dialog.pressBack());
    Click(*w.typePage, 1023);
    EXPECT_EQ(CheckedRadio(*w.typePage), 1023);
    ASSERT_TRUE(dialog.pressNext());
    EXPECT_EQ(w.settings().get(L"新建工程阶段"), L"招标控制价");
    EXPECT_EQ(w.settings().getArray(L"工程类别"), (std::vector<std::wstring>{L"招标控制价", L"扩建"}));
}

TEST_F(SelectPrjTypePage, LeavingThePageLoadsTheTemplateItemLists)
{
    Installation install;
    ModuleHost host;
    WizardUnderTest w;
    w.settings().put(L"地区类型", std::vector<std::wstring>{L"旧"});
    corvid::WizardDialog dialog(w.wizard);
    dialog.show();
    Click(*w.typePage, 1020);
    ASSERT_TRUE(dialog.pressNext());
    EXPECT_EQ(w.settings().getArray(L"工程类别"), (std::vector<std::wstring>{L"工程量清单", L"扩建"}));
    EXPECT_EQ(w.settings().getArray(L"地区类型"), (std::vector<std::wstring>{L"", L""}))
        << "children without 值 give empty texts, replacing the old array";
    EXPECT_TRUE(w.settings().getArray(L"空").empty());
    EXPECT_TRUE(w.settings().getArray(L"x").empty()) << "only Item elements count";
    EXPECT_FALSE(w.settings().hasKey(L"工程类别")) << "arrays and texts are separate entries";
}

TEST_F(SelectPrjTypePage, BrowseGivesTheDialogItsContextAndRemembersTheFile)
{
    Installation install;
    SaveProject(install.root.file("bills/bill.xmd"), {});
    ModuleHost host;
    host.config->Set(L"导入工程量清单新建招标控制价文件路径", Host(install.root.file("bills")) + L"\\");
    WizardUnderTest w;
    corvid::WizardDialog dialog(w.wizard);
    dialog.show();
    Click(*w.typePage, 1024);
    EXPECT_TRUE(ImportSetShown(*w.typePage));

    corvid::UiDriver driver;
    std::wstring kind;
    driver.then([&](corvid::ModalWindow& window) {
        kind = window.kind();
        return window.chooseFile(install.root.file("bills/bill.xmd"));
    });
    Click(*w.typePage, 1026);
    EXPECT_TRUE(driver.allDone());
    EXPECT_FALSE(driver.timedOut());
    EXPECT_EQ(kind, L"filedialog");

    const auto request = host.files->LastRequest();
    EXPECT_EQ(request.title, L"导入工程量清单");
    ASSERT_EQ(request.filters.size(), 1u);
    EXPECT_EQ(request.filters[0].first, L"工程量清单(*.xmd)");
    EXPECT_EQ(request.filters[0].second, L"*.xmd");
    EXPECT_EQ(request.properties.at(L"专业类型"), L"变电");
    EXPECT_EQ(request.properties.at(L"工程类型"), L"工程量清单");
    EXPECT_EQ(request.properties.at(L"插件名称"), L"变电");
    EXPECT_EQ(request.initialLocation, Host(install.root.file("bills")) + L"\\");

    const std::wstring chosen = Host(install.root.file("bills/bill.xmd"));
    // The field shows the path as Linux writes it; the page keeps the host's.
    EXPECT_EQ(EditText(*w.typePage), tessel::text::FromUtf8(install.root.file("bills/bill.xmd")));
    EXPECT_EQ(w.typePage->GetChosenPath(), chosen);
    EXPECT_EQ(w.settings().get(L"导入工程量清单新建招标控制价文件路径"), chosen)
        << "the combined page remembers a bid-side import under the control-price key";
    EXPECT_FALSE(w.settings().hasKey(L"导入工程量清单新建投标报价文件路径"));
}

TEST_F(SelectPrjTypePage, BrowseFallsBackToTheUserProjectFolderAndIgnoresAMissingFile)
{
    Installation install;
    ModuleHost host;
    WizardUnderTest w(Variant::Bid);
    corvid::WizardDialog dialog(w.wizard);
    dialog.show();
    Click(*w.typePage, 1024);
    host.files->QueueAnswer(Host(install.root.file("no/such.xmd")));
    Click(*w.typePage, 1026);
    EXPECT_EQ(host.files->LastRequest().initialLocation, Host(install.user) + L"\\projects\\");
    EXPECT_EQ(EditText(*w.typePage), L"");
    EXPECT_EQ(w.typePage->GetChosenPath(), L"");
    EXPECT_FALSE(w.settings().hasKey(L"导入工程量清单新建投标报价文件路径"));
}

TEST_F(SelectPrjTypePage, SystemFileWithoutTheListGivesAnEmptyExtension)
{
    Installation install;
    qxtest::WriteFile(install.home + "/System.xmd", "<System/>");
    ModuleHost host;
    WizardUnderTest w;
    corvid::WizardDialog dialog(w.wizard);
    dialog.show();
    Click(*w.typePage, 1021);
    host.files->QueueAnswer(L"");
    Click(*w.typePage, 1026);
    const auto request = host.files->LastRequest();
    ASSERT_EQ(request.filters.size(), 1u);
    EXPECT_EQ(request.filters[0].first, L"工程量清单(*)");
    EXPECT_EQ(request.filters[0].second, L"*");
}

// The page with an import chosen through Browse.
struct ImportRun {
    Installation install;
    ModuleHost host;
    WizardUnderTest w;
    corvid::WizardDialog dialog{w.wizard};
    std::wstring path;

    explicit ImportRun(const ProjectFields& fields = {})
    {
        ProjectFields withItems = fields;
        withItems.items.emplace(L"项目类型", L"新建");
        withItems.items.emplace(L"电压等级", L"220kV");
        withItems.items.emplace(L"本期台数", L"2");
        SaveProject(install.root.file("bills/bill.xmd"), withItems);
        path = Host(install.root.file("bills/bill.xmd"));
        dialog.show();
        Click(*w.typePage, 1021);
        host.files->QueueAnswer(path);
        Click(*w.typePage, 1026);
    }
    // Next, answering the message box it may show; the message, "" when none.
    std::wstring Next()
    {
        corvid::UiDriver driver(5000);
        std::wstring text;
        driver.answerMessageBox(rcp::widgets::OK, nullptr, &text);
        dialog.pressNext();
        return text;
    }
};

TEST_F(SelectPrjTypePage, AnAcceptedImportCopiesTheProjectPropertiesThroughAWorkingCopy)
{
    ImportRun run;
    run.w.settings().put(L"冷却方式", L"旧值");
    for (int attempt = 0; attempt < 2; ++attempt) {
        EXPECT_EQ(run.Next(), L"");
        ASSERT_EQ(run.dialog.currentPage(), run.w.keyPage.get());
        EXPECT_TRUE(run.install.Files("temp").empty()) << "the working copy is gone before the page is left";
        EXPECT_TRUE(run.install.Files("ShareData").empty());
        EXPECT_EQ(run.w.settings().get(L"工程量清单文件"), run.path);
        EXPECT_EQ(run.w.settings().get(L"工程类别"), L"新建");
        EXPECT_EQ(run.w.settings().get(L"电压等级"), L"220kV");
        EXPECT_EQ(run.w.settings().get(L"本期台数"), L"2");
        EXPECT_TRUE(run.w.settings().hasKey(L"冷却方式"));
        EXPECT_EQ(run.w.settings().get(L"冷却方式"), L"") << "empty values are written too";
        EXPECT_EQ(run.w.settings().get(L"新建工程阶段"), L"工程量清单导招标");

        // Back keeps the radio, the path and the edit.
        ASSERT_TRUE(run.dialog.pressBack());
        EXPECT_EQ(CheckedRadio(*run.w.typePage), 1021);
        EXPECT_EQ(run.w.typePage->GetChosenPath(), run.path);
        EXPECT_EQ(EditText(*run.w.typePage), tessel::path::ToDisplay(run.path));
        EXPECT_TRUE(ImportSetShown(*run.w.typePage));
    }
}

// Back from an accepted import to a stage from the template: the settings are what they
// were before the import, so nothing of the abandoned file reaches the project or the
// remembered choices.
TEST_F(SelectPrjTypePage, ANonImportStageAfterAnAcceptedImportPutsTheSettingsBack)
{
    for (int radio : {1020, 1022, 1023}) {
        SCOPED_TRACE(radio);
        ImportRun run;
        const std::pair<const wchar_t*, const wchar_t*> before[] = {
            {L"工程类别", L"变电站工程"}, {L"电压等级", L"500kV"}, {L"冷却方式", L"自然冷却"}};
        for (const auto& [key, value] : before)
            run.w.settings().put(key, value);
        EXPECT_EQ(run.Next(), L"");
        ASSERT_EQ(run.dialog.currentPage(), run.w.keyPage.get());
        ASSERT_EQ(run.w.settings().get(L"本期台数"), L"2");
        ASSERT_TRUE(run.dialog.pressBack());
        // A second check of the same file keeps what was there before the first.
        EXPECT_EQ(run.Next(), L"");
        ASSERT_TRUE(run.dialog.pressBack());

        Click(*run.w.typePage, radio);
        for (const auto& [key, value] : before)
            EXPECT_EQ(run.w.settings().get(key), value) << tessel::path::ToPosix(key);
        for (const wchar_t* key : {L"工程量清单文件", L"本期台数", L"清单规范"})
            EXPECT_EQ(run.w.settings().get(key), L"") << tessel::path::ToPosix(key);
        ASSERT_TRUE(run.dialog.pressNext());
        EXPECT_NE(run.w.settings().get(L"新建工程阶段").find(L"工程量清单导"), 0u);
        EXPECT_EQ(run.w.settings().get(L"电压等级"), L"500kV");
    }
}

TEST_F(SelectPrjTypePage, ANewBillAfterAChosenFileClearsItAndAnImportThenNeedsOneAgain)
{
    ImportRun run;
    Click(*run.w.typePage, 1020);
    EXPECT_EQ(EditText(*run.w.typePage), L"");
    EXPECT_EQ(run.w.typePage->GetChosenPath(), L"");
    EXPECT_FALSE(ImportSetShown(*run.w.typePage));
    Click(*run.w.typePage, 1021);
    EXPECT_EQ(run.Next(), L"请选择要导入的工程量清单！");
    EXPECT_EQ(run.dialog.currentPage(), run.w.typePage.get());
}

TEST_F(SelectPrjTypePage, ARefusedImportShowsTheCheckersMessageAndStays)
{
    struct Row {
        const char* name;
        ProjectFields fields;
        std::wstring message;
    };
    ProjectFields line;
    line.profession = L"线路";
    ProjectFields tender;
    tender.projectType = L"招标控制价";
    const Row rows[] = {{"profession", line, L"您选择的工程为：线路专业，请重新选择变电专业工程！"},
                        {"kind", tender, L"不允许导入非工程量清单的工程，请重新导入正确的工程！"}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        ImportRun run(row.fields);
        EXPECT_EQ(run.Next(), row.message);
        EXPECT_EQ(run.dialog.currentPage(), run.w.typePage.get());
        EXPECT_TRUE(run.install.Files("ShareData").empty());
        EXPECT_FALSE(run.w.settings().hasKey(L"工程量清单文件"));
    }
}

// After the checker accepted the file, the page reads the properties from its own working
// copy in the temporary folder: a copy that cannot be made, or that does not open, keeps
// the wizard on the page with the page's own message.
TEST_F(SelectPrjTypePage, AWorkingCopyThatCannotBeMadeOrOpenedIsRefusedWithThePagesMessage)
{
    struct Row {
        const char* name;
        std::function<void(ImportRun&)> prepare;
        std::wstring message;
    };
    const Row rows[] = {
        {"the temporary folder is a file",
         [](ImportRun& run) {
             std::filesystem::remove_all(run.install.user + "/temp");
             qxtest::WriteFile(run.install.user + "/temp", "");
         },
         L"拷贝临时文件时发生错误。"},
        // The checker's copy lies in ShareData; the page's copy, once the model has opened
        // it, loses its content before it is read.
        {"the copy does not open as a project",
         [](ImportRun& run) {
             const std::string temp = run.install.user + "/temp";
             tessel::fault::SetSeam(tessel::fault::Seam::BeforeLock, [temp] {
                 for (const std::string& name : qxtest::FolderNames(temp))
                     if (name.size() > 5 && name.substr(name.size() - 5) == ".trpt")
                         qxtest::WriteFile(temp + "/" + name, "不是工程");
             });
         },
         L"打开工程量清单工程失败。"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        tessel::fault::ScopedFaults faults;
        ImportRun run;
        row.prepare(run);
        EXPECT_EQ(run.Next(), row.message);
        EXPECT_EQ(run.dialog.currentPage(), run.w.typePage.get());
        EXPECT_TRUE(run.install.Files("ShareData").empty());
        if (std::filesystem::is_directory(run.install.user + "/temp")) {
            EXPECT_TRUE(run.install.Files("temp").empty()) << "the working copy is gone";
        }
        EXPECT_EQ(run.w.settings().get(L"本期台数"), L"") << "nothing read";
    }
}

TEST_F(SelectPrjTypePage, AnImportFileThatVanishedOrIsInUseIsRefused)
{
    {
        ImportRun run;
        ::unlink(tessel::path::ToPosix(run.path).c_str());
        EXPECT_EQ(run.Next(), L"导入工程量清单文件不存在，请重新导入！");
        EXPECT_EQ(run.dialog.currentPage(), run.w.typePage.get());
    }
    {
        ImportRun run;
        CFileMonopolize other;
        ASSERT_TRUE(other.reset(run.path));
        EXPECT_EQ(run.Next(), L"您选择的文件正被占用，请先关闭任何可能占用该文件的程序后再导入！");
        EXPECT_EQ(run.dialog.currentPage(), run.w.typePage.get());
    }
}

} // namespace
