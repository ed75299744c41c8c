// How the run finds each builder's template file and what it does when the file is
// missing, refused or fails to build.

#include "TemplateTestSupport.h"

#include "templates/CBuildTemplateDataRunner.h"
#include "templates/CreateBuildTemplateDataList.h"
#include "vemo/model/Enums.h"

#include <gtest/gtest.h>

namespace {

using namespace templatetest;

// Records the paths it is built with.
class CFakeBuilder : public IBuildTemplateData {
public:
    CFakeBuilder(std::vector<std::wstring>& built, std::wstring name, std::wstring category = L"", bool result = true,
                 std::wstring error = L"")
        : m_built(built), m_name(std::move(name)), m_category(std::move(category)), m_result(result),
          m_error(std::move(error))
    {
    }
    std::wstring GetTemplateName() const override { return m_name; }
    std::wstring GetCategoryName() const override { return m_category; }
    bool Build(std::wstring templatePath, std::wstring& error) override
    {
        m_built.push_back(templatePath);
        if (!m_result)
            error = m_error;
        return m_result;
    }

private:
    std::vector<std::wstring>& m_built;
    std::wstring m_name;
    std::wstring m_category;
    bool m_result;
    std::wstring m_error;
};

// An installation in a temporary folder: "插件路径" is its Template folder.
class RunnerTest : public testing::Test {
protected:
    void SetUp() override
    {
        root = dir.hostFile("App") + L"\\";
        settings = NewSettings({{L"插件路径", root + L"Template\\"}, {L"应用程序根目录", L"\\nowhere\\"}});
    }
    void Install(const std::string& relative)
    {
        qxtest::WriteFile(dir.file("App/" + relative), "<ItemLayer/>");
    }

    qxtest::TempDir dir;
    std::wstring root;
    tessel::share_ptr<rcp::wizard::DialogSettings> settings;
    std::vector<std::wstring> built;
    qxtest::LogCapture log;
};

TEST_F(RunnerTest, ResolvesFromThePluginPathOrElseTheApplicationRoot)
{
    struct Row {
        const wchar_t* pluginPath;
        const wchar_t* applicationRoot;
        const wchar_t* expected;
    };
    const Row rows[] = {
        {L"D:\\App\\Template\\", L"E:\\Root\\", L"D:\\App\\Template\\取费\\取费表模板.xml"},
        {L"D:\\App\\plugins\\输变电\\Template\\", L"E:\\Root\\", L"D:\\App\\plugins\\输变电\\Template\\取费\\取费表模板.xml"},
        {L"Template\\", L"E:\\Root", L"E:\\Root\\Template\\取费\\取费表模板.xml"},
        {L"", L"E:\\Root\\", L"E:\\Root\\Template\\取费\\取费表模板.xml"},
        {L"D:\\MyTemplate\\", L"E:\\Root\\", L"D:\\MyTemplate\\Template\\取费\\取费表模板.xml"},
    };
    for (const Row& row : rows) {
        CBuildTemplateDataRunner runner(
            NewSettings({{L"插件路径", row.pluginPath}, {L"应用程序根目录", row.applicationRoot}}), {});
        EXPECT_EQ(runner.ResolveTemplatePath(L"Template\\取费\\取费表模板.xml"), row.expected) << row.pluginPath;
    }
}

TEST_F(RunnerTest, BuildsEachTemplateThatExistsAndLogsEachThatIsMissing)
{
    Install("Template/项目划分/建筑/建筑项目划分模板.xml");
    Install("Template/取费/取费表模板.xml");
    Install("Template/属性/[变电]参数.xml");
    settings->put(L"建筑项目划分模板", L"Template\\项目划分\\项目类别\\建筑项目划分模板.xml");
    settings->put(L"取费表模板", L"Template\\取费\\项目类别\\取费表模板.xml");
    settings->put(L"工程参数模板", L"Template\\属性\\[专业类型]参数.xml");
    settings->put(L"专业类型", L"变/电");
    settings->put(L"安装项目划分模板", L"Template\\项目划分\\项目类别\\安装项目划分模板.xml");
    CFakeBuilder layer(built, L"建筑项目划分模板", L"建筑");
    CFakeBuilder fees(built, L"取费表模板");
    CFakeBuilder parameters(built, L"工程参数模板");
    CFakeBuilder missing(built, L"安装项目划分模板", L"安装");
    CFakeBuilder unset(built, L"其他费用模板");
    CFakeBuilder last(built, L"建筑项目划分模板", L"建筑");
    CBuildTemplateDataRunner runner(settings, {&layer, &unset, &missing, &fees, nullptr, &parameters, &last});

    std::wstring error;
    EXPECT_TRUE(runner.Run(error));
    EXPECT_EQ(error, L"");
    const std::vector<std::wstring> expected = {
        root + L"Template\\项目划分\\建筑\\建筑项目划分模板.xml",
        // An empty category removes the word; the separators on both sides stay.
        root + L"Template\\取费\\\\取费表模板.xml",
        root + L"Template\\属性\\[变电]参数.xml",
        root + L"Template\\项目划分\\建筑\\建筑项目划分模板.xml",
    };
    EXPECT_EQ(built, expected);
    const std::vector<std::wstring> logged = {root + L"Template\\项目划分\\安装\\安装项目划分模板.xml文件不存在！"};
    EXPECT_EQ(LogMessages(log), logged) << "a builder without a template key is skipped silently";
}

TEST_F(RunnerTest, AFailingBuildStopsTheRunAndAlwaysLeavesAReason)
{
    Install("Template/a.xml");
    settings->put(L"甲", L"Template\\a.xml");
    for (const std::wstring builderError : {L"模板文件“a.xml”读入失败：工程没有建设期贷款利息表", L""}) {
        built.clear();
        CFakeBuilder first(built, L"甲");
        CFakeBuilder failing(built, L"甲", L"", false, builderError);
        CFakeBuilder after(built, L"甲");
        CBuildTemplateDataRunner runner(settings, {&first, &failing, &after});
        std::wstring error;
        EXPECT_FALSE(runner.Run(error));
        EXPECT_EQ(built.size(), 2u) << "the builders after the failing one do not run";
        if (!builderError.empty())
            EXPECT_EQ(error, builderError) << "the builder's own reason is kept";
        else
            EXPECT_NE(error.find(root + L"Template\\a.xml"), std::wstring::npos) << "never an empty message: " << error;
    }
}

TEST_F(RunnerTest, APlaceholderValueThatWouldLeaveTheFolderIsTreatedAsAMissingTemplate)
{
    Install("Template/属性/[变电]参数.xml");
    settings->put(L"工程参数模板", L"Template\\属性\\[专业类型]参数.xml");
    CFakeBuilder parameters(built, L"工程参数模板");
    CBuildTemplateDataRunner runner(settings, {&parameters});
    for (const wchar_t* value : {L"..\\..\\属性\\x", L"D:变电", L"变电\r\n"}) {
        settings->put(L"专业类型", value);
        log.clear();
        std::wstring error;
        EXPECT_TRUE(runner.Run(error)) << value;
        EXPECT_TRUE(built.empty()) << value;
        const std::vector<std::wstring> messages = LogMessages(log);
        ASSERT_EQ(messages.size(), 2u) << value;
        EXPECT_EQ(messages[0], root + L"Template\\属性\\[专业类型]参数.xml文件不存在！");
        EXPECT_NE(messages[1].find(L"“专业类型”的值"), std::wstring::npos) << messages[1];
    }
}

TEST(CBuildTemplateDataRunner, MissingTemplatesNeverFailTheRun)
{
    qxtest::TempDir dir;
    ProjectPtr project = NewProject(L"初设概算", L"线路");
    auto settings = NewSettings({{L"插件路径", dir.hostFile("Template") + L"\\"}});
    std::vector<IBuildTemplateData*> list;
    CreateBuildTemplateDataList(list, project.get(), settings);
    for (const IBuildTemplateData* builder : list)
        settings->put(builder->GetTemplateName(), L"Template\\项目类别\\" + builder->GetTemplateName() + L".xml");
    qxtest::LogCapture log;
    CBuildTemplateDataRunner runner(settings, list);
    std::wstring error;
    EXPECT_TRUE(runner.Run(error));
    EXPECT_EQ(error, L"");
    EXPECT_EQ(LogMessages(log).size(), list.size()) << "one line per missing template";
    DestroyBuildTemplateDataList(list);
}

TEST(CBuildTemplateDataRunner, ALoanInterestTemplateThatDoesNotLoadStopsTheRun)
{
    qxtest::TempDir dir;
    qxtest::WriteFile(dir.file("Template/概算/建贷利息模板.xml"), "这不是XML");
    qxtest::WriteFile(dir.file("Template/概算/其他费用模板.xml"), qxtest::ReadFile(qxtest::SourceDir() + "/tests/templates/data/其他费用模板.xml"));
    qxtest::WriteFile(dir.file("Template/概算/工程参数模板.xml"), qxtest::ReadFile(qxtest::SourceDir() + "/tests/templates/data/工程参数模板.xml"));
    ProjectPtr project = NewProject(L"初设概算", L"线路");
    auto settings = NewSettings({{L"插件路径", dir.hostFile("Template") + L"\\"},
                                 {L"工程参数模板", L"Template\\概算\\工程参数模板.xml"},
                                 {L"建贷利息模板", L"Template\\概算\\建贷利息模板.xml"},
                                 {L"其他费用模板", L"Template\\概算\\其他费用模板.xml"}});
    std::vector<IBuildTemplateData*> list;
    CreateBuildTemplateDataList(list, project.get(), settings);
    CBuildTemplateDataRunner runner(settings, list);
    std::wstring error;
    EXPECT_FALSE(runner.Run(error));
    DestroyBuildTemplateDataList(list);

    EXPECT_NE(error.find(L"建贷利息模板.xml"), std::wstring::npos) << error;
    EXPECT_NE(project->GetCommonPart()->GetParameterTable()->Find(L"XLCD"), nullptr) << "builders before it ran";
    VemoProjectLib::ICostTable* other = project->GetTableContainer()->GetCostTable(VemoProjectLib::kCostOther);
    ASSERT_NE(other, nullptr);
    EXPECT_EQ(other->GetRootRecord()->GetChildCount(), 0) << "the 其他费用 builder after it did not run";
}

} // namespace

namespace {

TEST(CBuildTemplateDataRunner, FillsANewSubstationProjectThroughTheHostsService)
{
    qxtest::TempDir dir;
    for (const char* name : {"取费表模板.xml", "建筑项目划分模板.xml", "措施建筑项目划分模板.xml"})
        qxtest::WriteFile(dir.file(std::string("Template/工程方案模板/变电/") + name),
                          qxtest::ReadFile(qxtest::SourceDir() + "/tests/templates/data/" + name));
    auto service = std::make_shared<CRecordingTemplateConfigService>();
    service->answers[L"CS01"] = CRecordingTemplateConfigService::Answer::Formula(L"ZJGCF").Second(L"3.1");
    CModuleHost host(service);
    ProjectPtr project = NewProject(L"招标控制价", L"变电");
    auto settings = NewSettings({{L"插件路径", dir.hostFile("Template") + L"\\"},
                                 {L"专业类型", L"变电"},
                                 {L"取费表模板", L"Template\\工程方案模板\\[专业类型]\\取费表模板.xml"},
                                 {L"建筑项目划分模板", L"Template\\工程方案模板\\变电\\项目类别项目划分模板.xml"},
                                 {L"措施建筑项目划分模板", L"Template\\工程方案模板\\变电\\措施建筑项目划分模板.xml"}});
    std::vector<IBuildTemplateData*> list;
    CreateBuildTemplateDataList(list, project.get(), settings);
    CBuildTemplateDataRunner runner(settings, list);
    std::wstring error;
    const bool done = runner.Run(error);
    DestroyBuildTemplateDataList(list);
    ASSERT_TRUE(done) << error;

    // The placeholder sits in a folder, not in the file name: the fee tables stay missing.
    EXPECT_EQ(project->GetFeeTableContainer()->GetFeeTables()->GetChildCount(), 0);
    VemoProjectLib::IItemLayerManager* building = project->GetTableContainer()->GetItemLayer(VemoProjectLib::kLayerBuilding);
    ASSERT_EQ(building->GetItemCount(), 2);
    EXPECT_EQ(building->GetItem(0)->GetName(), L"主要生产工程");
    ASSERT_FALSE(service->calls.empty());
    EXPECT_EQ(service->calls.front().code, L"CS01");
    EXPECT_EQ(service->calls.front().conditions.at(L"费用类型"), L"措施建筑");
    VemoProjectLib::ICostTableRecord* safety =
        project->GetTableContainer()->GetCostTable(VemoProjectLib::kCostMeasureBuilding)->GetRootRecord()->GetChild(0)->GetChild(0);
    EXPECT_EQ(safety->GetFormula(), L"ZJGCF");
    EXPECT_EQ(safety->GetSecondValue(), L"3.1");
}

} // namespace
