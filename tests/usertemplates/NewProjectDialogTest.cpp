#include "UserTemplateTestSupport.h"

#include "corvid/NewProjectDialog.h"
#include "corvid/PluginRegistry.h"
#include "qxservices/UserTemplates.h"
#include "tessel/HostPath.h"
#include "tessel/Utf8.h"

#include <cstdio>

namespace {

using namespace usertpl;

const std::wstring ShippedTemplate = L"某220kV变电站新建工程";

// The shipped installation with a new user: the module loaded from its manifest (the
// bill project entries), started, and the shipped user template seeded. Opening the
// dialog reloads the user templates through the registered loading service, as the
// host does.
class DialogHost {
public:
    qxtest::TempDir user;
    std::string projects = user.file("projects");
    corvid::BundleContext context;
    CQxBillNewZBTBProjectRCPPlugin plugin;
    int loads = 0;

    DialogHost() : m_oldHome(corvid::HostPaths::Home()), m_oldUser(corvid::HostPaths::User())
    {
        corvid::HostPaths::Configure(qxtest::SourceDir() + "/product", user.path());
        static const bool loaded = [] {
            std::wstring error;
            const bool ok = corvid::PluginRegistry::Load(qxtest::SourceDir() + "/module/plugin.xml", QX_MODULE_PATH, error);
            EXPECT_TRUE(ok) << tessel::text::ToUtf8(error);
            return ok;
        }();
        EXPECT_TRUE(loaded);
        std::wstring error;
        EXPECT_TRUE(qxservices::SeedUserTemplates(error)) << tessel::text::ToUtf8(error);
        ::mkdir(projects.c_str(), 0755);
        plugin.start(&context);
    }
    ~DialogHost()
    {
        plugin.stop(&context);
        RemoveUserEntries();
        corvid::HostPaths::Configure(m_oldHome, m_oldUser);
    }
    DialogHost(const DialogHost&) = delete;
    DialogHost& operator=(const DialogHost&) = delete;

    std::string Folder() const { return user.path() + "/Template/用户模板/工程模板"; }

    corvid::NewProjectDialog::Options Options()
    {
        corvid::NewProjectDialog::Options options;
        options.reload = [this] {
            ++loads;
            auto service = tessel::dynamic_share_cast<Bill_Rcp::Service_Rcp::ILoadNewWizardService>(
                context.getService(L"QD_导入新建向导服务"));
            ASSERT_NE(service, nullptr);
            service->LoadNewWizards();
        };
        options.posixFolder = projects;
        return options;
    }

private:
    std::string m_oldHome;
    std::string m_oldUser;
};

class NewProjectDialogTest : public qxtest::GuiTest {};

std::vector<std::wstring> TitlesUnder(const corvid::NewProjectDialog& dialog, const std::wstring& heading)
{
    std::vector<std::wstring> titles;
    for (const auto& entry : dialog.entries())
        if (entry.heading == heading)
            titles.push_back(entry.title);
    return titles;
}

const corvid::NewProjectDialog::Entry* FindEntry(const std::vector<corvid::NewProjectDialog::Entry>& entries,
                                                 const std::wstring& title)
{
    for (const auto& entry : entries)
        if (entry.title == title)
            return &entry;
    return nullptr;
}

TEST_F(NewProjectDialogTest, ListsTheBillEntriesAndTheUserTemplatesUnderTheirHeadingsReloadingOnEachOpen)
{
    DialogHost host;
    corvid::NewProjectDialog dialog(host.Options());
    dialog.open();
    EXPECT_EQ(host.loads, 1);
    // Grouped by profession, the user's templates after the products; nothing used yet.
    EXPECT_EQ(dialog.headings(), (std::vector<std::wstring>{L"变电", L"线路", L"发电", L"用户工程模板"}));

    auto entries = dialog.entries();
    const auto* substation = FindEntry(entries, L"新建变电清单计价工程");
    ASSERT_NE(substation, nullptr);
    EXPECT_EQ(substation->heading, L"变电");
    EXPECT_EQ(TitlesUnder(dialog, L"线路"),
              (std::vector<std::wstring>{L"新建线路清单计价工程", L"新建线路招标工程", L"新建线路投标工程",
                                         L"新建高海拔线路清单计价工程"}));
    EXPECT_EQ(substation->subtitle, L"工程量清单、招标控制价、投标报价");
    EXPECT_EQ(dialog.selected(), L"qd.newwizard.tb") << "the default entry is chosen";
    EXPECT_EQ(TitlesUnder(dialog, L"用户工程模板"), std::vector<std::wstring>{ShippedTemplate});
    const auto* shipped = FindEntry(entries, ShippedTemplate);
    ASSERT_NE(shipped, nullptr);
    EXPECT_EQ(shipped->subtitle, L"新建 变电站工程 招标控制价（2014版） 220kV Ⅰ类地区");
    EXPECT_EQ(dialog.name(), L"新建工程");

    // A template saved while the host runs is offered at the next opening; a removed
    // one is gone. The entry chosen before stays chosen.
    dialog.pressCancel();
    ASSERT_TRUE(dialog.select(L"qd.newwizard.xl"));
    const std::string shippedBytes = qxtest::ReadFile(host.Folder() + "/某220kV变电站新建工程.xmd");
    qxtest::WriteFile(host.Folder() + "/城东110kV变电站.xmd", shippedBytes);
    dialog.open();
    EXPECT_EQ(host.loads, 2);
    EXPECT_EQ(TitlesUnder(dialog, L"用户工程模板"), (std::vector<std::wstring>{L"城东110kV变电站", ShippedTemplate}));
    EXPECT_EQ(dialog.selected(), L"qd.newwizard.xl");
    dialog.pressCancel();

    ASSERT_EQ(std::remove((host.Folder() + "/某220kV变电站新建工程.xmd").c_str()), 0);
    dialog.open();
    EXPECT_EQ(TitlesUnder(dialog, L"用户工程模板"), std::vector<std::wstring>{L"城东110kV变电站"});
    ASSERT_NE(FindEntry(dialog.entries(), L"新建变电清单计价工程"), nullptr) << "other categories stay";
    dialog.pressCancel();
    EXPECT_FALSE(dialog.isOpen());
}

TEST_F(NewProjectDialogTest, TheProposedNameIsTheFirstFreeOneInTheFolder)
{
    qxtest::TempDir dir;
    EXPECT_EQ(corvid::FirstFreeProjectName(dir.path(), L"xmd"), L"新建工程");
    qxtest::WriteFile(dir.file("新建工程.xmd"), "x");
    qxtest::WriteFile(dir.file("新建工程（2）.xmd"), "x");
    EXPECT_EQ(corvid::FirstFreeProjectName(dir.path(), L"xmd"), L"新建工程（3）");
    EXPECT_EQ(corvid::FirstFreeProjectName(dir.path(), L".xmd"), L"新建工程（3）");
    EXPECT_EQ(corvid::FirstFreeProjectName(dir.path(), L"abc"), L"新建工程") << "another extension is free";
}

TEST_F(NewProjectDialogTest, OkStartsTheChosenEntrysWizardWithTheNameAndFolderInItsSettings)
{
    DialogHost host;
    corvid::NewProjectDialog dialog(host.Options());
    dialog.open();
    ASSERT_TRUE(dialog.select(L"qd.newwizard.tb"));
    dialog.setName(L"某220kV变电站");

    // The bill wizard opens in its container; the user cancels it and is back in the
    // dialog, which stays open.
    std::wstring wizardSeen;
    corvid::UiDriver driver(8000);
    driver.then([&](corvid::ModalWindow& window) {
        if (window.kind() != L"wizard")
            return false;
        wizardSeen = window.title();
        return window.press(L"wizard.cancel");
    });
    EXPECT_FALSE(dialog.pressOk());
    EXPECT_FALSE(driver.timedOut());
    EXPECT_TRUE(driver.allDone());
    ASSERT_NE(dialog.lastWizard(), nullptr);
    auto settings = dialog.lastWizard()->getDialogSettings();
    EXPECT_EQ(settings->get(L"ProName"), L"某220kV变电站");
    EXPECT_EQ(settings->get(L"RealProPath"), tessel::path::FromPosix(host.projects) + L"\\");
    EXPECT_EQ(settings->get(L"是否为网络工程"), L"否");
    EXPECT_EQ(settings->get(L"插件名称"), L"变电") << "the entry's own settings are there too";
    EXPECT_TRUE(dialog.isOpen());
    EXPECT_TRUE(dialog.createdPath().empty());
    dialog.pressCancel();
}

TEST_F(NewProjectDialogTest, OkSaysWhatItDoesAndFinishesAUserTemplateWithoutAWizardWindow)
{
    DialogHost host;
    corvid::NewProjectDialog dialog(host.Options());
    dialog.open();
    EXPECT_EQ(dialog.okText(), L"下一步(&N) >") << "the bill entries have pages";
    const auto entries = dialog.entries();
    const auto* shipped = FindEntry(entries, ShippedTemplate);
    ASSERT_NE(shipped, nullptr);
    ASSERT_TRUE(dialog.select(shipped->id));
    EXPECT_EQ(dialog.okText(), L"完成(&F)");
    dialog.setName(L"城东站");

    // Any window that opened would wait for the driver; none does.
    corvid::UiDriver driver(3000);
    driver.then([](corvid::ModalWindow& window) { return window.close(); });
    EXPECT_TRUE(dialog.pressOk());
    EXPECT_FALSE(driver.allDone()) << "no wizard window and no message";
    EXPECT_FALSE(dialog.isOpen()) << "the dialog ends with the created project";
    EXPECT_EQ(dialog.createdPath(), host.projects + "/城东站.xmd");
    auto info = ReadInfo(host.projects + "/城东站.xmd");
    EXPECT_EQ(info[L"工程名称"], L"城东站");
    EXPECT_EQ(info[L"工程类型"], L"招标控制价");
}

TEST_F(NewProjectDialogTest, RefusesWhatCannotBeAProjectPathWithAMessageAndStartsNoWizard)
{
    DialogHost host;
    const std::string file = host.user.file("一个文件");
    qxtest::WriteFile(file, "x");
    struct Row {
        std::wstring name;
        std::string folder;
        std::wstring message;
        int answer = rcp::widgets::OK;
    };
    const Row rows[] = {
        {L"", host.projects, L"请输入工程名称。"},
        {L"   ", host.projects, L"请输入工程名称。"},
        {L"甲/乙", host.projects, L"工程名称不能含有路径分隔符（/ 或 \\）：甲/乙"},
        {L"甲\\乙", host.projects, L"工程名称不能含有路径分隔符（/ 或 \\）：甲\\乙"},
        {L"..", host.projects, L"工程名称不能是 . 或 ..。"},
        // The host's one set of rules for names (corvid/ProjectNames.h).
        {L"甲:乙", host.projects,
         L"工程名称不能含有“:”（Windows 的文件名不允许 \\ / : * ? \" < > |，而工程文件常要交给 Windows 用户）：甲:乙"},
        {L"站", "", L"请选择工程所在的文件夹。"},
        // A missing folder is offered to be made; No leaves it missing.
        {L"站", host.user.file("没有"),
         L"工程所在的文件夹不存在：" + tessel::text::FromUtf8(host.user.file("没有")) + L"\n要创建它吗？", rcp::widgets::NO},
        {L"站", file, L"工程所在的位置不是文件夹：" + tessel::text::FromUtf8(file) + L"（这是普通文件）"},
    };
    corvid::NewProjectDialog dialog(host.Options());
    dialog.open();
    for (const Row& row : rows) {
        dialog.setName(row.name);
        dialog.setFolder(row.folder);
        std::wstring title, text;
        corvid::UiDriver driver(4000);
        driver.answerMessageBox(row.answer, &title, &text);
        EXPECT_FALSE(dialog.pressOk());
        EXPECT_TRUE(driver.allDone()) << tessel::text::ToUtf8(row.name);
        EXPECT_EQ(title, L"新建工程");
        EXPECT_EQ(text, row.message);
        EXPECT_EQ(dialog.lastWizard(), nullptr);
        EXPECT_TRUE(dialog.isOpen());
    }
    EXPECT_TRUE(qxtest::FolderNames(host.projects).empty());
    EXPECT_FALSE(qxtest::Exists(host.user.file("没有")));
    dialog.pressCancel();
}

TEST_F(NewProjectDialogTest, AnExistingProjectFileIsReplacedOnlyWhenTheUserSaysSo)
{
    DialogHost host;
    const std::string existing = host.projects + "/旧站.xmd";
    qxtest::WriteFile(existing, "the user's project");
    corvid::NewProjectDialog dialog(host.Options());
    dialog.open();
    const auto entries = dialog.entries();
    const auto* shipped = FindEntry(entries, ShippedTemplate);
    ASSERT_NE(shipped, nullptr);
    ASSERT_TRUE(dialog.select(shipped->id));
    dialog.setName(L"旧站");

    std::wstring text;
    {
        corvid::UiDriver driver(4000);
        driver.answerMessageBox(rcp::widgets::NO, nullptr, &text);
        EXPECT_FALSE(dialog.pressOk());
        EXPECT_TRUE(driver.allDone());
    }
    EXPECT_EQ(text, L"工程文件已存在：" + tessel::text::FromUtf8(existing) + L"\n要替换它吗？");
    EXPECT_EQ(dialog.lastWizard(), nullptr);
    EXPECT_EQ(qxtest::ReadFile(existing), "the user's project");

    corvid::UiDriver driver(8000);
    driver.answerMessageBox(rcp::widgets::YES);
    EXPECT_TRUE(dialog.pressOk());
    EXPECT_TRUE(driver.allDone());
    EXPECT_EQ(ReadInfo(existing)[L"工程名称"], L"旧站");
}

// The search field shows only the entries it finds, by text or pinyin, the first of them
// chosen (Enter takes it); nothing found is said, and OK has nothing to start.
TEST_F(NewProjectDialogTest, TheSearchShowsWhatItFindsAndChoosesTheFirst)
{
    DialogHost host;
    corvid::NewProjectDialog dialog(host.Options());
    dialog.open();
    dialog.setFilter(L"xl tb");
    EXPECT_EQ(dialog.headings(), std::vector<std::wstring>{L"线路"});
    std::vector<std::wstring> titles;
    for (const auto& entry : dialog.entries())
        titles.push_back(entry.title);
    EXPECT_EQ(titles, (std::vector<std::wstring>{L"新建线路清单计价工程", L"新建线路投标工程", L"新建高海拔线路清单计价工程"}));
    EXPECT_EQ(dialog.selected(), L"qd.newwizard.xl");

    dialog.setFilter(L"ysmb");
    EXPECT_TRUE(dialog.entries().empty());
    EXPECT_EQ(dialog.selected(), L"");
    EXPECT_NE(dialog.description().find(L"没有与“ysmb”相符的条目。"), std::wstring::npos) << tessel::text::ToUtf8(dialog.description());
    EXPECT_FALSE(dialog.pressOk());

    dialog.setFilter(L"");
    EXPECT_EQ(dialog.headings().size(), 4u);
    EXPECT_FALSE(dialog.selected().empty());
    EXPECT_NE(dialog.description().find(L"产品："), std::wstring::npos) << "the pane says what the entry makes";
    dialog.pressCancel();
}

// The entries used last come first, under 最近使用, at most five, the gone ones left out;
// while searching they are under their groups only.
TEST_F(NewProjectDialogTest, TheEntriesUsedLastComeFirst)
{
    EXPECT_EQ(corvid::WithRecentEntry({L"a", L"b", L"c", L"d", L"e"}, L"c"),
              (std::vector<std::wstring>{L"c", L"a", L"b", L"d", L"e"}));
    EXPECT_EQ(corvid::WithRecentEntry({L"a", L"b", L"c", L"d", L"e"}, L"f"),
              (std::vector<std::wstring>{L"f", L"a", L"b", L"c", L"d"}));

    DialogHost host;
    auto options = host.Options();
    // The user template as the configuration keeps it: its native path.
    options.recent = {L"qd.newwizard.fd", L"不再有的条目",
                      tessel::path::FromPosix(host.Folder() + "/某220kV变电站新建工程.xmd"), L"qd.newwizard.xl"};
    options.entry = L"qd.newwizard.fd";
    corvid::NewProjectDialog dialog(options);
    dialog.open();
    ASSERT_FALSE(dialog.headings().empty());
    EXPECT_EQ(dialog.headings().front(), L"最近使用");
    EXPECT_EQ(TitlesUnder(dialog, L"最近使用"),
              (std::vector<std::wstring>{L"新建发电清单计价工程", ShippedTemplate, L"新建线路清单计价工程"}));
    EXPECT_EQ(dialog.entries().front().heading, L"最近使用") << "the remembered entry is chosen where it comes first";
    EXPECT_EQ(dialog.selected(), L"qd.newwizard.fd");
    dialog.setFilter(L"fd");
    EXPECT_EQ(dialog.headings(), std::vector<std::wstring>{L"发电"});
    dialog.pressCancel();
}

// A user template whose file name the module cannot list (a '\\', bytes that are not
// UTF-8) is named in a message when the dialog opens, so the user knows why it is missing.
TEST_F(NewProjectDialogTest, UserTemplatesThatCannotBeListedAreNamedWhenTheDialogOpens)
{
    DialogHost host;
    const std::string folder = corvid::HostPaths::UserTemplateFolder() + "/工程模板";
    const std::string shipped = qxtest::ReadFile(folder + "/某220kV变电站新建工程.xmd");
    qxtest::WriteFile(folder + "/甲\\乙.xmd", shipped);
    qxtest::WriteFile(folder + "/丙\xFF.xmd", shipped);
    corvid::NewProjectDialog dialog(host.Options());
    std::wstring title, text;
    corvid::UiDriver driver(4000);
    driver.answerMessageBox(rcp::widgets::OK, &title, &text);
    dialog.open();
    EXPECT_TRUE(driver.allDone());
    EXPECT_EQ(title, L"用户工程模板");
    EXPECT_NE(text.find(tessel::text::FromUtf8(folder + "/甲\\乙.xmd")), std::wstring::npos) << tessel::text::ToUtf8(text);
    EXPECT_NE(text.find(L"丙\uFFFD.xmd"), std::wstring::npos) << tessel::text::ToUtf8(text);
    EXPECT_TRUE(dialog.isOpen());
    dialog.pressCancel();
}

} // namespace
