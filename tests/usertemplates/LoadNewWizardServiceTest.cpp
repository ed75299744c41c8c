#include "UserTemplateTestSupport.h"

#include "usertemplates/CLoadNewWizardService.h"

namespace {

using namespace usertpl;

class LoadNewWizardServiceTest : public qxtest::GuiTest {};

std::map<std::wstring, std::wstring> With(std::map<std::wstring, std::wstring> items,
                                          const std::map<std::wstring, std::wstring>& changes)
{
    for (const auto& [key, value] : changes)
        items[key] = value;
    return items;
}

TEST_F(LoadNewWizardServiceTest, EachTemplateBecomesAnEntryWithItsTitleAndSummary)
{
    TemplateHost host;
    struct Row {
        std::string file;
        std::map<std::wstring, std::wstring> items;
        std::wstring title;
        std::wstring subtitle;
    };
    const std::vector<Row> rows = {
        {"某220kV变电站.xmd", Substation(), L"某220kV变电站", L"新建 变电站工程 招标控制价（2017版） 220kV 一般地区"},
        // The extension text twice in the name: the title ends before the first one.
        {"扩建.xmd间隔.xmd", With(Substation(), {{L"工程性质", L"扩建"}}), L"扩建",
         L"扩建 变电站工程 招标控制价（2017版） 220kV 一般地区"},
        // A coal-fired plant has no voltage: two blanks in a row.
        {"电厂.xmd", With(Substation(), {{L"专业类型", L"发电"}, {L"项目类型", L"燃煤发电工程"}, {L"工程类型", L"投标报价"}}),
         L"电厂", L"新建 燃煤发电工程 投标报价（2017版）  一般地区"},
        // Nuclear: the phase name alone.
        {"核电站.xmd", With(Substation(), {{L"专业类型", L"核电"}}), L"核电站", L"招标控制价（2017版）"},
    };
    for (const Row& row : rows)
        host.SaveTemplate(row.file, row.items);

    Boxes boxes(0);
    host.Load();
    EXPECT_FALSE(boxes.timedOut());

    ASSERT_EQ(UserEntries().size(), rows.size());
    for (const Row& row : rows) {
        const std::wstring name = tessel::path::FromPosix(row.file);
        auto entry = Registry().findWizard(host.HostFolder() + name);
        ASSERT_NE(entry, nullptr) << row.file;
        EXPECT_EQ(entry->getTitle(), row.title) << row.file;
        EXPECT_EQ(entry->getSubtitle(), row.subtitle) << row.file;
        EXPECT_EQ(entry->getExtension(), L"xmd") << row.file;
        EXPECT_EQ(entry->getCategory(), UserProject);
        EXPECT_EQ(entry->getIcon(), L"toolicon16\\wizard.png");
        const auto& properties = *entry->GetProperties();
        EXPECT_EQ(properties.at(L"TemplatePath"), host.HostFolder());
        EXPECT_EQ(properties.at(L"templatename"), name);
        EXPECT_EQ(properties.at(L"startPageName"), row.title);
        EXPECT_EQ(properties.at(L"newfilepath"), L"");
        EXPECT_EQ(properties.at(L"newfilename"), L"");
    }
    EXPECT_EQ(host.listener->Events(), (std::vector<std::pair<std::wstring, int>>{{L"加载向导前", 0}}));
    EXPECT_TRUE(host.TempFiles().empty()) << "every working copy is deleted";
    EXPECT_EQ(qxtest::FolderNames(host.Folder()).size(), rows.size()) << "nothing is written into the template folder";
}

TEST_F(LoadNewWizardServiceTest, LoadingAgainReplacesTheUserEntriesOnly)
{
    TemplateHost host;
    auto standard = std::make_shared<rcp::extensionpoint::CustomWizardDescriptor>();
    standard->SetProperty(L"wizardid", L"qxtest.standard");
    standard->SetProperty(L"category", L"corvid.category.BillProject");
    Registry().AddWizardDescriptor(standard);
    host.SaveTemplate("甲.xmd", Substation());
    host.SaveTemplate("乙.xmd", Substation());

    host.Load();
    host.Load();
    EXPECT_EQ(UserEntries().size(), 2u) << "one entry per template after each load";

    ASSERT_TRUE(qxtest::Exists(host.Template("乙.xmd")));
    ::unlink(host.Template("乙.xmd").c_str());
    host.SaveTemplate("丙.xmd", Substation());
    host.Load();
    std::vector<std::wstring> titles;
    for (const auto& entry : UserEntries())
        titles.push_back(entry->getTitle());
    std::sort(titles.begin(), titles.end());
    EXPECT_EQ(titles, (std::vector<std::wstring>{L"丙", L"甲"}));
    EXPECT_EQ(Registry().findWizard(L"qxtest.standard"), standard) << "other categories are never removed";
    EXPECT_EQ(host.listener->Events().size(), 3u);
    Registry().RemoveWizardDescriptor(standard);
}

TEST_F(LoadNewWizardServiceTest, ATemplateThatDoesNotOpenGivesTwoBoxesAndTheScanGoesOn)
{
    TemplateHost host;
    qxtest::WriteFile(host.Template("坏.xmd"), "这不是工程文件");
    host.SaveTemplate("好.xmd", Substation());

    Boxes boxes(2);
    host.Load();
    EXPECT_EQ(boxes.seen(), (std::vector<std::wstring>{Box(L"新建工程", L"打开工程工程失败！"),
                                                        Box(L"用户工程模板", L"获取用户模板基本属性失败")}));
    EXPECT_FALSE(boxes.timedOut());
    ASSERT_EQ(UserEntries().size(), 1u);
    EXPECT_EQ(UserEntries()[0]->getTitle(), L"好");
    EXPECT_TRUE(host.TempFiles().empty());
    EXPECT_EQ(qxtest::FolderNames(host.Folder()), (std::vector<std::string>{"坏.xmd", "好.xmd"})) << "no copy without extension";
}

TEST_F(LoadNewWizardServiceTest, AMissingOrEmptyFolderGivesNoEntryAndNoMessage)
{
    for (bool makeFolder : {false, true}) {
        TemplateHost host;
        if (makeFolder)
            tessel::commkit::CFileToolkit::CreateDirectory(tessel::path::FromPosix(host.Folder()));
        Boxes boxes(0);
        host.Load();
        EXPECT_FALSE(boxes.timedOut()) << makeFolder;
        EXPECT_TRUE(UserEntries().empty()) << makeFolder;
        EXPECT_EQ(host.listener->Events().size(), 1u);
    }
}

TEST_F(LoadNewWizardServiceTest, TheUsersFilesBesideTheTemplatesSurviveAScan)
{
    // With an extension, the old working copy was "<name>" beside "<name>.xmd"; without
    // one, the template itself, deleted afterwards.
    for (const std::string& systemXmd : {std::string(SystemXmd), std::string("<System/>")}) {
        TemplateHost host(systemXmd);
        host.SaveTemplate("站.xmd", Substation());
        host.SaveTemplate("无扩展名", Substation());
        qxtest::WriteFile(host.Template("站"), "用户自己的文件");
        const std::string templateBytes = qxtest::ReadFile(host.Template("站.xmd"));
        const bool everyFile = systemXmd == "<System/>";

        Boxes boxes(everyFile ? 2 : 0); // "站" is no project
        host.Load();
        EXPECT_FALSE(boxes.timedOut()) << systemXmd;

        EXPECT_EQ(qxtest::ReadFile(host.Template("站")), "用户自己的文件") << systemXmd;
        EXPECT_EQ(qxtest::ReadFile(host.Template("站.xmd")), templateBytes) << systemXmd;
        EXPECT_TRUE(qxtest::Exists(host.Template("无扩展名"))) << systemXmd;
        EXPECT_TRUE(host.TempFiles().empty()) << systemXmd;
        if (everyFile) {
            ASSERT_EQ(UserEntries().size(), 2u);
            auto plain = Registry().findWizard(host.HostFolder() + L"无扩展名");
            ASSERT_NE(plain, nullptr);
            EXPECT_EQ(plain->getTitle(), L"无扩展名") << "a name without extension is its own title";
            EXPECT_EQ(plain->getExtension(), L"");
            EXPECT_EQ(Registry().findWizard(host.HostFolder() + L"站.xmd")->getTitle(), L"站");
        } else {
            ASSERT_EQ(UserEntries().size(), 1u);
            EXPECT_EQ(UserEntries()[0]->getTitle(), L"站");
        }
    }
}

TEST_F(LoadNewWizardServiceTest, TheExtensionComesFromSystemXmd)
{
    struct Row {
        std::string xml;
        std::wstring extension;
        bool said; // a file that is there but cannot be read is said, naming it
    };
    const std::vector<Row> rows = {
        {SystemXmd, L".xmd", false},
        {"<System><TemplateExtendNameList><其他>.x</其他><用户工程模板>.tpl</用户工程模板>"
         "<用户工程模板>.no</用户工程模板></TemplateExtendNameList></System>",
         L".tpl", false},
        {"<System><TemplateExtendNameList><计价变电招标工程>.xmd</计价变电招标工程></TemplateExtendNameList></System>", L"",
         false},
        {"<System><用户工程模板>.xmd</用户工程模板></System>", L"", false},
        {"<System><TemplateExtendNameList>", L"", true},
        {"", L"", false}, // no System.xmd
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.xml);
        TemplateHost host(row.xml);
        Boxes boxes(row.said ? 1 : 0);
        EXPECT_EQ(CLoadNewWizardService::GetUserTemplateExtension(), row.extension);
        ASSERT_EQ(boxes.seen().size(), row.said ? 1u : 0u);
        if (row.said) {
            EXPECT_NE(boxes.seen()[0].find(L"系统配置文件无法读取"), std::wstring::npos);
            EXPECT_NE(boxes.seen()[0].find(L"System.xmd：文件不完整"), std::wstring::npos) << testing::PrintToString(boxes.seen()[0]);
        }
    }
}

TEST_F(LoadNewWizardServiceTest, JoinTextsPutsTheSeparatorBetweenTexts)
{
    EXPECT_EQ(CLoadNewWizardService::JoinTexts({}, L" "), L"");
    EXPECT_EQ(CLoadNewWizardService::JoinTexts({L"新建"}, L" "), L"新建");
    EXPECT_EQ(CLoadNewWizardService::JoinTexts({L"新建", L"", L"一般地区"}, L" "), L"新建  一般地区");
}

TEST_F(LoadNewWizardServiceTest, ATemplateDeletedBeforeItsSummaryIsReadFails)
{
    TemplateHost host;
    std::vector<std::wstring> texts;
    EXPECT_FALSE(CLoadNewWizardService::ReadTemplateSummary(host.HostFolder() + L"没有.xmd", {6, 88}, texts));
    EXPECT_TRUE(texts.empty());
    EXPECT_TRUE(host.TempFiles().empty());
}

} // namespace
