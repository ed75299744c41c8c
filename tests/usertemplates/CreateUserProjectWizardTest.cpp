#include "UserTemplateTestSupport.h"

#include "corvid/NewWizards.h"
#include "corvid/WizardDialog.h"
#include "tessel/Utf8.h"
#include "usertemplates/CCreateUserProjectWizard.h"
#include "vemo/common/FileMonopolize.h"

#include <stdexcept>

namespace {

using namespace usertpl;

class CreateUserProjectWizardTest : public qxtest::GuiTest {};

// The wizard with a fixed today: 7 March 2024.
class FixedDateWizard : public CCreateUserProjectWizard {
public:
    using CCreateUserProjectWizard::CCreateUserProjectWizard;

protected:
    Date Today() const override { return Date{2024, 3, 7}; }
};

// A wizard of the template as its entry makes one, with the host's values put.
std::shared_ptr<FixedDateWizard> WizardFor(const TemplateHost& host, const std::string& templateName,
                                           const std::wstring& extension, const std::wstring& name,
                                           const std::wstring& hostFolder)
{
    const std::map<std::wstring, std::wstring> properties = {
        {L"TemplatePath", host.HostFolder()},
        {L"templatename", tessel::path::FromPosix(templateName)},
        {L"extension", extension}};
    auto wizard = std::make_shared<FixedDateWizard>(&properties);
    corvid::PutNewProjectValues(*wizard->getDialogSettings(), {name, hostFolder, false});
    return wizard;
}

TEST_F(CreateUserProjectWizardTest, TheHostsContainerFinishesAnEntrysWizardIntoAStampedCopy)
{
    TemplateHost host;
    host.SaveTemplate("某220kV变电站.xmd", Substation());
    const std::string templateBytes = qxtest::ReadFile(host.Template("某220kV变电站.xmd"));
    host.Load();

    std::wstring error;
    auto wizard = corvid::CreateNewWizard(host.HostFolder() + L"某220kV变电站.xmd", error);
    ASSERT_NE(wizard, nullptr) << error.size();
    ASSERT_NE(dynamic_cast<CCreateUserProjectWizard*>(wizard.get()), nullptr);
    EXPECT_EQ(wizard->getDialogSettings()->get(L"extension"), L"xmd");
    const std::string folder = host.root.file("工程");
    corvid::PutNewProjectValues(*wizard->getDialogSettings(), {L"新站", tessel::path::FromPosix(folder), false});

    corvid::WizardDialog dialog(wizard);
    ASSERT_TRUE(dialog.create()) << "a wizard without pages still gets its container";
    EXPECT_TRUE(dialog.buttonState(corvid::WizardButton::Finish).enabled);
    EXPECT_FALSE(dialog.buttonState(corvid::WizardButton::Next).visible);
    EXPECT_TRUE(dialog.pressFinish());
    EXPECT_TRUE(dialog.isFinished());

    auto info = ReadInfo(folder + "/新站.xmd");
    EXPECT_EQ(info[L"工程名称"], L"新站");
    EXPECT_EQ(info[L"电压等级"], L"220kV") << "the template's content is kept";
    EXPECT_FALSE(info[L"创建日期"].empty());
    EXPECT_EQ(qxtest::ReadFile(host.Template("某220kV变电站.xmd")), templateBytes);
    EXPECT_TRUE(host.TempFiles().empty());
}

TEST_F(CreateUserProjectWizardTest, TheTargetIsFolderNameAndExtensionAndIsStampedWithTodaysDate)
{
    TemplateHost host;
    host.SaveTemplate("模板.xmd", Substation());
    const std::string folder = host.root.file("out");
    struct Row {
        std::wstring extension;
        std::string file;
    };
    for (const Row& row : {Row{L"abc", "A.abc"}, Row{L"", "A."}}) {
        auto wizard = WizardFor(host, "模板.xmd", row.extension, L"A", tessel::path::FromPosix(folder));
        ASSERT_TRUE(wizard->finishWizard()) << row.file;
        auto info = ReadInfo(folder + "/" + row.file);
        EXPECT_EQ(info[L"工程名称"], L"A") << row.file;
        EXPECT_EQ(info[L"创建日期"], L"2024-3-7") << row.file;
        EXPECT_EQ(wizard->getDialogSettings()->get(L"工程文件路径"), tessel::path::FromPosix(folder + "/" + row.file));
    }
    EXPECT_EQ(qxtest::FolderNames(folder), (std::vector<std::string>{"A.", "A.abc"}));
    EXPECT_TRUE(host.TempFiles().empty());
}

TEST_F(CreateUserProjectWizardTest, AFailedCreationLeavesTheTargetAsItWasAndTellsWhy)
{
    const std::wstring copyFailed = L"新建时拷贝用户工程模板发生错误。";
    struct Row {
        const char* name;
        // Prepares the case; answers the target's name in the folder.
        std::function<std::string(TemplateHost&, const std::string& folder)> prepare;
        std::function<std::wstring(const TemplateHost&)> message;
    };
    const std::vector<Row> rows = {
        {"the template was deleted after the scan",
         [](TemplateHost& host, const std::string&) {
             ::unlink(host.Template("模板.xmd").c_str());
             return std::string("A.xmd");
         },
         [](const TemplateHost& host) {
             // The user's own file, as Linux writes it.
             return L"模板工程文件：" + tessel::text::FromUtf8(host.Template("模板.xmd")) + L" 不存在，请重新选择。";
         }},
        {"the copy does not open as a project",
         [](TemplateHost& host, const std::string&) {
             qxtest::WriteFile(host.Template("模板.xmd"), "<不是工程/>");
             return std::string("A.xmd");
         },
         [](const TemplateHost&) { return std::wstring(L"\n警告：新建工程：A 失败。"); }},
        {"an existing project at the target and a copy that does not open",
         [](TemplateHost& host, const std::string& folder) {
             qxtest::WriteFile(host.Template("模板.xmd"), "<不是工程/>");
             host.SaveTemplate("旧.xmd", Substation());
             qxtest::WriteFile(folder + "/A.xmd", qxtest::ReadFile(host.Template("旧.xmd")));
             return std::string("A.xmd");
         },
         [](const TemplateHost&) { return std::wstring(L"\n警告：新建工程：A 失败。"); }},
        {"the target cannot be written (a folder of that name)",
         [](TemplateHost&, const std::string& folder) {
             ::mkdir(folder.c_str(), 0755);
             ::mkdir((folder + "/A.xmd").c_str(), 0755);
             return std::string("A.xmd");
         },
         [copyFailed](const TemplateHost&) { return copyFailed + L"（目标是文件夹）"; }},
    };
    for (const Row& row : rows) {
        TemplateHost host;
        host.SaveTemplate("模板.xmd", Substation());
        const std::string folder = host.root.file("out");
        const std::string target = folder + "/" + row.prepare(host, folder);
        const bool existed = qxtest::Exists(target);
        const std::string before = existed ? qxtest::ReadFile(target) : std::string();

        auto wizard = WizardFor(host, "模板.xmd", L"xmd", L"A", tessel::path::FromPosix(folder));
        Boxes boxes(1);
        EXPECT_FALSE(wizard->finishWizard()) << row.name;
        EXPECT_EQ(boxes.seen(), std::vector<std::wstring>{Box(L"新建工程", row.message(host))}) << row.name;
        EXPECT_FALSE(boxes.timedOut()) << row.name;
        EXPECT_EQ(qxtest::Exists(target), existed) << row.name;
        if (existed && !before.empty()) {
            EXPECT_EQ(qxtest::ReadFile(target), before) << row.name << ": the old project stays whole";
        }
        EXPECT_TRUE(host.TempFiles().empty()) << row.name;
    }
}

// A stamp that throws (here: the date) is a failed creation that tells the user, as a
// copy that does not open does; nothing reaches the target.
TEST_F(CreateUserProjectWizardTest, AStampThatThrowsShowsTheFailureAndLeavesNoTarget)
{
    class ThrowingDateWizard : public CCreateUserProjectWizard {
    public:
        using CCreateUserProjectWizard::CCreateUserProjectWizard;

    protected:
        Date Today() const override { throw std::runtime_error("no clock"); }
    };
    TemplateHost host;
    host.SaveTemplate("模板.xmd", Substation());
    const std::string folder = host.root.file("out");
    const std::map<std::wstring, std::wstring> properties = {
        {L"TemplatePath", host.HostFolder()}, {L"templatename", L"模板.xmd"}, {L"extension", L"xmd"}};
    ThrowingDateWizard wizard(&properties);
    corvid::PutNewProjectValues(*wizard.getDialogSettings(), {L"A", tessel::path::FromPosix(folder), false});
    Boxes boxes(1);
    EXPECT_FALSE(wizard.finishWizard());
    EXPECT_EQ(boxes.seen(), std::vector<std::wstring>{Box(L"新建工程", L"\n警告：新建工程：A 失败。")});
    EXPECT_FALSE(qxtest::Exists(folder + "/A.xmd"));
    EXPECT_TRUE(host.TempFiles().empty());
}

TEST_F(CreateUserProjectWizardTest, TheTemplateItselfIsNeverTheTarget)
{
    TemplateHost host;
    host.SaveTemplate("模板.xmd", Substation());
    const std::string bytes = qxtest::ReadFile(host.Template("模板.xmd"));
    struct Row {
        const char* name;
        std::wstring folder; // the module's view of the folder, or the folder on disk
        std::wstring message;
    };
    const std::vector<Row> rows = {
        {"named as the entry names it", host.HostFolder(),
         L"新建工程文件不能是用户工程模板本身：" + tessel::text::FromUtf8(host.Template("模板.xmd")) + L"，请选择其他名称或目录。"},
        {"named by the folder it is kept in", tessel::path::FromPosix(host.Folder()),
         L"新建时拷贝用户工程模板发生错误。（目标文件正被另一程序使用）"},
    };
    for (const Row& row : rows) {
        auto wizard = WizardFor(host, "模板.xmd", L"xmd", L"模板", row.folder);
        Boxes boxes(1);
        EXPECT_FALSE(wizard->finishWizard()) << row.name;
        EXPECT_EQ(boxes.seen(), std::vector<std::wstring>{Box(L"新建工程", row.message)}) << row.name;
        EXPECT_EQ(qxtest::ReadFile(host.Template("模板.xmd")), bytes) << row.name;
        EXPECT_TRUE(host.TempFiles().empty()) << row.name;
    }
}

TEST_F(CreateUserProjectWizardTest, AnOpenProjectAtTheTargetIsRefusedAndKept)
{
    TemplateHost host;
    host.SaveTemplate("模板.xmd", Substation());
    const std::string folder = host.root.file("out");
    host.SaveTemplate("旧.xmd", {{L"工程名称", L"旧工程"}, {L"专业类型", L"变电"}});
    ::mkdir(folder.c_str(), 0755);
    qxtest::WriteFile(folder + "/A.xmd", qxtest::ReadFile(host.Template("旧.xmd")));
    const std::string before = qxtest::ReadFile(folder + "/A.xmd");
    VemoProjectLib::IBillProject* open = VemoProjectLib::BILLAPI_NewBillProject();
    ASSERT_TRUE(open->LoadProject(tessel::path::FromPosix(folder + "/A.xmd"), L"", 1));

    auto wizard = WizardFor(host, "模板.xmd", L"xmd", L"A", tessel::path::FromPosix(folder));
    Boxes boxes(1);
    EXPECT_FALSE(wizard->finishWizard());
    EXPECT_EQ(boxes.seen(),
              std::vector<std::wstring>{Box(L"新建工程", L"新建时拷贝用户工程模板发生错误。（目标文件正被另一程序使用）")});
    open->Release();
    EXPECT_EQ(qxtest::ReadFile(folder + "/A.xmd"), before);
    EXPECT_TRUE(host.TempFiles().empty());
}

} // namespace
