// The creation pipeline from request to target file, against a crafted installation,
// with recording host services.

#include "CreationTestSupport.h"
#include "../templates/TemplateTestSupport.h"

#include "create/CCreateBillProject.h"
#include "create/CreationSupport.h"
#include "services/ICreateBillProjectService.h"
#include "tessel/FaultInjection.h"
#include "vemo/model/Enums.h"
#include "tessel/HostPath.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>
#include <functional>
#include <map>

namespace {

using namespace createtest;
using Items = std::vector<std::pair<std::wstring, std::wstring>>;

Items With(Items items, const std::wstring& key, const std::wstring& value)
{
    items.emplace_back(key, value);
    return items;
}

TEST(ReadRequest, TakesTheItemsTheLastOfAKeyWinningAndFillsAnEmptyPricingMethod)
{
    struct Row {
        const char* name;
        std::wstring request;
        std::map<std::wstring, std::wstring> expected;
    };
    const Row rows[] = {
        {"repeated key keeps the last",
         qxtest::NewProjectRequest({{L"专业类型", L"线路"}, {L"电压等级", L"500kV"}, {L"专业类型", L"变电"}}),
         {{L"专业类型", L"变电"}, {L"电压等级", L"500kV"}, {L"组价方式", L"综合单价"}}},
        {"2017版 gives the full-cost unit price", qxtest::NewProjectRequest({{L"清单规范", L"2017版"}}),
         {{L"组价方式", L"全费用综合单价"}}},
        {"2014版 gives the unit price", qxtest::NewProjectRequest({{L"清单规范", L"2014版"}}), {{L"组价方式", L"综合单价"}}},
        {"a given pricing method stays", qxtest::NewProjectRequest({{L"清单规范", L"2017版"}, {L"组价方式", L"定额计价"}}),
         {{L"组价方式", L"定额计价"}}},
        {"the writer escapes what XML reserves",
         qxtest::NewProjectRequest({{L"工程名称", L"A&B \"甲\" <一期> 'x'"}, {L"a<b", L"&amp;"}}),
         {{L"工程名称", L"A&B \"甲\" <一期> 'x'"}, {L"a<b", L"&amp;"}}},
        {"other children and missing attributes",
         L"<NewProjectInfo><Other 名称=\"a\" 值=\"1\"/><Item 名称=\"b\"/><Item 值=\"2\"/></NewProjectInfo>",
         {{L"a", L""}, {L"b", L""}, {L"", L"2"}, {L"组价方式", L"综合单价"}}},
        {"another document element gives nothing", L"<Request><Item 名称=\"a\" 值=\"1\"/></Request>",
         {{L"a", L""}, {L"组价方式", L""}}},
        {"text that is not XML gives nothing", L"<NewProjectInfo><Item 名称=", {{L"组价方式", L""}}},
    };
    for (const Row& row : rows) {
        CCreateBillProject creation;
        creation.ReadRequest(row.request);
        for (const auto& [key, value] : row.expected)
            EXPECT_EQ(creation.GetSettings()->get(key), value) << row.name;
    }
}

TEST(StageToProjectType, MapsImportAndBudgetStages)
{
    const std::pair<const wchar_t*, const wchar_t*> rows[] = {
        {L"工程量清单导招标", L"招标控制价"}, {L"工程量清单导投标", L"投标报价"}, {L"", L"施工图预算"},
        {L"建安预算", L"施工图预算"},         {L"工程量清单导建安", L"施工图预算"}, {L"全口径预算", L"施工图预算"},
        {L"招标控制价", L"招标控制价"},       {L"初设概算", L"初设概算"},
    };
    for (const auto& [stage, type] : rows) {
        CCreateBillProject creation;
        creation.GetSettings()->put(L"新建工程阶段", stage);
        EXPECT_EQ(creation.StageToProjectType(), type) << stage;
    }
}

TEST(ResolveTemplate, ReadsTheConfigurationAndTheTemplateProjectNamedByProfessionAndType)
{
    Installation installation;
    CCreateBillProject creation;
    creation.ReadRequest(qxtest::NewProjectRequest({{L"TemplatePath", L"变电工程\\"}, {L"新建工程阶段", L"招标控制价"}}));
    creation.ResolveTemplate();
    const auto& settings = *creation.GetSettings();
    EXPECT_EQ(settings.get(L"模板路径"), Host(installation.templateFolder()) + L"\\");
    EXPECT_EQ(settings.get(L"模板名称"), L"标准[专业类型][项目类型]工程.xmd");
    EXPECT_EQ(settings.get(L"设置工程属性文件名称"), L"[专业类型]工程属性.xml");
    EXPECT_EQ(settings.get(L"专业类型"), L"变电");
    EXPECT_EQ(settings.get(L"工程类型"), L"招标控制价");
    EXPECT_EQ(settings.get(L"项目类型"), L"招标控制价");
    EXPECT_EQ(settings.get(L"工程模板"), L"Template\\工程模板\\变电工程\\标准[变电][招标控制价]工程.xmd");
    EXPECT_EQ(settings.getArray(L"电压等级"), (std::vector<std::wstring>{L"220kV", L"110kV"}));
}

TEST(ResolveTemplate, AnImportStageNamesTheTemplateOfItsTargetTypeAndAMissingConfigurationIsSilent)
{
    Installation installation;
    std::filesystem::remove(installation.templateFolder() + "/工程模板配置文件.xml");
    qxtest::WriteFile(installation.templateFolder() + "/标准[线路][招标控制价]工程.xmd",
                      "<BillProject FormatVersion=\"1\" ItemTpye=\"线路招标\"/>");
    StderrCapture err;
    CCreateBillProject creation;
    creation.ReadRequest(qxtest::NewProjectRequest({{L"TemplatePath", L"变电工程\\"},
                                  {L"新建工程阶段", L"工程量清单导招标"},
                                  {L"专业类型", L"线路"},
                                  {L"模板名称", L"标准[专业类型][项目类型]工程.xmd"}}));
    creation.ResolveTemplate();
    EXPECT_EQ(creation.GetSettings()->get(L"工程类型"), L"线路招标") << "标准[线路][招标控制价]工程.xmd was read";
    EXPECT_EQ(creation.GetSettings()->get(L"专业类型"), L"线路") << "the request's value stays without configuration";
    EXPECT_TRUE(err.lines().empty());
}

TEST(ResolveTemplate, RefusesAProfessionOrStageThatWouldLeaveTheTemplateFolder)
{
    for (const wchar_t* profession : {L"..\\..\\标准[x", L"../标准[x", L"C:x", L"变\n电"}) {
        Installation fresh;
        // A file the escaping name would reach.
        qxtest::WriteFile(fresh.file("Template/工程模板/标准[x]/[招标控制价]工程.xmd"),
                          "<BillProject FormatVersion=\"1\" ItemTpye=\"逃逸\"/>");
        std::filesystem::remove(fresh.templateFolder() + "/工程模板配置文件.xml");
        qxtest::LogCapture log;
        CCreateBillProject creation;
        creation.ReadRequest(qxtest::NewProjectRequest({{L"TemplatePath", L"变电工程\\"},
                                      {L"新建工程阶段", L"招标控制价"},
                                      {L"专业类型", profession},
                                      {L"模板名称", L"标准[专业类型][项目类型]工程.xmd"}}));
        creation.ResolveTemplate();
        EXPECT_EQ(creation.GetSettings()->get(L"工程类型"), L"") << profession;
        ASSERT_FALSE(log.lines().empty()) << profession;
        EXPECT_NE(log.lines().back().find(L"不能用于模板文件名"), std::wstring::npos);
    }
}

TEST(PrepareFolders, RootTempFolderBidFlagAndImportMark)
{
    struct Row {
        const wchar_t* pluginPath;
        const wchar_t* stage;
        const wchar_t* boqFile;
        std::wstring templateRoot;
        bool bid;
        const wchar_t* import;
    };
    const std::wstring systemRoot = L"\\opt\\app\\";
    const Row rows[] = {
        {L"D:\\App\\Template\\", L"招标控制价", L"", L"D:\\App\\", false, L"否"},
        {L"Template\\", L"投标报价", L"", systemRoot, true, L"否"},
        {L"", L"工程量清单导投标", L"\\x\\清单.xmd", systemRoot, true, L"是"},
        {L"", L"工程量清单导招标", L"", systemRoot, false, L"否"},
    };
    for (const Row& row : rows) {
        CCreateBillProject creation;
        auto& settings = *creation.GetSettings();
        settings.put(L"应用程序根目录", L"\\opt\\app");
        settings.put(L"插件路径", row.pluginPath);
        settings.put(L"新建工程阶段", row.stage);
        settings.put(L"工程量清单文件", row.boqFile);
        settings.put(L"工程模板", L"Template\\a.xmd");
        creation.PrepareFolders();
        EXPECT_EQ(creation.GetTemplateFile(), row.templateRoot + L"Template\\a.xmd") << row.pluginPath;
        EXPECT_EQ(creation.IsBid(), row.bid) << row.stage;
        EXPECT_EQ(settings.get(L"是否导入工程量清单"), row.import) << row.stage;
        EXPECT_EQ(settings.get(L"预算转清单"), L"否");
        // Working copies go to the user's temporary folder, never below the installation.
        EXPECT_EQ(creation.GetTempFolder(), corvid::HostPaths::Get(L"临时目录"));
    }
    EXPECT_TRUE(std::filesystem::is_directory(HostTempFolder()));
}

class CreationTest : public testing::Test {
protected:
    std::string Target(const std::string& name = "工程/新工程.xmd") const { return m_installation.scratch().file(name); }
    std::wstring Create(const Items& items)
    {
        auto service = CreationService(m_host);
        EXPECT_NE(service, nullptr);
        return service ? service->CreateProject(qxtest::NewProjectRequest(items)) : L"";
    }

    Installation m_installation;
    CreationHost m_host;
};

TEST_F(CreationTest, CreatesTheTargetFromTheTemplateAndCallsTheHostServicesInOrder)
{
    StderrCapture err;
    const std::string target = Target();
    const std::wstring created = Create(TenderItems(Host(target)));
    EXPECT_EQ(created, Host(target));
    EXPECT_TRUE(Messages(err.lines()).empty());
    EXPECT_TRUE(WorkingCopiesLeft().empty());

    const std::vector<std::wstring> events = m_host.log->events();
    EXPECT_EQ(events, (std::vector<std::wstring>{L"altitude 2000～2500m", L"UpdateCostTables", L"GetProjectCalculator 1",
                                                 L"Recalculate"}));
    EXPECT_FALSE(m_host.calc->lastKey.empty());

    ProjectPtr project = OpenProject(target);
    ASSERT_NE(project, nullptr);
    auto* info = project->GetCommonPart()->GetProjectInfo();
    EXPECT_EQ(info->GetInfo(L"工程名称", L""), L"新工程");
    EXPECT_EQ(info->GetInfo(L"报表类型", L""), L"变电报表");
    EXPECT_EQ(info->GetInfo(L"人工调差系数", L""), L"1.12") << "the altitude coefficient of the service";
    EXPECT_EQ(info->GetInfo(L"特殊地区", L""), L"常规地区");
    // The template data were built: the 建筑 layer holds the template's nodes.
    auto* layer = project->GetTableContainer()->GetItemLayer(VemoProjectLib::kLayerBuilding);
    ASSERT_NE(layer, nullptr);
    ASSERT_GT(layer->GetItemCount(), 0);
    EXPECT_EQ(layer->GetItem(0)->GetName(), L"主要生产工程");
}

// A calculation that does not complete leaves the amounts as the template has them: the
// project is created, and the user is told so instead of seeing a plain success.
TEST_F(CreationTest, AProjectWhoseAmountsCouldNotBeComputedIsCreatedWithAWarning)
{
    for (const bool completes : {true, false}) {
        SCOPED_TRACE(completes ? "completes" : "fails");
        m_host.calc->completes = completes;
        StderrCapture err;
        const std::string target = Target(completes ? "算完.xmd" : "未算.xmd");
        EXPECT_EQ(Create(TenderItems(Host(target))), Host(target));
        EXPECT_NE(OpenProject(target), nullptr);
        const std::vector<std::wstring> expected =
            completes ? std::vector<std::wstring>{} : std::vector<std::wstring>{std::wstring(L"新建工程: ") + common::UncalculatedMessage};
        EXPECT_EQ(Messages(err.lines()), expected);
        EXPECT_TRUE(WorkingCopiesLeft().empty());
    }
}

TEST_F(CreationTest, CreatesTheTargetFolderAndReplacesAnExistingTarget)
{
    const std::string target = Target("新/目录/新工程.xmd");
    qxtest::WriteFile(m_installation.scratch().file("旧.xmd"), "old");
    EXPECT_EQ(Create(TenderItems(Host(target))), Host(target));
    EXPECT_NE(OpenProject(target), nullptr);

    const std::string existing = Target("已有.xmd");
    qxtest::WriteFile(existing, "旧内容");
    EXPECT_EQ(Create(TenderItems(Host(existing))), Host(existing));
    EXPECT_EQ(InfoOf(existing, L"工程名称"), L"已有");
    EXPECT_TRUE(WorkingCopiesLeft().empty());
}

TEST_F(CreationTest, ATargetOpenAsAProjectKeepsItsOldFile)
{
    const std::string target = Target("打开的.xmd");
    ASSERT_EQ(Create(TenderItems(Host(target))), Host(target));
    const std::string before = qxtest::ReadFile(target);
    ProjectPtr editor(VemoProjectLib::BILLAPI_NewBillProject());
    ASSERT_TRUE(editor->LoadProject(Host(target), L"", 1));

    StderrCapture err;
    EXPECT_EQ(Create(With(TenderItems(Host(target)), L"工程所在地", L"山西")), L"");
    EXPECT_EQ(Messages(err.lines()),
              (std::vector<std::wstring>{
                  L"新建工程: 无法覆盖，该工程可能正在被另一人或程序使用，请关闭任何可能使用该文件的程序，重新试一次；"}));
    editor.reset();
    EXPECT_EQ(qxtest::ReadFile(target), before);
    EXPECT_TRUE(WorkingCopiesLeft().empty());
}

TEST_F(CreationTest, AFailedSaveOrCopyIsAFailedCreationWithItsMessage)
{
    const std::string target = Target("旧工程.xmd");
    qxtest::WriteFile(target, "旧内容");
    struct Row {
        std::string folder;
        int nth;
        std::wstring message;
    };
    const Row rows[] = {
        {HostTempFolder(), 1, L"新建工程: 拷贝工程模板临时文件发生错误！（替换目标文件时没有权限）"},
        {HostTempFolder(), 2, L"新建工程: 保存清单工程属性信息失败！"},
        {HostTempFolder(), 3, L"新建工程: 保存清单工程失败！"},
        // The real reason, not the fixed sentence of a target in use.
        {m_installation.scratch().path(), 1, L"新建工程: 无法保存新建的工程：" + Host(target) + L"（替换目标文件时没有权限）"},
    };
    for (const Row& row : rows) {
        tessel::fault::ScopedFaults faults;
        FailRenameIn(row.folder, row.nth, EACCES);
        StderrCapture err;
        EXPECT_EQ(Create(TenderItems(Host(target))), L"") << row.nth;
        EXPECT_EQ(Messages(err.lines()), std::vector<std::wstring>{row.message});
        EXPECT_EQ(qxtest::ReadFile(target), "旧内容");
        EXPECT_TRUE(WorkingCopiesLeft().empty());
    }
}

TEST_F(CreationTest, BadInputEndsWithThePartsMessageAndLeavesNothing)
{
    const std::string target = Target("旧工程.xmd");
    qxtest::WriteFile(target, "旧内容");
    struct Row {
        const char* name;
        std::function<void(const std::string& folder)> prepare;
        std::wstring request;
        std::vector<std::wstring> messages;
    };
    const std::vector<Row> rows = {
        {"unparsable request", [](const std::string&) {}, L"<NewProjectInfo><Item", {L"新建工程: 工程模板不存在！"}},
        {"request without items", [](const std::string&) {}, qxtest::NewProjectRequest({}), {L"新建工程: 工程模板不存在！"}},
        {"template project that is not XML",
         [](const std::string& folder) { qxtest::WriteFile(folder + "/标准[变电][招标控制价]工程.xmd", "这不是 XML"); },
         qxtest::NewProjectRequest(With(TenderItems(Host(target)), L"工程模板",
                      L"Template\\工程模板\\变电工程\\标准[变电][招标控制价]工程.xmd")),
         {L"新建工程: 读取模板或配置文件时发生错误，未新建工程。"}},
        {"missing property file", [](const std::string& folder) { std::filesystem::remove(folder + "/[变电]工程属性.xml"); },
         qxtest::NewProjectRequest(TenderItems(Host(target))),
         {L"加载失败: 加载工程属性配置文件失败！", L"新建工程: 保存清单工程属性信息失败！"}},
    };
    for (const Row& row : rows) {
        Installation fresh;
        row.prepare(fresh.templateFolder());
        StderrCapture err;
        auto service = CreationService(m_host);
        EXPECT_EQ(service->CreateProject(row.request), L"") << row.name;
        EXPECT_EQ(Messages(err.lines()), row.messages) << row.name;
        EXPECT_EQ(qxtest::ReadFile(target), "旧内容") << row.name;
        EXPECT_TRUE(WorkingCopiesLeft().empty()) << row.name;
    }
}

TEST_F(CreationTest, APropertyFileWithMissingAttributesStillCreates)
{
    qxtest::WriteFile(m_installation.templateFolder() + "/[变电]工程属性.xml",
                      "<工程属性><BillOptionItem/><BillOptionItem ProName=\"备注\"/><TcXsItem/>"
                      "<BillOptionItem ProName=\"x\" Variable=\"\"><a/></BillOptionItem></工程属性>");
    const std::string target = Target();
    EXPECT_EQ(Create(TenderItems(Host(target))), Host(target));
    EXPECT_EQ(InfoOf(target, L"备注"), L"<none>");
    EXPECT_EQ(InfoOf(target, L"人工调差系数"), L"1.1") << "the template's coefficient stays";
}

TEST_F(CreationTest, AnImportStageWithoutItsOptionListOrWithoutItsFileFailsAndMakesNothing)
{
    const std::string target = Target();
    const std::string boq = m_installation.scratch().file("清单.xmd");
    qxtest::WriteFile(boq, "<BillProject FormatVersion=\"1\" ItemTpye=\"工程量清单\"/>");
    Items items = TenderItems(Host(target));
    items.emplace_back(L"新建工程阶段", L"工程量清单导招标");
    {
        StderrCapture err;
        EXPECT_EQ(Create(With(items, L"工程量清单文件", Host(boq))), L"");
        EXPECT_EQ(Messages(err.lines()),
                  std::vector<std::wstring>{L"新建工程: 加载工程量清单工程属性配置失败。"});
        EXPECT_FALSE(qxtest::Exists(target));
        EXPECT_TRUE(WorkingCopiesLeft().empty());
    }
    // A bill gone since it was chosen: the import stops, naming it, and nothing is made
    // (an import never becomes a creation from the template).
    StderrCapture err;
    const std::wstring missing = Host(m_installation.scratch().file("没有的清单.xmd"));
    EXPECT_EQ(Create(With(items, L"工程量清单文件", missing)), L"");
    EXPECT_EQ(Messages(err.lines()),
              std::vector<std::wstring>{L"新建工程: 要导入的工程量清单文件不存在：" + missing + L"，未新建工程。"});
    EXPECT_FALSE(qxtest::Exists(target));
    EXPECT_TRUE(WorkingCopiesLeft().empty());
}

TEST_F(CreationTest, AnExceptionInAStepIsAFailedCreationWithItsMessageAndLeavesNothing)
{
    const std::string target = Target("旧工程.xmd");
    qxtest::WriteFile(target, "旧内容");
    struct Row {
        bool altitudeThrows;
        int costTablesThrow;
        std::wstring message;
    };
    const Row rows[] = {
        {true, 0, L"新建工程: 保存清单工程属性信息失败！"},
        {false, 1, L"新建工程: 费用表更新失败：缺少费用表"},
        {false, 2, L"新建工程: 更新工程模板发生异常，更新失败。"},
    };
    for (const Row& row : rows) {
        m_host.systemConfig->throws = row.altitudeThrows;
        m_host.costTables->throws = row.costTablesThrow;
        StderrCapture err;
        EXPECT_EQ(Create(TenderItems(Host(target))), L"");
        EXPECT_EQ(Messages(err.lines()), std::vector<std::wstring>{row.message});
        EXPECT_EQ(qxtest::ReadFile(target), "旧内容");
        EXPECT_TRUE(WorkingCopiesLeft().empty());
    }
}

// A builder that fails (here the rate rules fail on a row of its table) stops the
// template data; the steps after it still run, a bid quotation gets no bidder's items,
// and the creation fails with the builder's text.
TEST_F(CreationTest, AFailingBuilderStopsTheTemplateDataTheLaterStepsStillRunAndItsTextIsShown)
{
    const std::wstring measures = L"Template\\工程模板\\变电工程\\措施建筑项目划分模板.xml";
    qxtest::WriteFile(m_installation.templateFolder() + "/措施建筑项目划分模板.xml",
                      "<CostTable Kind=\"1\" Name=\"措施建筑\"><Row Code=\"CS01\" Name=\"安全文明施工费\"/></CostTable>");
    auto rules = std::make_shared<templatetest::CRecordingTemplateConfigService>();
    m_host.context().registerService(L"QD_配置模板服务", rules, sof::framework::Properties());
    const std::wstring failure = L"模板文件“" + Host(m_installation.home()) + L"\\" + measures + L"”读入失败：费率规则文件读取失败";
    // The template project gets the measures table the builder fills.
    const std::string templateProject = m_installation.templateFolder() + "/标准[变电][招标控制价]工程.xmd";
    {
        ProjectPtr project(VemoProjectLib::BILLAPI_NewBillProject());
        ASSERT_TRUE(project->LoadProject(Host(templateProject), L"", 1));
        project->GetTableContainer()->AddCostTable(0x1)->GetRootRecord()->SetRecordType(-1);
        ASSERT_TRUE(project->SaveAs(L""));
    }

    for (const bool fails : {false, true}) {
        SCOPED_TRACE(fails ? "fails" : "passes");
        rules->answers[L"CS01"].throws = fails;
        // A working copy with a table no builder fills, where the bidder's row would go.
        const std::string working = m_installation.scratch().file("工作.xmd");
        std::filesystem::copy_file(templateProject, working, std::filesystem::copy_options::overwrite_existing);
        {
            ProjectPtr project(VemoProjectLib::BILLAPI_NewBillProject());
            ASSERT_TRUE(project->LoadProject(Host(working), L"", 1));
            project->GetTableContainer()->AddCostTable(0x2)->GetRootRecord()->SetRecordType(-1);
            ASSERT_TRUE(project->SaveAs(L""));
        }
        CCreateBillProject creation;
        creation.GetSettings()->put(L"应用程序根目录", Host(m_installation.home()) + L"\\");
        creation.GetSettings()->put(L"措施建筑项目划分模板", measures);
        const std::size_t before = m_host.log->events().size();
        std::wstring error;
        EXPECT_EQ(creation.UpdateFromTemplate(true, error, Host(working), creation.GetSettings()), !fails);
        EXPECT_EQ(error, fails ? failure : L"");
        const std::vector<std::wstring> events = m_host.log->events();
        EXPECT_EQ(std::vector<std::wstring>(events.begin() + static_cast<std::ptrdiff_t>(before), events.end()),
                  (std::vector<std::wstring>{L"UpdateCostTables", L"GetProjectCalculator 1", L"Recalculate"}));
        ProjectPtr project = OpenProject(working);
        ASSERT_NE(project, nullptr);
        VemoProjectLib::ICostTableRecord* root = project->GetTableContainer()->GetCostTable(0x2)->GetRootRecord();
        ASSERT_NE(root, nullptr);
        EXPECT_EQ(root->GetChildCount(), fails ? 0 : 1) << "the bidder's row only after a run that succeeded";
    }

    // Through the whole creation: the builder's text is what the user is shown.
    StderrCapture err;
    const std::string target = Target();
    EXPECT_EQ(Create(With(TenderItems(Host(target)), L"措施建筑项目划分模板", measures)), L"");
    EXPECT_EQ(Messages(err.lines()), std::vector<std::wstring>{L"新建工程: " + failure});
    EXPECT_FALSE(qxtest::Exists(target));
    EXPECT_TRUE(WorkingCopiesLeft().empty());
}

TEST_F(CreationTest, CreateProjectWithProgressCreatesNothingWhereTheDialogCannotBeShown)
{
    // This program has no user-interface thread: the progress dialog cannot run.
    qxtest::LogCapture log;
    const std::string target = Target();
    EXPECT_EQ(CreationService(m_host)->CreateProjectWithProgress(qxtest::NewProjectRequest(TenderItems(Host(target)))), L"");
    EXPECT_FALSE(qxtest::Exists(target));
    bool said = false;
    for (const std::wstring& line : log.lines())
        said = said || line.find(L"进度对话框无法显示") != std::wstring::npos;
    EXPECT_TRUE(said);
}

TEST(CreationServiceRegistration, TheStartedModuleRegistersTheCreationService)
{
    corvid::BundleContext context;
    CQxBillNewZBTBProjectRCPPlugin plugin;
    plugin.start(&context);
    auto service = tessel::dynamic_share_cast<Bill_Rcp::Service_Rcp::ICreateBillProjectService>(
        context.getService(L"QD_新建清单工程服务"));
    EXPECT_NE(service, nullptr);
    EXPECT_EQ(service.use_count(), 2) << "the registry holds the only other reference";
    plugin.stop(&context);
    EXPECT_NE(context.getService(L"QD_新建清单工程服务"), nullptr) << "it stays registered after stop";
}

} // namespace
