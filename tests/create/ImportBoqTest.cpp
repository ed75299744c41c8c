// Creation from an imported bill of quantities: the import options, the conversion of a
// copy of the imported project against the working copy, and the cost row matching.

#include "CreationTestSupport.h"
#include "../templates/TemplateTestSupport.h"

#include "create/CCreateBillProject.h"
#include "create/CreationSupport.h"
#include "create/CTBUpdateDZBSProject.h"
#include "services/ICreateBillProjectService.h"
#include "tessel/FaultInjection.h"
#include "tessel/HostPath.h"
#include "vemo/model/Enums.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>
#include <memory>
#include <tuple>

namespace {

using namespace createtest;
using namespace VemoProjectLib;
using Items = std::vector<std::pair<std::wstring, std::wstring>>;

const char* const TemplateName = "标准[变电][招标控制价]工程.xmd";

// An imported bill of quantities made from the crafted template: one division with a
// marked bill item (a content record, a sub-entry counted automatically), a cost table
// with rows under a total and a kind-16 group, free reports of kinds 1 and 2 and the
// component library entry.
void CraftImported(const Installation& installation, const std::string& path)
{
    std::filesystem::copy_file(installation.templateFolder() + "/" + TemplateName, path,
                               std::filesystem::copy_options::overwrite_existing);
    ProjectPtr project(BILLAPI_NewBillProject());
    ASSERT_TRUE(project->LoadProject(Host(path), L"", 1)) << project->GetLastError();
    project->GetCommonPart()->GetProjectInfo()->SetInfo(L"建设单位", L"国网某省电力公司", L"");
    IItemLayerManager* layer = project->GetTableContainer()->AddItemLayer(1);
    IItemLayerNode* node = layer->InsertItem(0);
    node->SetName(L"主变压器系统");
    node->SetColorSign(0xFF0000);
    IBillItem* item = node->InsertBillItem(0);
    item->SetCode(L"BT1101A11001");
    item->SetName(L"变压器安装");
    item->SetQuantity(2);
    item->SetColorSign(0x00FF00);
    item->SetReference(L"STD-1");
    item->AddContRecord()->SetQuantity(2);
    item->AddSubEntry()->SetProperty(L"isAutoStat", L"1");
    item->GetResources()->AddEntry(0)->SetQuantity(3);

    ICostTableRecord* root = project->GetTableContainer()->AddCostTable(1)->GetRootRecord();
    root->SetRecordType(-1);
    ICostTableRecord* total = root->InsertChild(0);
    total->SetCode(L"ZLJE");
    ICostTableRecord* underTotal = total->InsertChild(0);
    underTotal->SetCode(L"QT1");
    underTotal->SetAmount(1234.5);
    underTotal->SetFormula(L"RGF");
    ICostTableRecord* group = root->InsertChild(1);
    group->SetCode(L"QTXM");
    group->SetRecordKind(16);
    ICostTableRecord* unknown = group->InsertChild(0);
    unknown->SetCode(L"未知代码");
    unknown->SetSecondValue(L"5");
    unknown->SetFormula(L"RGF");

    project->GetFreeReports()->Add(L"自由报表一", 1);
    project->GetFreeReports()->Add(L"自由报表二", 2);
    project->GetDataEntries()->Add(L"XMLDATA_组件库数据");
    ASSERT_TRUE(project->SaveAs(L"")) << project->GetLastError();
}

class ImportTest : public ::testing::Test {
protected:
    ImportTest()
    {
        qxtest::WriteFile(m_installation.templateFolder() + "/导入工程量清单属性配置.xml",
                          "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<Options><Option OptionName=\"建设单位\"/></Options>\n");
        // The template's cost template (kind 1024), which the conversion takes over.
        ProjectPtr standard(BILLAPI_NewBillProject());
        const std::string path = m_installation.templateFolder() + "/" + TemplateName;
        EXPECT_TRUE(standard->LoadProject(Host(path), L"", 1));
        ICostTableRecord* root = standard->GetTableContainer()->AddCostTable(1024)->GetRootRecord();
        root->SetRecordType(-1);
        root->InsertChild(0)->SetCode(L"JZAZGCF");
        EXPECT_TRUE(standard->SaveAs(L""));
        standard.reset();
        // The bid quotation's template: the same project under its own name.
        std::filesystem::copy_file(path, m_installation.templateFolder() + "/标准[变电][投标报价]工程.xmd");
        CraftImported(m_installation, Boq());
    }
    std::string Target() const { return m_installation.scratch().file("工程/新工程.xmd"); }
    std::string Boq() const { return m_installation.scratch().file("某220kV变电站清单.xmd"); }
    Items ImportItems(const wchar_t* stage) const
    {
        Items items = TenderItems(Host(Target()));
        items.emplace_back(L"新建工程阶段", stage);
        items.emplace_back(L"工程量清单文件", Host(Boq()));
        return items;
    }
    std::wstring Create(const Items& items)
    {
        auto service = CreationService(m_host);
        EXPECT_NE(service, nullptr);
        return service ? service->CreateProject(qxtest::NewProjectRequest(items)) : L"";
    }

    Installation m_installation;
    CreationHost m_host;
};

TEST_F(ImportTest, BothStagesConvertTheImportedItemsAndLeaveTheImportedFileAndTempFolderUntouched)
{
    for (const bool bid : {false, true}) {
        const std::string before = qxtest::ReadFile(Boq());
        qxtest::LogCapture log;
        StderrCapture err;
        const std::wstring created = Create(ImportItems(bid ? L"工程量清单导投标" : L"工程量清单导招标"));
        ASSERT_EQ(created, Host(Target())) << bid;
        EXPECT_TRUE(Messages(err.lines()).empty());
        EXPECT_TRUE(WorkingCopiesLeft().empty());
        EXPECT_EQ(qxtest::ReadFile(Boq()), before);
        int usage = 0;
        for (const std::wstring& line : log.lines())
            usage += line.find(L"使用记录：清单项目；清单项目数量=1") != std::wstring::npos;
        EXPECT_EQ(usage, 1);

        ProjectPtr project = OpenProject(Target());
        ASSERT_NE(project, nullptr);
        IItemLayerManager* layer = project->GetTableContainer()->GetItemLayer(1);
        ASSERT_NE(layer, nullptr);
        IItemLayerNode* node = layer->GetItem(0);
        ASSERT_NE(node, nullptr);
        EXPECT_EQ(node->GetName(), L"主变压器系统");
        EXPECT_EQ(node->GetColorSign(), 0xFFFFFFu);
        EXPECT_EQ(node->GetBidImportFlag(), bid);
        EXPECT_EQ(node->GetTenderImportFlag(), !bid);
        IBillItem* item = node->GetBillItem(0);
        ASSERT_NE(item, nullptr);
        EXPECT_EQ(item->GetCode(), L"BT1101A11001");
        EXPECT_EQ(item->GetQuantity(), 2);
        EXPECT_EQ(item->GetColorSign(), 0xFFFFFFu);
        EXPECT_EQ(item->GetBidImportFlag(), bid);
        EXPECT_EQ(item->GetTenderImportFlag(), !bid);
        EXPECT_EQ(item->GetReference(), L"");
        EXPECT_EQ(item->GetResources()->GetCount(), 0);
        ASSERT_EQ(item->GetSubEntryCount(), 1);
        EXPECT_EQ(item->GetSubEntry(0)->GetProperty(L"isAutoStat"), L"");
        EXPECT_EQ(item->GetSubEntry(0)->GetBidImportFlag(), bid);

        // Free reports of kind 2 survive; the component library goes.
        IFreeReportList* reports = project->GetFreeReports();
        ASSERT_EQ(reports->GetCount(), 1);
        EXPECT_EQ(reports->GetAt(0)->GetKind(), 2);
        EXPECT_EQ(project->GetDataEntries()->Find(L"XMLDATA_组件库数据"), nullptr);

        // Rows under a total take their amount; a kind-16 child unknown to the rates and
        // the service ends with an empty second value and "100".
        ICostTableRecord* root = project->GetTableContainer()->GetCostTable(1)->GetRootRecord();
        ICostTableRecord* underTotal = root->GetChild(0)->GetChild(0);
        EXPECT_EQ(underTotal->GetSecondValue(), L"1234.5");
        EXPECT_EQ(underTotal->GetFormula(), L"100");
        ICostTableRecord* unknown = root->GetChild(1)->GetChild(0);
        EXPECT_EQ(unknown->GetSecondValue(), L"");
        EXPECT_EQ(unknown->GetFormula(), L"100");
        // The bid import adds the bidder's entry to the imported cost table, marked too.
        ICostTableRecord* last = root->GetChild(root->GetChildCount() - 1);
        ASSERT_NE(last, nullptr);
        EXPECT_EQ(last->GetCode() == L"ZLXM", bid);
        EXPECT_EQ(last->GetBidImportFlag(), bid);
        EXPECT_EQ(project->GetCommonPart()->GetProjectInfo()->GetInfo(ProjectInfoEnumToText(96), L""), L"是");
        ICostTableRecord* costTemplate = project->GetTableContainer()->GetCostTable(1024)->GetRootRecord();
        ASSERT_NE(costTemplate->GetChild(0), nullptr);
        EXPECT_EQ(costTemplate->GetChild(0)->GetCode(), L"JZAZGCF");
    }
}

// The converted project is the one the user gets: when its amounts could not be
// computed, both import stages still create it and say so, once.
TEST_F(ImportTest, AConvertedProjectWhoseAmountsCouldNotBeComputedIsCreatedWithAWarning)
{
    m_host.calc->completes = false;
    for (const wchar_t* stage : {L"工程量清单导招标", L"工程量清单导投标"}) {
        StderrCapture err;
        EXPECT_EQ(Create(ImportItems(stage)), Host(Target())) << tessel::path::ToPosix(std::wstring(stage));
        EXPECT_EQ(Messages(err.lines()), std::vector<std::wstring>{std::wstring(L"新建工程: ") + common::UncalculatedMessage});
        EXPECT_TRUE(WorkingCopiesLeft().empty());
    }
}

TEST_F(ImportTest, TheConvertedProjectCarriesTheFeeTablesOfAPlainCreation)
{
    Items plain = TenderItems(Host(m_installation.scratch().file("plain.xmd")));
    ASSERT_FALSE(Create(plain).empty());
    {
        ProjectPtr imported(BILLAPI_NewBillProject());
        ASSERT_TRUE(imported->LoadProject(Host(Boq()), L"", 1));
        imported->GetFeeTableContainer()->GetFeeTables()->AddTable()->SetTableName(L"导入工程自带费用表");
        ASSERT_TRUE(imported->SaveAs(L""));
    }
    ASSERT_EQ(Create(ImportItems(L"工程量清单导招标")), Host(Target()));
    ProjectPtr expected = OpenProject(m_installation.scratch().file("plain.xmd"));
    ProjectPtr converted = OpenProject(Target());
    ASSERT_NE(expected, nullptr);
    ASSERT_NE(converted, nullptr);
    IReckonTableCollection* want = expected->GetFeeTableContainer()->GetFeeTables();
    IReckonTableCollection* got = converted->GetFeeTableContainer()->GetFeeTables();
    ASSERT_EQ(got->GetChildCount(), want->GetChildCount());
    for (int i = 0; i < got->GetChildCount(); ++i)
        EXPECT_EQ(got->GetChild(i)->GetName(), want->GetChild(i)->GetName());
}

TEST_F(ImportTest, BadImportsEndWithTheirMessageBeforeAnyTargetAndLeaveNothing)
{
    struct Row {
        const char* name;
        std::string content; // "" keeps the crafted project
        bool dropOptions;
        std::wstring message;
    };
    const Row rows[] = {
        {"not a project", "这不是工程文件", false, L"新建工程: 打开清单工程失败。"},
        {"truncated", "<BillProject FormatVersion=\"1\"><Com", false, L"新建工程: 打开清单工程失败。"},
        {"another document", "<?xml version=\"1.0\"?><BudgetProject FormatVersion=\"1\"/>", false,
         L"新建工程: 打开清单工程失败。"},
        {"a newer format", "<BillProject FormatVersion=\"2\" ItemTpye=\"工程量清单\"/>", false,
         L"新建工程: 打开清单工程失败。"},
        {"no option list", "", true, L"新建工程: 加载工程量清单工程属性配置失败。"},
    };
    for (const Row& row : rows) {
        CraftImported(m_installation, Boq());
        if (!row.content.empty())
            qxtest::WriteFile(Boq(), row.content);
        if (row.dropOptions)
            std::filesystem::remove(m_installation.templateFolder() + "/导入工程量清单属性配置.xml");
        const std::string before = qxtest::ReadFile(Boq());
        StderrCapture err;
        EXPECT_EQ(Create(ImportItems(L"工程量清单导招标")), L"") << row.name;
        EXPECT_EQ(Messages(err.lines()), std::vector<std::wstring>{row.message}) << row.name;
        EXPECT_FALSE(qxtest::Exists(Target())) << row.name;
        EXPECT_TRUE(WorkingCopiesLeft().empty()) << row.name;
        EXPECT_EQ(qxtest::ReadFile(Boq()), before) << row.name;
    }
}

TEST_F(ImportTest, AFailedCopyOrSaveOfTheImportStopsTheCreationAndLeavesNothing)
{
    // Renames in the temp folder: the one copy of the bill (read for the options and
    // converted), working copy, properties, template data and converted save, each of a
    // new file; then the converted copy moved over the working copy, the sixth rename.
    struct Row {
        int nth;
        bool move;
        std::wstring message;
    };
    const Row rows[] = {
        {1, false, L"新建工程: 拷贝工程量清单临时文件时发生错误！"},
        {5, false, L"新建工程: 保存转换后的清单工程失败："},
        {6, true, L"新建工程: 拷贝投标报价临时工程时发生错误！"},
    };
    for (const Row& row : rows) {
        const std::string before = qxtest::ReadFile(Boq());
        tessel::fault::ScopedFaults faults;
        if (row.move)
            faults.FailNth(tessel::fault::Operation::Rename, row.nth, EACCES);
        else
            FailRenameIn(HostTempFolder(), row.nth, EACCES);
        StderrCapture err;
        EXPECT_EQ(Create(ImportItems(L"工程量清单导招标")), L"") << row.nth;
        const std::vector<std::wstring> messages = Messages(err.lines());
        ASSERT_EQ(messages.size(), 1u) << row.nth;
        EXPECT_EQ(messages[0].rfind(row.message, 0), 0u) << row.nth;
        EXPECT_FALSE(qxtest::Exists(Target())) << row.nth;
        EXPECT_TRUE(WorkingCopiesLeft().empty()) << row.nth;
        EXPECT_EQ(qxtest::ReadFile(Boq()), before) << row.nth;
    }
}

// A priced template without the cost template (kind 1024) has nothing to give the
// imported project in its place: the conversion stops there.
TEST_F(ImportTest, ATemplateWithoutCostTemplateStopsTheConversionAndLeavesNothing)
{
    const std::string path = m_installation.templateFolder() + "/" + TemplateName;
    std::string text = qxtest::ReadFile(path);
    const std::size_t begin = text.find("<CostTable Kind=\"1024\"");
    ASSERT_NE(begin, std::string::npos);
    const std::string end = "</CostTable>";
    text.erase(begin, text.find(end, begin) + end.size() - begin);
    qxtest::WriteFile(path, text);
    const std::string before = qxtest::ReadFile(Boq());
    StderrCapture err;
    EXPECT_EQ(Create(ImportItems(L"工程量清单导招标")), L"");
    EXPECT_EQ(Messages(err.lines()), std::vector<std::wstring>{L"新建工程: 设置工程的工程费用默认模板错误！"});
    EXPECT_FALSE(qxtest::Exists(Target()));
    EXPECT_TRUE(WorkingCopiesLeft().empty());
    EXPECT_EQ(qxtest::ReadFile(Boq()), before);
}

TEST_F(ImportTest, ImportOptionsCopyTheListedAttributesAndTheBaseName)
{
    {
        CCreateBillProject creation;
        auto& settings = *creation.GetSettings();
        settings.put(L"应用程序根目录", Host(m_installation.home()));
        settings.put(L"工程模板", L"a.xmd");
        settings.put(L"模板路径", Host(m_installation.templateFolder()) + L"\\");
        creation.PrepareFolders();
        std::wstring error;
        ASSERT_TRUE(creation.ImportBoqOptions(Host(Boq()), error)) << error;
        EXPECT_EQ(settings.get(L"建设单位"), L"国网某省电力公司");
        EXPECT_EQ(settings.get(ProjectInfoEnumToText(110)), L"某220kV变电站清单");
        EXPECT_EQ(WorkingCopiesLeft().size(), 1u) << "the opened copy, kept for the conversion";

        // An attribute the imported project leaves empty (or does not know) keeps the
        // request's value: put over it, the request's choice would be lost.
        qxtest::WriteFile(m_installation.templateFolder() + "/导入工程量清单属性配置.xml",
                          "<Options><Option OptionName=\"无此属性\"/><Option/><Option OptionName=\"建设单位\"/></Options>");
        settings.put(L"无此属性", L"请求中的值");
        settings.put(L"建设单位", L"");
        ASSERT_TRUE(creation.ImportBoqOptions(Host(Boq()), error)) << error;
        EXPECT_EQ(settings.get(L"无此属性"), L"请求中的值");
        EXPECT_EQ(settings.get(L"建设单位"), L"国网某省电力公司");
        EXPECT_EQ(WorkingCopiesLeft().size(), 1u) << "the copy of the call before is gone";

        // An empty list still sets the base name.
        qxtest::WriteFile(m_installation.templateFolder() + "/导入工程量清单属性配置.xml", "<Options/>");
        settings.put(L"建设单位", L"");
        settings.put(ProjectInfoEnumToText(110), L"");
        ASSERT_TRUE(creation.ImportBoqOptions(Host(Boq()), error)) << error;
        EXPECT_EQ(settings.get(L"建设单位"), L"");
        EXPECT_EQ(settings.get(ProjectInfoEnumToText(110)), L"某220kV变电站清单");
    }
    EXPECT_TRUE(WorkingCopiesLeft().empty()) << "the creation deletes what it kept";
}

// The bill is copied and read once: the conversion takes over the copy the options were
// read from, already open, so a bill changed or gone in between is not read again.
TEST_F(ImportTest, TheConversionTakesOverTheCopyTheOptionsWereReadFrom)
{
    const std::string before = qxtest::ReadFile(Boq());
    const auto replaceBill = [&] {
        ProjectPtr project(BILLAPI_NewBillProject());
        ASSERT_TRUE(project->LoadProject(Host(Boq()), L"", 1));
        project->GetTableContainer()->GetItemLayer(1)->GetItem(0)->SetName(L"换掉的分部");
        ASSERT_TRUE(project->SaveAs(L""));
    };
    const auto workingCopy = [&] {
        const std::string working = m_installation.scratch().file("working.trpt");
        std::filesystem::copy_file(m_installation.templateFolder() + "/" + TemplateName, working,
                                   std::filesystem::copy_options::overwrite_existing);
        return working;
    };
    const auto firstNodeName = [&](const std::string& path) {
        ProjectPtr project(BILLAPI_NewBillProject());
        EXPECT_TRUE(project->LoadProject(Host(path), L"", 0)) << project->GetLastError();
        IItemLayerManager* layer = project->GetTableContainer()->GetItemLayer(1);
        return layer && layer->GetItemCount() > 0 ? layer->GetItem(0)->GetName() : std::wstring();
    };
    CCreateBillProject creation;
    auto& settings = *creation.GetSettings();
    settings.put(L"应用程序根目录", Host(m_installation.home()));
    settings.put(L"工程模板", L"a.xmd");
    settings.put(L"模板路径", Host(m_installation.templateFolder()) + L"\\");
    settings.put(L"新建工程阶段", L"工程量清单导招标");
    creation.PrepareFolders();
    std::wstring error;
    ASSERT_TRUE(creation.ImportBoqOptions(Host(Boq()), error)) << error;
    replaceBill();
    std::string working = workingCopy();
    ASSERT_TRUE(creation.ConvertImportedBoq(Host(Boq()), Host(working), error)) << error;
    EXPECT_EQ(firstNodeName(working), L"主变压器系统") << "the copy made before the bill changed";
    EXPECT_TRUE(WorkingCopiesLeft().empty());

    // Without options read first, or for another file, the conversion copies the bill itself.
    working = workingCopy();
    ASSERT_TRUE(creation.ConvertImportedBoq(Host(Boq()), Host(working), error)) << error;
    EXPECT_EQ(firstNodeName(working), L"换掉的分部");
    const std::string other = m_installation.scratch().file("另一清单.xmd");
    std::filesystem::copy_file(Boq(), other);
    qxtest::WriteFile(Boq(), before);
    ASSERT_TRUE(creation.ImportBoqOptions(Host(Boq()), error)) << error;
    working = workingCopy();
    ASSERT_TRUE(creation.ConvertImportedBoq(Host(other), Host(working), error)) << error;
    EXPECT_EQ(firstNodeName(working), L"换掉的分部") << "the other file, not the copy of the first";
    EXPECT_TRUE(WorkingCopiesLeft().empty());
}

// The stage decides both flags: a file converted once for a tender control price and
// imported again for a bid quotation loses its tender marks, and the reverse.
TEST_F(ImportTest, TheStageSetsItsImportFlagAndClearsTheOther)
{
    for (const bool bid : {false, true}) {
        CraftImported(m_installation, Boq());
        {
            ProjectPtr project(BILLAPI_NewBillProject());
            ASSERT_TRUE(project->LoadProject(Host(Boq()), L"", 1));
            IItemLayerNode* node = project->GetTableContainer()->GetItemLayer(1)->GetItem(0);
            node->SetBidImportFlag(!bid);
            node->SetTenderImportFlag(bid);
            node->GetBillItem(0)->SetBidImportFlag(!bid);
            node->GetBillItem(0)->SetTenderImportFlag(bid);
            ICostTableRecord* row = project->GetTableContainer()->GetCostTable(1)->GetRootRecord()->GetChild(0);
            row->SetBidImportFlag(!bid);
            row->SetTenderImportFlag(bid);
            ASSERT_TRUE(project->SaveAs(L""));
        }
        ASSERT_EQ(Create(ImportItems(bid ? L"工程量清单导投标" : L"工程量清单导招标")), Host(Target())) << bid;
        ProjectPtr project = OpenProject(Target());
        ASSERT_NE(project, nullptr);
        IItemLayerNode* node = project->GetTableContainer()->GetItemLayer(1)->GetItem(0);
        ICostTableRecord* row = project->GetTableContainer()->GetCostTable(1)->GetRootRecord()->GetChild(0);
        for (const auto& [what, bidFlag, tenderFlag] :
             {std::tuple{"node", node->GetBidImportFlag(), node->GetTenderImportFlag()},
              std::tuple{"item", node->GetBillItem(0)->GetBidImportFlag(), node->GetBillItem(0)->GetTenderImportFlag()},
              std::tuple{"row", row->GetBidImportFlag(), row->GetTenderImportFlag()}}) {
            EXPECT_EQ(bidFlag, bid) << what << " " << bid;
            EXPECT_EQ(tenderFlag, !bid) << what << " " << bid;
        }
    }
}

// A bill of quantities that is open as a project elsewhere (its lock held) is read as
// it lies on disk, and stays open and unchanged.
TEST_F(ImportTest, AnImportedFileOpenElsewhereIsReadAsItStands)
{
    ProjectPtr open(BILLAPI_NewBillProject());
    ASSERT_TRUE(open->LoadProject(Host(Boq()), L"", 1)) << open->GetLastError();
    const std::string before = qxtest::ReadFile(Boq());
    StderrCapture err;
    ASSERT_EQ(Create(ImportItems(L"工程量清单导招标")), Host(Target()));
    EXPECT_TRUE(Messages(err.lines()).empty());
    EXPECT_EQ(qxtest::ReadFile(Boq()), before);
    EXPECT_TRUE(WorkingCopiesLeft().empty());
    EXPECT_EQ(OpenProject(Target())->GetTableContainer()->GetItemLayer(1)->GetItem(0)->GetName(), L"主变压器系统");
    EXPECT_TRUE(open->IsOpen());
}

TEST(ImportConvert, MissingFilesGiveTheirTexts)
{
    auto settings = std::make_shared<rcp::wizard::DialogSettings>(L"");
    CTBUpdateDZBSProject converter(settings, false);
    std::wstring error;
    EXPECT_FALSE(converter.Convert(L"\\no\\such\\清单.trpt", L"\\no\\such\\模板.trpt", error));
    EXPECT_EQ(error, L"工程量清单工程文件不存在！");
}

} // namespace

namespace {

using namespace createtest;
using namespace VemoProjectLib;

// The other-tender rates of a 变电 project: the standard template names the item
// division template, whose name carries the words the project's attributes replace.
class MatchTest : public ::testing::Test {
protected:
    MatchTest()
    {
        const std::string standard = m_installation.file("Template/工程模板/标准工程/变电工程");
        std::filesystem::create_directories(standard);
        qxtest::WriteFile(standard + "/标准[变电][工程量清单]工程.xmd",
                          "<Template><TemplateFile><Item 名称=\"其他招标项目划分模板\" "
                          "值=\"Template\\其他招标\\[清单规范][项目类别]项目划分.xml\"/></TemplateFile></Template>");
        std::filesystem::create_directories(m_installation.file("Template/其他招标"));
        m_path = m_installation.scratch().file("清单.xmd");
        std::filesystem::copy_file(m_installation.templateFolder() + "/" + TemplateName, m_path);
        ProjectPtr project(BILLAPI_NewBillProject());
        EXPECT_TRUE(project->LoadProject(Host(m_path), L"", 1));
        IBillProjectInfo* info = project->GetCommonPart()->GetProjectInfo();
        EXPECT_TRUE(info->SetInfo(ProjectInfoEnumToText(4), L"2017版", L""));
        EXPECT_TRUE(project->SaveAs(L""));
    }
    void WriteRates(const std::string& body)
    {
        qxtest::WriteFile(m_installation.file("Template/其他招标/[2017版][其他招标]项目划分.xml"), body);
    }

    Installation m_installation;
    CreationHost m_host;
    std::string m_path;
};

TEST_F(MatchTest, RowsUnderATotalAndChildrenOfGroupsTakeTheirValues)
{
    WriteRates("<Root><Group><Row 代码=\"ZBDLF\" 计算式=\"ZJF\" CostRate=\"1.5\"/></Group>"
               "<Row 代码=\"JRG\" 计算式=\"RGF\" CostRate=\"3\"/></Root>");
    auto settings = std::make_shared<rcp::wizard::DialogSettings>(L"");
    CTBUpdateDZBSProject converter(settings, false);
    std::wstring error;
    ASSERT_TRUE(converter.OpenImported(Host(m_path), error)) << error;
    IBillProject* project = converter.GetImported();
    ASSERT_EQ(project->GetCommonPart()->GetProjectInfo()->GetProfession(), 1);
    ICostTableRecord* root = project->GetTableContainer()->AddCostTable(2)->GetRootRecord();
    root->SetRecordType(-1);
    // ZGJ reached before the -1 root: amount and "100", whatever the row's own code.
    ICostTableRecord* total = root->InsertChild(0);
    total->SetCode(L"ZGJ");
    ICostTableRecord* deep = total->InsertChild(0)->InsertChild(0);
    deep->SetCode(L"ZBDLF");
    deep->SetAmount(88);
    // A heading of type -1 between: the row is not under the total.
    ICostTableRecord* heading = total->InsertChild(1);
    heading->SetRecordType(-1);
    ICostTableRecord* below = heading->InsertChild(0);
    below->SetFormula(L"RGF");
    below->SetSecondValue(L"0");
    // A kind-16 group: a rate from the map, an unknown code, a "0" second value.
    ICostTableRecord* group = root->InsertChild(1);
    group->SetRecordKind(16);
    ICostTableRecord* rated = group->InsertChild(0);
    rated->SetCode(L"ZBDLF");
    ICostTableRecord* unknown = group->InsertChild(1);
    unknown->SetCode(L"无此代码");
    unknown->SetSecondValue(L"7");

    converter.MatchImportedCostRecords();
    EXPECT_EQ(deep->GetSecondValue(), L"88");
    EXPECT_EQ(deep->GetFormula(), L"100");
    EXPECT_EQ(below->GetFormula(), L"RGF");
    EXPECT_EQ(below->GetSecondValue(), L"0"); // not under a kind-16 or kind-32 row
    EXPECT_EQ(rated->GetSecondValue(), L"ZJF");
    EXPECT_EQ(rated->GetFormula(), L"1.5");
    EXPECT_EQ(unknown->GetSecondValue(), L"");
    EXPECT_EQ(unknown->GetFormula(), L"100");
    converter.CloseBoth();
}

// The service's answers for the children of kind-16 and kind-32 rows, and nothing asked
// for other rows; a "0" second value cleared below such rows only.
TEST_F(MatchTest, TheServiceFormulaOfGroupChildrenAndZeroSecondValues)
{
    WriteRates("<Root><Row 代码=\"JRG1\" 计算式=\"RGF\" CostRate=\"3\"/></Root>");
    auto service = std::make_shared<templatetest::CRecordingTemplateConfigService>();
    using Answer = templatetest::CRecordingTemplateConfigService::Answer;
    service->answers[L"JRG1"] = Answer::Formula(L"", L"工日单价");
    service->answers[L"ZCBF"] = Answer::Formula(L"ZYGC*1.5");
    service->answers[L"CS01"] = Answer::Formula(L"不应问到");
    m_host.context().registerService(L"QD_配置模板服务", service, sof::framework::Properties());

    auto settings = std::make_shared<rcp::wizard::DialogSettings>(L"");
    CTBUpdateDZBSProject converter(settings, false);
    std::wstring error;
    ASSERT_TRUE(converter.OpenImported(Host(m_path), error)) << error;
    IBillProject* project = converter.GetImported();
    project->GetCommonPart()->GetProjectInfo()->SetInfo(L"插件名称", L"变电", L"");
    ICostTableRecord* root = project->GetTableContainer()->AddCostTable(16)->GetRootRecord();
    root->SetRecordType(-1);
    ICostTableRecord* plain = root->InsertChild(0);
    plain->SetCode(L"CS01");
    ICostTableRecord* daywork = root->InsertChild(1);
    daywork->SetRecordKind(16);
    ICostTableRecord* labour = daywork->InsertChild(0);
    labour->SetCode(L"JRG1");
    labour->SetNumber(50);
    // A kind-32 row that is itself a total: its child's amount 0 becomes "0", then "".
    ICostTableRecord* service32 = root->InsertChild(2);
    service32->SetRecordKind(32);
    service32->SetCode(L"ZLJE");
    ICostTableRecord* fee = service32->InsertChild(0);
    fee->SetCode(L"ZCBF");
    // The same under a total without a kind: the "0" stays.
    ICostTableRecord* total = root->InsertChild(3);
    total->SetCode(L"ZGJ");
    ICostTableRecord* zero = total->InsertChild(0);
    zero->SetCode(L"ZG1");

    converter.MatchImportedCostRecords();
    EXPECT_EQ(labour->GetSecondValue(), L"RGF");
    EXPECT_EQ(labour->GetFormula(), L"50*工日单价") << "an empty answer: the number, \"*\" and the suffix";
    EXPECT_EQ(fee->GetFormula(), L"100") << "under a total the service is not asked";
    EXPECT_EQ(fee->GetSecondValue(), L"");
    EXPECT_EQ(zero->GetFormula(), L"100");
    EXPECT_EQ(zero->GetSecondValue(), L"0");
    EXPECT_EQ(plain->GetFormula(), L"");
    EXPECT_EQ(service->Lookups(), std::vector<std::wstring>{L"FindFormula JRG1"});
    ASSERT_EQ(service->calls.size(), 1u);
    const auto& conditions = service->calls[0].conditions;
    EXPECT_EQ(conditions.at(L"记录类型"), L"费用记录");
    EXPECT_EQ(conditions.at(L"清单规范"), L"2017版");
    EXPECT_EQ(conditions.at(L"插件名称"), L"变电");
    EXPECT_EQ(service->calls[0].reserved, L"");
    converter.CloseBoth();
}

// A word of the template name that would bring a separator into the path gives no
// rates (logged); the rows are matched as unknown codes.
TEST_F(MatchTest, AWordWithASeparatorReadsNoRates)
{
    std::filesystem::create_directories(m_installation.file("Template/其他招标/[2017版"));
    qxtest::WriteFile(m_installation.file("Template/其他招标/[2017版/子][其他招标]项目划分.xml"),
                      "<Root><Row 代码=\"JRG1\" 计算式=\"RGF\" CostRate=\"3\"/></Root>");
    auto settings = std::make_shared<rcp::wizard::DialogSettings>(L"");
    CTBUpdateDZBSProject converter(settings, false);
    std::wstring error;
    ASSERT_TRUE(converter.OpenImported(Host(m_path), error)) << error;
    IBillProject* project = converter.GetImported();
    project->GetCommonPart()->GetProjectInfo()->SetInfo(ProjectInfoEnumToText(4), L"2017版\\子", L"");
    ICostTableRecord* group = project->GetTableContainer()->AddCostTable(16)->GetRootRecord()->InsertChild(0);
    group->SetRecordKind(16);
    ICostTableRecord* labour = group->InsertChild(0);
    labour->SetCode(L"JRG1");
    qxtest::LogCapture log;
    converter.MatchImportedCostRecords();
    EXPECT_EQ(labour->GetSecondValue(), L"");
    EXPECT_EQ(labour->GetFormula(), L"100");
    bool logged = false;
    for (const std::wstring& line : log.lines())
        logged = logged || line.find(L"2017版\\子") != std::wstring::npos;
    EXPECT_TRUE(logged);
    converter.CloseBoth();
}

TEST_F(MatchTest, ARateTemplateWithoutRootFailsTheConversionAndLeavesNothing)
{
    // The name the conversion of this bill gives it: the creation's settings name no
    // bill standard.
    const std::string rates = m_installation.file("Template/其他招标/[][其他招标]项目划分.xml");
    qxtest::WriteFile(rates, "");
    CCreateBillProject creation;
    auto& settings = *creation.GetSettings();
    settings.put(L"应用程序根目录", Host(m_installation.home()));
    settings.put(L"工程模板", L"a.xmd");
    settings.put(L"新建工程阶段", L"工程量清单导招标");
    creation.PrepareFolders();
    // The working copy with its cost template, which the conversion copies.
    const std::string working = m_installation.scratch().file("working.trpt");
    const auto writeWorking = [&] {
        std::filesystem::copy_file(m_installation.templateFolder() + "/" + TemplateName, working,
                                   std::filesystem::copy_options::overwrite_existing);
        ProjectPtr project(BILLAPI_NewBillProject());
        ASSERT_TRUE(project->LoadProject(Host(working), L"", 1));
        project->GetTableContainer()->AddCostTable(1024)->GetRootRecord()->InsertChild(0)->SetCode(L"HJ");
        ASSERT_TRUE(project->SaveAs(L""));
    };
    writeWorking();
    std::wstring error;
    // Without cost rows the rate file is never read.
    ASSERT_TRUE(creation.ConvertImportedBoq(Host(m_path), Host(working), error)) << error;
    EXPECT_TRUE(WorkingCopiesLeft().empty());
    writeWorking();
    {
        ProjectPtr project(BILLAPI_NewBillProject());
        ASSERT_TRUE(project->LoadProject(Host(m_path), L"", 1));
        project->GetTableContainer()->AddCostTable(1)->GetRootRecord()->InsertChild(0);
        ASSERT_TRUE(project->SaveAs(L""));
    }
    const std::string before = qxtest::ReadFile(m_path);
    const std::string workingBefore = qxtest::ReadFile(working);
    EXPECT_FALSE(creation.ConvertImportedBoq(Host(m_path), Host(working), error));
    EXPECT_EQ(error.rfind(L"无法解析的文件：" + Host(rates) + L"（", 0), 0u) << testing::PrintToString(error);
    EXPECT_TRUE(WorkingCopiesLeft().empty());
    EXPECT_EQ(qxtest::ReadFile(m_path), before);
    EXPECT_EQ(qxtest::ReadFile(working), workingBefore);

    // Missing, it is what a missing template file is everywhere: the conversion goes on
    // and the creation names it in its warning.
    std::filesystem::remove(rates);
    EXPECT_TRUE(creation.ConvertImportedBoq(Host(m_path), Host(working), error)) << testing::PrintToString(error);
    EXPECT_TRUE(WorkingCopiesLeft().empty());
    EXPECT_EQ(qxtest::ReadFile(m_path), before);
}

} // namespace

namespace {

using namespace createtest;
using namespace VemoProjectLib;

TEST(ImportConvert, CalculationSettingsAreCopiedForALineProjectOnly)
{
    Installation installation;
    const std::string imported = installation.scratch().file("清单.trpt");
    const std::string target = installation.scratch().file("模板.trpt");
    const auto write = [&](const std::string& path, int profession, const wchar_t* digits) {
        std::filesystem::copy_file(installation.templateFolder() + "/" + TemplateName, path,
                                   std::filesystem::copy_options::overwrite_existing);
        ProjectPtr project(BILLAPI_NewBillProject());
        ASSERT_TRUE(project->LoadProject(Host(path), L"", 1));
        IBillProjectInfo* info = project->GetCommonPart()->GetProjectInfo();
        info->SetProfession(profession);
        info->GetCalcComponents().at(0)->SetValue(L"小数位数", digits);
        ASSERT_TRUE(project->SaveAs(L""));
    };
    for (const int profession : {0, 1}) {
        write(imported, profession, L"4");
        write(target, profession, L"2");
        auto settings = std::make_shared<rcp::wizard::DialogSettings>(L"");
        CTBUpdateDZBSProject converter(settings, false);
        std::wstring error;
        ASSERT_TRUE(converter.OpenImported(Host(imported), error)) << error;
        ASSERT_TRUE(converter.OpenTarget(Host(target), error)) << error;
        ASSERT_TRUE(converter.CopyCalcSettings());
        EXPECT_EQ(converter.GetImported()->GetCommonPart()->GetProjectInfo()->GetCalcComponents().at(0)->GetValue(
                      L"小数位数"),
                  profession == 0 ? L"2" : L"4")
            << profession;
    }
}

} // namespace
