// The calculation working on the product's own projects: a few bill items of a created
// and of an imported project of each profession are priced through the model, as the
// estimator's pricing would, and every base, every row of every cost table and fee table
// and the total follow. The expected amounts are reckoned by hand from the items' prices,
// the location's and the altitude's coefficients and the rates the rule files give for
// the request's conditions; none is read from the calculation.

#include "../e2e/HostProcess.h"
#include "ProjectReading.h"
#include "TestEnv.h"

#include "qxservices/ProjectCalcService.h"
#include "tessel/HostPath.h"
#include "tessel/Utf8.h"
#include "vemo/model/BillApi.h"
#include "vemo/model/BillProject.h"
#include "vemo/model/CostTable.h"
#include "vemo/model/Enums.h"
#include "vemo/model/FeeTables.h"
#include "vemo/model/ItemLayer.h"
#include "vemo/model/TableContainer.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

namespace {

using namespace VemoProjectLib;
using producttest::Created;

// A bill item and its price per unit. With a node path it is a new item there (in the
// bill of quantities, for an import); without, the item of that code the project has.
struct PricedItem {
    unsigned layer;
    std::vector<std::wstring> path;
    const wchar_t* code;
    const wchar_t* name;
    double quantity, unit, labour, material, machinery, owner;
};

struct TableAmounts {
    const wchar_t* table; // a cost table's kind text, or a fee table's name
    std::vector<std::pair<const wchar_t*, double>> rows;
};

enum class Source {
    Request,  // the example request itself (an import request names a shipped bill)
    LineBill, // the line bill of quantities of the request stem, with the items, into a bid
};

struct PricedCase {
    const char* name;
    Source source;
    const char* request; // file, or the request stem for LineBill
    std::vector<PricedItem> items;
    std::vector<std::pair<const wchar_t*, double>> bases; // project parameters
    std::vector<TableAmounts> amounts;                    // every row of every table
};

void PrintTo(const PricedCase& value, std::ostream* os) { *os << value.name; }

IItemLayerNode* NodeAt(IBillProject* project, const PricedItem& item)
{
    IItemLayerManager* layer = project->GetTableContainer()->GetItemLayer(item.layer);
    IItemLayerNode* node = nullptr;
    for (const std::wstring& name : item.path) {
        IItemLayerNode* next = nullptr;
        const int count = node ? node->GetSubNodeCount() : layer ? layer->GetItemCount() : 0;
        for (int i = 0; i < count && !next; ++i) {
            IItemLayerNode* candidate = node ? node->GetSubNode(i) : layer->GetItem(i);
            if (candidate->GetName() == name)
                next = candidate;
        }
        EXPECT_NE(next, nullptr) << tessel::text::ToUtf8(name);
        if (!next)
            return nullptr;
        node = next;
    }
    return node;
}

IBillItem* AddItem(IBillProject* project, const PricedItem& wanted)
{
    IItemLayerNode* node = NodeAt(project, wanted);
    if (!node)
        return nullptr;
    IBillItem* item = node->InsertBillItem(node->GetBillItemCount());
    item->SetCode(wanted.code);
    item->SetName(wanted.name);
    item->SetQuantity(wanted.quantity);
    return item;
}

IBillItem* ItemOfCode(IBillProject* project, const PricedItem& wanted)
{
    std::vector<IBillNode*> nodes;
    if (IItemLayerManager* layer = project->GetTableContainer()->GetItemLayer(wanted.layer))
        layer->Enumerate(nodes);
    for (IBillNode* node : nodes)
        if (auto* item = dynamic_cast<IBillItem*>(node); item && item->GetCode() == wanted.code)
            return item;
    ADD_FAILURE() << "no bill item " << tessel::text::ToUtf8(wanted.code);
    return nullptr;
}

// The project of the case, as the creation made it: "" or the reason it is not there.
std::string Create(const PricedCase& c, const std::string& folder, const std::string& target)
{
    const std::string requests = qxtest::SourceDir() + "/examples/requests/";
    std::string request = requests + c.request;
    if (c.source == Source::LineBill) {
        // The product's own bill of quantities, with the items, unpriced, as the tenderer
        // hands it on, and the bid request that names it.
        const std::string bill = folder + "/清单.xmd";
        const qxtest::ProcessResult made = qxtest::RunHost(
            folder + "/user", {"create", requests + c.request + "-工程量清单.xml", "--target", bill});
        if (made.exitCode != 0)
            return made.err;
        {
            Created boq;
            if (!boq.project->LoadProject(tessel::path::FromPosix(bill), L"", 1))
                return "the bill does not open";
            for (const PricedItem& item : c.items)
                if (!AddItem(boq.project, item))
                    return "no node for an item";
            if (!boq.project->SaveAs(L""))
                return "the bill is not saved";
        }
        std::string text = qxtest::ReadFile(requests + c.request + "-投标报价.xml");
        for (const auto& [from, to] :
             {std::pair<std::string, std::string>{"值=\"投标报价\"", "值=\"工程量清单导投标\""},
              {"名称=\"工程量清单文件\" 值=\"\"",
               "名称=\"工程量清单文件\" 值=\"" + tessel::text::ToUtf8(tessel::path::FromPosix(bill)) + "\""}}) {
            const std::size_t at = text.find(from);
            if (at == std::string::npos)
                return "the request has no " + from;
            text.replace(at, from.size(), to);
        }
        request = folder + "/导投标.xml";
        qxtest::WriteFile(request, text);
    }
    const qxtest::ProcessResult result = qxtest::RunHost(folder + "/user", {"create", request, "--target", target});
    return result.exitCode == 0 ? std::string() : result.err;
}

class PricedProject : public testing::TestWithParam<PricedCase> {};

TEST_P(PricedProject, EveryBaseRowAndTotalFollowsThePricedItems)
{
    const PricedCase& c = GetParam();
    const std::string folder = qxtest::IsolatedUserFolder() + "/priced-" + c.name;
    std::filesystem::create_directories(folder);
    const std::string target = folder + "/工程.xmd";
    const std::string problem = Create(c, folder, target);
    ASSERT_EQ(problem, "");

    Created created;
    ASSERT_TRUE(created.project->LoadProject(tessel::path::FromPosix(target), L"", 1));
    IBillProject* project = created.project;
    const bool inserted = c.source == Source::Request && !c.items.front().path.empty();
    for (const PricedItem& wanted : c.items) {
        IBillItem* item = inserted ? AddItem(project, wanted) : ItemOfCode(project, wanted);
        ASSERT_NE(item, nullptr);
        item->SetPrice(BillPrice::Unit, wanted.unit);
        item->SetPrice(BillPrice::Labour, wanted.labour);
        item->SetPrice(BillPrice::Material, wanted.material);
        item->SetPrice(BillPrice::Machinery, wanted.machinery);
        item->SetPrice(BillPrice::OwnerSupplied, wanted.owner);
    }
    std::wstring error;
    ASSERT_TRUE(qxservices::RecalculateProject(project, error)) << tessel::text::ToUtf8(error);

    qxservices::CalculationReport report;
    ASSERT_TRUE(qxservices::CalculateProject(project, report, error));
    std::map<std::wstring, double> bases(report.parameters.begin(), report.parameters.end());
    for (const auto& [code, value] : c.bases)
        EXPECT_DOUBLE_EQ(bases[code], value) << tessel::text::ToUtf8(code);
    EXPECT_EQ(bases.size(), c.bases.size()) << "every parameter is a base some row uses";

    // Every row of every table has its hand-reckoned amount, and each one is checked.
    std::map<std::pair<std::wstring, std::wstring>, double> expected;
    for (const TableAmounts& table : c.amounts)
        for (const auto& [code, amount] : table.rows)
            expected[{table.table, code}] = amount;
    std::size_t checked = 0;
    const auto walk = [&](const std::wstring& table, ICostTableRecord* root, auto&& self) -> void {
        for (int i = 0; root && i < root->GetChildCount(); ++i) {
            ICostTableRecord* row = root->GetChild(i);
            const auto found = expected.find({table, row->GetCode()});
            if (found == expected.end()) {
                ADD_FAILURE() << "no amount reckoned for " << tessel::text::ToUtf8(table + L" " + row->GetCode());
            } else {
                EXPECT_NEAR(row->GetAmount(), found->second, 0.001) << tessel::text::ToUtf8(table + L" " + row->GetCode());
                ++checked;
            }
            self(table, row, self);
        }
    };
    ITableContainer* tables = project->GetTableContainer();
    for (unsigned kind : tables->GetCostTableKinds())
        walk(bpBillItemCostTypeEnumToText(kind), tables->GetCostTable(kind)->GetRootRecord(), walk);
    IReckonTableCollection* fees = project->GetFeeTableContainer()->GetFeeTables();
    for (int i = 0; i < fees->GetChildCount(); ++i)
        if (auto* fee = dynamic_cast<IReckonTable*>(fees->GetChild(i)))
            walk(fee->GetTableName(), fee->GetRootRecord(), walk);
    EXPECT_EQ(checked, expected.size()) << "a reckoned row the project does not have";
}

const PricedCase kPricedCases[] = {
        // 江苏: 建筑人工 1.16, 人工 1.14, 材料 1.03, 机械 1.04; 220 kV, class Ⅰ
        {"substation created", Source::Request, "某220kV变电站新建工程-招标控制价.xml",
            {{0x40, {L"主要生产工程", L"主控通信楼"}, L"T1", L"现浇混凝土设备基础", 100, 700, 120, 430, 40, 0},
             {0x100, {L"主变压器系统", L"主变压器"}, L"T2", L"主变压器安装", 2, 150000, 50000, 30000, 40000, 8000000},
             {0x200, {L"设备拆除"}, L"T3", L"原有设备拆除", 1, 9000, 5000, 0, 3000, 0}},
            {{L"JZFBFX", 73370}, {L"AZFBFX", 319000}, {L"CCFBFX", 9820}, {L"YWFBFX", 0}, {L"JZZJF", 62370},
             {L"JZRGF", 13920}, {L"JZJXF", 4160}, {L"AZRGF", 114000}, {L"AZJXF", 83200}, {L"CCRGF", 5700},
             {L"CCJXF", 3120}, {L"JGCL", 16000000}},
            {{L"措施建筑", {{L"CS01", 1621.62}, {L"CS02", 498.96}, {L"CS03", 124.74}, {L"CS04", 374.22}, {L"CS05", 0},
                 {L"CS06", 1247.4}, {L"CS07", 249.48}, {L"CS08", 13.92}, {L"CS09", 41.76}, {L"CS10", 0},
                 {L"CS11", 0}, {L"CS12", 0}, {L"CS13", 0}, {L"CS16", 0}, {L"DJCS", 0}}},
             {L"措施安装", {{L"CS01", 20520}, {L"CS02", 3990}, {L"CS03", 2280}, {L"CS04", 4560}, {L"CS05", 0},
                 {L"CS06", 11400}, {L"CS07", 3420}, {L"CS08", 570}, {L"CS09", 570}, {L"CS12", 0}, {L"CS16", 0},
                 {L"DJCS", 0}}},
             {L"措施拆除", {{L"CS01", 1026}, {L"CS02", 199.5}, {L"CS03", 114}, {L"CS04", 228}, {L"CS05", 0},
                 {L"CS06", 570}, {L"CS07", 171}, {L"CS12", 0}, {L"CS16", 0}, {L"DJCS", 0}}},
             {L"其他招标", {{L"QT1", 40219}, {L"QT2.1", 0}, {L"QT2.2", 0}, {L"QT2", 0}, {L"QT3.1.1", 0},
                 {L"QT3.1.2", 0}, {L"QT3.1", 0}, {L"QT3.2", 0}, {L"QT3.3", 0}, {L"QT3", 0}, {L"QT4.1", 0},
                 {L"QT4.2", 160000}, {L"QT4.3", 0}, {L"QT4", 160000}, {L"QT5", 80000}, {L"QT6", 0}}},
             {L"规费建筑", {{L"GF1.1", 2227.2}, {L"GF1.2", 69.6}, {L"GF1.3", 1113.6}, {L"GF1.4", 139.2},
                 {L"GF1", 3549.6}, {L"GF2", 1670.4}, {L"GF3", 0}, {L"GF4", 0}}},
             {L"规费安装", {{L"GF1.1", 18240}, {L"GF1.2", 570}, {L"GF1.3", 9120}, {L"GF1.4", 1140}, {L"GF1", 29070},
                 {L"GF2", 13680}, {L"GF3", 0}, {L"GF4", 0}}},
             {L"规费拆除", {{L"GF1.1", 912}, {L"GF1.2", 28.5}, {L"GF1.3", 456}, {L"GF1.4", 57}, {L"GF1", 1453.5},
                 {L"GF2", 684}, {L"GF3", 0}, {L"GF4", 0}}},
             {L"工程费用", {{L"FBJZ", 73370}, {L"FBAZ", 319000}, {L"FBCC", 9820}, {L"FBYW", 0}, {L"FBFX", 402190},
                 {L"CSJZ", 4172.1}, {L"CSAZ", 47310}, {L"CSCC", 2308.5}, {L"CSAQ", 23167.62}, {L"CSXMF", 53790.6},
                 {L"ZLJE", 40219}, {L"ZYGC", 0}, {L"JRG", 0}, {L"ZCBF", 160000}, {L"BGF", 80000},
                 {L"QTXMF", 280219}, {L"GFJZ", 5220}, {L"GFAZ", 42750}, {L"GFCC", 2137.5}, {L"GF", 50107.5},
                 {L"SJ", 70767.64}, {L"HJ", 857074.74}}},
             {L"建筑取费表", {{L"A", 13920}, {L"B", 44290}, {L"C", 4160}, {L"D", 62370}, {L"G", 4989.6}, {L"H", 0},
                 {L"J", 3367.98}, {L"ZHDJ", 70727.58}}},
             {L"安装取费表", {{L"A", 114000}, {L"B", 61800}, {L"C", 83200}, {L"D", 259000}, {L"G", 68400}, {L"H", 2072},
                 {L"J", 16473.6}, {L"ZHDJ", 345945.6}}},
             {L"拆除取费表", {{L"A", 5700}, {L"B", 0}, {L"C", 3120}, {L"D", 8820}, {L"G", 3420}, {L"H", 70.56},
                 {L"J", 615.53}, {L"ZHDJ", 12926.09}}},
             {L"余物清理取费表", {{L"A", 0}, {L"B", 0}, {L"C", 0}, {L"D", 0}, {L"G", 0}, {L"H", 0}, {L"J", 0},
                 {L"ZHDJ", 0}}}}},
        // the shipped bill into a bid; its provisional sum, prime cost and daywork
        {"substation imported", Source::Request, "某220kV变电站新建工程-工程量清单导投标.xml",
            {{0x40, {}, L"BJ1101A14001", L"", 186.5, 685, 120, 430, 35, 0},
             {0x100, {}, L"BA1101A11001", L"", 2, 186000, 52000, 38000, 56000, 7800000},
             {0x200, {}, L"BC1101A11001", L"", 1, 8600, 4800, 300, 2600, 0}},
            {{L"JZFBFX", 134000.25}, {L"AZFBFX", 393320}, {L"CCFBFX", 9385}, {L"YWFBFX", 0}, {L"JZZJF", 115350.25},
             {L"JZRGF", 25960.8}, {L"JZJXF", 6788.6}, {L"AZRGF", 118560}, {L"AZJXF", 116480}, {L"CCRGF", 5472},
             {L"CCJXF", 2704}, {L"JGCL", 15600000}},
            {{L"措施建筑", {{L"CS01", 2999.11}, {L"CS02", 922.8}, {L"CS03", 230.7}, {L"CS04", 692.1}, {L"CS05", 0},
                 {L"CS06", 2307.01}, {L"CS07", 461.4}, {L"CS08", 25.96}, {L"CS09", 77.88}, {L"CS10", 0},
                 {L"CS11", 0}, {L"CS12", 0}, {L"CS13", 0}, {L"CS16", 0}, {L"DJCS", 0}, {L"ZLXM", 0}}},
             {L"措施安装", {{L"CS01", 21340.8}, {L"CS02", 4149.6}, {L"CS03", 2371.2}, {L"CS04", 4742.4}, {L"CS05", 0},
                 {L"CS06", 11856}, {L"CS07", 3556.8}, {L"CS08", 592.8}, {L"CS09", 592.8}, {L"CS12", 0},
                 {L"CS16", 0}, {L"DJCS", 0}, {L"ZLXM", 0}}},
             {L"措施拆除", {{L"CS01", 984.96}, {L"CS02", 191.52}, {L"CS03", 109.44}, {L"CS04", 218.88}, {L"CS05", 0},
                 {L"CS06", 547.2}, {L"CS07", 164.16}, {L"CS12", 0}, {L"CS16", 0}, {L"DJCS", 0}, {L"ZLXM", 0}}},
             {L"其他招标", {{L"ZL1", 800000}, {L"ZL2", 500000}, {L"ZLJE", 1300000}, {L"QT1", 1300000}, {L"QT2.1", 0},
                 {L"ZG1", 600000}, {L"ZG2", 150000}, {L"ZGJ", 750000}, {L"QT2.2", 750000}, {L"QT2", 750000},
                 {L"QT3.1.1", 6000}, {L"QT3.1.2", 5400}, {L"QT3.1", 11400}, {L"QT3.2.1", 9600}, {L"QT3.2", 9600},
                 {L"QT3.3.1", 13500}, {L"QT3.3", 13500}, {L"QT3", 34500}, {L"QT4.1", 11250}, {L"QT4.2", 156000},
                 {L"QT4.3", 11250}, {L"QT4", 178500}, {L"QT5", 78000}, {L"QT6", 0}, {L"ZLXM", 0}}},
             {L"规费建筑", {{L"GF1.1", 4153.73}, {L"GF1.2", 129.8}, {L"GF1.3", 2076.86}, {L"GF1.4", 259.61},
                 {L"GF1", 6620}, {L"GF2", 3115.3}, {L"GF3", 0}, {L"GF4", 0}, {L"ZLXM", 0}}},
             {L"规费安装", {{L"GF1.1", 18969.6}, {L"GF1.2", 592.8}, {L"GF1.3", 9484.8}, {L"GF1.4", 1185.6},
                 {L"GF1", 30232.8}, {L"GF2", 14227.2}, {L"GF3", 0}, {L"GF4", 0}, {L"ZLXM", 0}}},
             {L"规费拆除", {{L"GF1.1", 875.52}, {L"GF1.2", 27.36}, {L"GF1.3", 437.76}, {L"GF1.4", 54.72},
                 {L"GF1", 1395.36}, {L"GF2", 656.64}, {L"GF3", 0}, {L"GF4", 0}, {L"ZLXM", 0}}},
             {L"工程费用", {{L"FBJZ", 134000.25}, {L"FBAZ", 393320}, {L"FBCC", 9385}, {L"FBYW", 0},
                 {L"FBFX", 536705.25}, {L"CSJZ", 7716.96}, {L"CSAZ", 49202.4}, {L"CSCC", 2216.16},
                 {L"CSAQ", 25324.87}, {L"CSXMF", 59135.52}, {L"ZLJE", 1300000}, {L"ZYGC", 750000}, {L"JRG", 34500},
                 {L"ZCBF", 178500}, {L"BGF", 78000}, {L"QTXMF", 2341000}, {L"GFJZ", 9735.3}, {L"GFAZ", 44460},
                 {L"GFCC", 2052}, {L"GF", 56247.3}, {L"SJ", 269377.93}, {L"HJ", 3262466}}},
             {L"建筑取费表", {{L"A", 25960.8}, {L"B", 82600.85}, {L"C", 6788.6}, {L"D", 115350.25}, {L"G", 9228.02},
                 {L"H", 0}, {L"J", 6228.91}, {L"ZHDJ", 130807.18}}},
             {L"安装取费表", {{L"A", 118560}, {L"B", 78280}, {L"C", 116480}, {L"D", 313320}, {L"G", 71136},
                 {L"H", 2506.56}, {L"J", 19348.13}, {L"ZHDJ", 406310.69}}},
             {L"拆除取费表", {{L"A", 5472}, {L"B", 309}, {L"C", 2704}, {L"D", 8485}, {L"G", 3283.2}, {L"H", 67.88},
                 {L"J", 591.8}, {L"ZHDJ", 12427.88}}},
             {L"余物清理取费表", {{L"A", 0}, {L"B", 0}, {L"C", 0}, {L"D", 0}, {L"G", 0}, {L"H", 0}, {L"J", 0},
                 {L"ZHDJ", 0}}}}},
        // 江苏: 人工 1.18, 材料 1.04, 机械 1.05; 220 kV, class Ⅰ
        {"line created", Source::Request, "某220kV架空输电线路新建工程-招标控制价.xml",
            {{0x1, {L"基础工程", L"基础砌筑（现浇、预制基础）"}, L"X1", L"现浇基础", 500, 820, 150, 520, 60, 0},
             {0x1, {L"架线工程", L"导线架设"}, L"X2", L"导线架设 2×JL/G1A-400/35", 32.6, 85000, 26000, 9000, 30000, 120000},
             {0x200, {L"杆塔拆除"}, L"X3", L"原有杆塔拆除", 10, 6000, 3500, 0, 1800, 0}},
            {{L"XLFBFX", 3419604}, {L"CCFBFX", 67200}, {L"YWFBFX", 0}, {L"XLRGF", 1088668},
             {L"XLJXF", 1058400}, {L"CCRGF", 41300}, {L"CCJXF", 18900}, {L"JGCL", 3912000}},
            {{L"措施线路", {{L"CS01", 163300.2}, {L"CS02", 32660.04}, {L"CS03", 5443.34}, {L"CS04", 32660.04},
                 {L"CS05", 0}, {L"CS06", 76206.76}, {L"CS07", 43546.72}, {L"CS12", 0}, {L"CS14", 0}, {L"CS16", 0},
                 {L"DJCS", 0}}},
             {L"措施拆除", {{L"CS01", 6195}, {L"CS02", 1239}, {L"CS03", 206.5}, {L"CS04", 1239}, {L"CS05", 0},
                 {L"CS06", 2891}, {L"CS07", 1652}, {L"CS12", 0}, {L"CS16", 0}, {L"DJCS", 0}}},
             {L"其他招标", {{L"QT1", 348680.4}, {L"QT2.1", 0}, {L"QT2.2", 0}, {L"QT2", 0}, {L"QT3.1.1", 0},
                 {L"QT3.1.2", 0}, {L"QT3.1", 0}, {L"QT3.2", 0}, {L"QT3.3", 0}, {L"QT3", 0}, {L"QT4.1", 0},
                 {L"QT4.2", 39120}, {L"QT4.3", 0}, {L"QT4", 39120}, {L"QT5", 19560}, {L"QT6", 0}}},
             {L"规费线路", {{L"GF1.1", 174186.88}, {L"GF1.2", 5443.34}, {L"GF1.3", 87093.44}, {L"GF1.4", 10886.68},
                 {L"GF1", 277610.34}, {L"GF2", 130640.16}, {L"GF3", 0}, {L"GF4", 0}}},
             {L"规费拆除", {{L"GF1.1", 6608}, {L"GF1.2", 206.5}, {L"GF1.3", 3304}, {L"GF1.4", 413}, {L"GF1", 10531.5},
                 {L"GF2", 4956}, {L"GF3", 0}, {L"GF4", 0}}},
             {L"工程费用", {{L"FBXL", 3419604}, {L"FBCC", 67200}, {L"FBYW", 0}, {L"FBFX", 3486804},
                 {L"CSXL", 353817.1}, {L"CSCC", 13422.5}, {L"CSAQ", 169495.2}, {L"CSXMF", 367239.6},
                 {L"ZLJE", 348680.4}, {L"ZYGC", 0}, {L"JRG", 0}, {L"ZCBF", 39120}, {L"BGF", 19560},
                 {L"QTXMF", 407360.4}, {L"GFXL", 408250.5}, {L"GFCC", 15487.5}, {L"GF", 423738},
                 {L"SJ", 421662.78}, {L"HJ", 5106804.78}}},
             {L"线路取费表", {{L"A", 1088668}, {L"B", 575536}, {L"C", 1058400}, {L"D", 2722604}, {L"G", 489900.6},
                 {L"H", 0}, {L"J", 160625.23}, {L"ZHDJ", 3373129.83}}},
             {L"拆除取费表", {{L"A", 41300}, {L"B", 0}, {L"C", 18900}, {L"D", 60200}, {L"G", 18585}, {L"H", 0},
                 {L"J", 3939.25}, {L"ZHDJ", 82724.25}}},
             {L"余物清理取费表", {{L"A", 0}, {L"B", 0}, {L"C", 0}, {L"D", 0}, {L"G", 0}, {L"H", 0}, {L"J", 0},
                 {L"ZHDJ", 0}}}}},
        // 西藏 at 4000–4500 m: 人工 1.35 × 1.30, 机械 1.10 × 1.60, 材料 1.12; 500 kV, no class
        {"high-altitude line created", Source::Request, "某500kV高海拔架空输电线路新建工程-招标控制价.xml",
            {{0x1, {L"基础工程", L"基础砌筑（现浇、预制基础）"}, L"X1", L"现浇基础", 800, 900, 180, 560, 70, 0},
             {0x1, {L"杆塔工程", L"角钢塔组立"}, L"X2", L"角钢塔组立", 1200, 1900, 700, 200, 600, 8200}},
            {{L"XLFBFX", 4415240}, {L"CCFBFX", 0}, {L"YWFBFX", 0}, {L"XLRGF", 1726920},
             {L"XLJXF", 1365760}, {L"CCRGF", 0}, {L"CCJXF", 0}, {L"JGCL", 9840000}},
            {{L"措施线路", {{L"CS01", 241768.8}, {L"CS02", 112249.8}, {L"CS03", 8634.6}, {L"CS04", 51807.6},
                 {L"CS05", 0}, {L"CS06", 155422.8}, {L"CS07", 69076.8}, {L"CS12", 0}, {L"CS14", 0}, {L"CS16", 0},
                 {L"DJCS", 0}}},
             {L"措施拆除", {{L"CS01", 0}, {L"CS02", 0}, {L"CS03", 0}, {L"CS04", 0}, {L"CS05", 0}, {L"CS06", 0},
                 {L"CS07", 0}, {L"CS12", 0}, {L"CS16", 0}, {L"DJCS", 0}}},
             {L"其他招标", {{L"QT1", 441524}, {L"QT2.1", 0}, {L"QT2.2", 0}, {L"QT2", 0}, {L"QT3.1.1", 0},
                 {L"QT3.1.2", 0}, {L"QT3.1", 0}, {L"QT3.2", 0}, {L"QT3.3", 0}, {L"QT3", 0}, {L"QT4.1", 0},
                 {L"QT4.2", 98400}, {L"QT4.3", 0}, {L"QT4", 98400}, {L"QT5", 49200}, {L"QT6", 0}}},
             {L"规费线路", {{L"GF1.1", 276307.2}, {L"GF1.2", 8634.6}, {L"GF1.3", 138153.6}, {L"GF1.4", 17269.2},
                 {L"GF1", 440364.6}, {L"GF2", 207230.4}, {L"GF3", 0}, {L"GF4", 0}}},
             {L"规费拆除", {{L"GF1.1", 0}, {L"GF1.2", 0}, {L"GF1.3", 0}, {L"GF1.4", 0}, {L"GF1", 0}, {L"GF2", 0},
                 {L"GF3", 0}, {L"GF4", 0}}},
             {L"工程费用", {{L"FBXL", 4415240}, {L"FBCC", 0}, {L"FBYW", 0}, {L"FBFX", 4415240}, {L"CSXL", 638960.4},
                 {L"CSCC", 0}, {L"CSAQ", 241768.8}, {L"CSXMF", 638960.4}, {L"ZLJE", 441524}, {L"ZYGC", 0},
                 {L"JRG", 0}, {L"ZCBF", 98400}, {L"BGF", 49200}, {L"QTXMF", 589124}, {L"GFXL", 647595},
                 {L"GFCC", 0}, {L"GF", 647595}, {L"SJ", 566182.75}, {L"HJ", 6857102.15}}},
             {L"线路取费表", {{L"A", 1726920}, {L"B", 770560}, {L"C", 1365760}, {L"D", 3863240}, {L"G", 777114},
                 {L"H", 0}, {L"J", 232017.7}, {L"ZHDJ", 4872371.7}}},
             {L"拆除取费表", {{L"A", 0}, {L"B", 0}, {L"C", 0}, {L"D", 0}, {L"G", 0}, {L"H", 0}, {L"J", 0}, {L"ZHDJ", 0}}},
             {L"余物清理取费表", {{L"A", 0}, {L"B", 0}, {L"C", 0}, {L"D", 0}, {L"G", 0}, {L"H", 0}, {L"J", 0},
                 {L"ZHDJ", 0}}}}},
        // 江苏: 建筑人工 1.16, 人工 1.14, 材料 1.03, 机械 1.04; 锅炉本体 of a 350 MW unit 1.00 (the quota's class)
        {"generation created", Source::Request, "某2×350MW燃煤发电新建工程-招标控制价.xml",
            {{0x100, {L"热力系统", L"锅炉机组", L"锅炉本体"}, L"E1", L"锅炉本体安装 350MW", 2, 3200000, 1100000, 600000, 900000, 0},
             {0x40, {L"主厂房", L"主厂房本体"}, L"E2", L"筏板基础", 6800, 720, 130, 450, 40, 0},
             {0x100, {L"电气系统", L"主变压器系统", L"主变压器"}, L"E3", L"主变压器安装", 2, 160000, 52000, 30000, 45000, 9000000}},
            {{L"JZFBFX", 5140120}, {L"AZFBFX", 7155960}, {L"CCFBFX", 0}, {L"YWFBFX", 0}, {L"JZZJF", 4460120},
             {L"JZRGF", 1025440}, {L"JZJXF", 282880}, {L"AZRGF", 2626560}, {L"AZJXF", 1965600}, {L"CCRGF", 0},
             {L"CCJXF", 0}, {L"JGCL", 18000000}},
            {{L"措施建筑", {{L"CS01", 115963.12}, {L"CS02", 35680.96}, {L"CS03", 8920.24}, {L"CS04", 26760.72},
                 {L"CS05", 0}, {L"CS06", 89202.4}, {L"CS07", 17840.48}, {L"CS08", 1025.44}, {L"CS09", 3076.32},
                 {L"CS10", 0}, {L"CS11", 0}, {L"CS12", 0}, {L"CS13", 0}, {L"CS16", 0}, {L"DJCS", 0}}},
             {L"措施安装", {{L"CS01", 472780.8}, {L"CS02", 91929.6}, {L"CS03", 52531.2}, {L"CS04", 105062.4}, {L"CS05", 0},
                 {L"CS06", 262656}, {L"CS07", 78796.8}, {L"CS08", 13132.8}, {L"CS09", 13132.8}, {L"CS12", 0},
                 {L"CS16", 0}, {L"DJCS", 0}}},
             {L"措施拆除", {{L"CS01", 0}, {L"CS02", 0}, {L"CS03", 0}, {L"CS04", 0}, {L"CS05", 0}, {L"CS06", 0},
                 {L"CS07", 0}, {L"CS12", 0}, {L"CS16", 0}, {L"DJCS", 0}}},
             {L"其他招标", {{L"QT1", 1229608}, {L"QT2.1", 0}, {L"QT2.2", 0}, {L"QT2", 0}, {L"QT3.1.1", 0},
                 {L"QT3.1.2", 0}, {L"QT3.1", 0}, {L"QT3.2", 0}, {L"QT3.3", 0}, {L"QT3", 0}, {L"QT4.1", 0},
                 {L"QT4.2", 180000}, {L"QT4.3", 0}, {L"QT4", 180000}, {L"QT5", 90000}, {L"QT6", 0}}},
             {L"规费建筑", {{L"GF1.1", 164070.4}, {L"GF1.2", 5127.2}, {L"GF1.3", 82035.2}, {L"GF1.4", 10254.4},
                 {L"GF1", 261487.2}, {L"GF2", 123052.8}, {L"GF3", 0}, {L"GF4", 0}}},
             {L"规费安装", {{L"GF1.1", 420249.6}, {L"GF1.2", 13132.8}, {L"GF1.3", 210124.8}, {L"GF1.4", 26265.6},
                 {L"GF1", 669772.8}, {L"GF2", 315187.2}, {L"GF3", 0}, {L"GF4", 0}}},
             {L"规费拆除", {{L"GF1.1", 0}, {L"GF1.2", 0}, {L"GF1.3", 0}, {L"GF1.4", 0}, {L"GF1", 0}, {L"GF2", 0},
                 {L"GF3", 0}, {L"GF4", 0}}},
             {L"工程费用", {{L"FBJZ", 5140120}, {L"FBAZ", 7155960}, {L"FBCC", 0}, {L"FBYW", 0}, {L"FBFX", 12296080},
                 {L"CSJZ", 298469.68}, {L"CSAZ", 1090022.4}, {L"CSCC", 0}, {L"CSAQ", 588743.92},
                 {L"CSXMF", 1388492.08}, {L"ZLJE", 1229608}, {L"ZYGC", 0}, {L"JRG", 0}, {L"ZCBF", 180000},
                 {L"BGF", 90000}, {L"QTXMF", 1499608}, {L"GFJZ", 384540}, {L"GFAZ", 984960}, {L"GFCC", 0},
                 {L"GF", 1369500}, {L"SJ", 1489831.21}, {L"HJ", 18043511.29}}},
             {L"建筑取费表", {{L"A", 1025440}, {L"B", 3151800}, {L"C", 282880}, {L"D", 4460120}, {L"G", 356809.6},
                 {L"H", 0}, {L"J", 240846.48}, {L"ZHDJ", 5057776.08}}},
             {L"安装取费表", {{L"A", 2626560}, {L"B", 1297800}, {L"C", 1965600}, {L"D", 5889960}, {L"G", 1575936},
                 {L"H", 47119.68}, {L"J", 375650.78}, {L"ZHDJ", 7888666.46}}},
             {L"拆除取费表", {{L"A", 0}, {L"B", 0}, {L"C", 0}, {L"D", 0}, {L"G", 0}, {L"H", 0}, {L"J", 0}, {L"ZHDJ", 0}}},
             {L"余物清理取费表", {{L"A", 0}, {L"B", 0}, {L"C", 0}, {L"D", 0}, {L"G", 0}, {L"H", 0}, {L"J", 0},
                 {L"ZHDJ", 0}}}}},
        // the shipped generation bill; 锅炉本体 1.00, 空冷凝汽器 (直接空冷) 1.10
        {"generation imported", Source::Request, "某2×350MW燃煤发电新建工程-工程量清单导招标.xml",
            {{0x100, {}, L"FA1101A11001", L"", 2, 3200000, 1100000, 600000, 900000, 0},
             {0x40, {}, L"FJ1101A14001", L"", 6800, 720, 130, 450, 40, 0},
             {0x100, {}, L"FA5101A11001", L"", 2, 2600000, 800000, 900000, 600000, 0}},
            {{L"JZFBFX", 5140120}, {L"AZFBFX", 12649200}, {L"CCFBFX", 0}, {L"YWFBFX", 0}, {L"JZZJF", 4460120},
             {L"JZRGF", 1025440}, {L"JZJXF", 282880}, {L"AZRGF", 4514400}, {L"AZJXF", 3244800}, {L"CCRGF", 0},
             {L"CCJXF", 0}, {L"JGCL", 0}},
            {{L"措施建筑", {{L"CS01", 115963.12}, {L"CS02", 35680.96}, {L"CS03", 8920.24}, {L"CS04", 26760.72},
                 {L"CS05", 0}, {L"CS06", 89202.4}, {L"CS07", 17840.48}, {L"CS08", 1025.44}, {L"CS09", 3076.32},
                 {L"CS10", 0}, {L"CS11", 0}, {L"CS12", 0}, {L"CS13", 0}, {L"CS16", 0}, {L"DJCS", 0}}},
             {L"措施安装", {{L"CS01", 812592}, {L"CS02", 158004}, {L"CS03", 90288}, {L"CS04", 180576},
                 {L"CS05", 0}, {L"CS06", 451440}, {L"CS07", 135432}, {L"CS08", 22572}, {L"CS09", 22572},
                 {L"CS12", 0}, {L"CS16", 0}, {L"DJCS", 0}}},
             {L"措施拆除", {{L"CS01", 0}, {L"CS02", 0}, {L"CS03", 0}, {L"CS04", 0}, {L"CS05", 0}, {L"CS06", 0},
                 {L"CS07", 0}, {L"CS12", 0}, {L"CS16", 0}, {L"DJCS", 0}}},
             {L"其他招标", {{L"ZL1", 2800000}, {L"ZL2", 1700000}, {L"ZLJE", 4500000}, {L"QT1", 4500000}, {L"QT2.1", 0},
                 {L"ZG1", 2400000}, {L"ZG2", 900000}, {L"ZGJ", 3300000}, {L"QT2.2", 3300000}, {L"QT2", 3300000},
                 {L"QT3.1.1", 9600}, {L"QT3.1.2", 7200}, {L"QT3.1", 16800}, {L"QT3.2.1", 28800}, {L"QT3.2", 28800},
                 {L"QT3.3.1", 27000}, {L"QT3.3", 27000}, {L"QT3", 72600}, {L"QT4.1", 49500}, {L"QT4.2", 0},
                 {L"QT4.3", 49500}, {L"QT4", 99000}, {L"QT5", 0}, {L"QT6", 0}}},
             {L"规费建筑", {{L"GF1.1", 164070.4}, {L"GF1.2", 5127.2}, {L"GF1.3", 82035.2}, {L"GF1.4", 10254.4},
                 {L"GF1", 261487.2}, {L"GF2", 123052.8}, {L"GF3", 0}, {L"GF4", 0}}},
             {L"规费安装", {{L"GF1.1", 722304}, {L"GF1.2", 22572}, {L"GF1.3", 361152}, {L"GF1.4", 45144},
                 {L"GF1", 1151172}, {L"GF2", 541728}, {L"GF3", 0}, {L"GF4", 0}}},
             {L"规费拆除", {{L"GF1.1", 0}, {L"GF1.2", 0}, {L"GF1.3", 0}, {L"GF1.4", 0}, {L"GF1", 0}, {L"GF2", 0},
                 {L"GF3", 0}, {L"GF4", 0}}},
             {L"工程费用", {{L"FBJZ", 5140120}, {L"FBAZ", 12649200}, {L"FBCC", 0}, {L"FBYW", 0}, {L"FBFX", 17789320},
                 {L"CSJZ", 298469.68}, {L"CSAZ", 1873476}, {L"CSCC", 0}, {L"CSAQ", 928555.12},
                 {L"CSXMF", 2171945.68}, {L"ZLJE", 4500000}, {L"ZYGC", 3300000}, {L"JRG", 72600}, {L"ZCBF", 99000},
                 {L"BGF", 0}, {L"QTXMF", 7971600}, {L"GFJZ", 384540}, {L"GFAZ", 1692900}, {L"GFCC", 0},
                 {L"GF", 2077440}, {L"SJ", 2700927.51}, {L"HJ", 32711233.19}}},
             {L"建筑取费表", {{L"A", 1025440}, {L"B", 3151800}, {L"C", 282880}, {L"D", 4460120}, {L"G", 356809.6},
                 {L"H", 0}, {L"J", 240846.48}, {L"ZHDJ", 5057776.08}}},
             {L"安装取费表", {{L"A", 4514400}, {L"B", 3090000}, {L"C", 3244800}, {L"D", 10849200}, {L"G", 2708640},
                 {L"H", 86793.6}, {L"J", 682231.68}, {L"ZHDJ", 14326865.28}}},
             {L"拆除取费表", {{L"A", 0}, {L"B", 0}, {L"C", 0}, {L"D", 0}, {L"G", 0}, {L"H", 0}, {L"J", 0}, {L"ZHDJ", 0}}},
             {L"余物清理取费表", {{L"A", 0}, {L"B", 0}, {L"C", 0}, {L"D", 0}, {L"G", 0}, {L"H", 0}, {L"J", 0},
                 {L"ZHDJ", 0}}}}},
        // a line bill of quantities the product made, with two items, into a bid
        {"line imported", Source::LineBill, "某220kV架空输电线路新建工程",
            {{0x1, {L"基础工程", L"基础砌筑（现浇、预制基础）"}, L"X1", L"现浇基础", 500, 820, 150, 520, 60, 0},
             {0x1, {L"架线工程", L"导线架设"}, L"X2", L"导线架设 2×JL/G1A-400/35", 32.6, 85000, 26000, 9000, 30000, 120000}},
            {{L"XLFBFX", 3419604}, {L"CCFBFX", 0}, {L"YWFBFX", 0}, {L"XLRGF", 1088668},
             {L"XLJXF", 1058400}, {L"CCRGF", 0}, {L"CCJXF", 0}, {L"JGCL", 3912000}},
            {{L"措施线路", {{L"CS01", 163300.2}, {L"CS02", 32660.04}, {L"CS03", 5443.34}, {L"CS04", 32660.04},
                 {L"CS05", 0}, {L"CS06", 76206.76}, {L"CS07", 43546.72}, {L"CS12", 0}, {L"CS14", 0}, {L"CS16", 0},
                 {L"DJCS", 0}, {L"ZLXM", 0}}},
             {L"措施拆除", {{L"CS01", 0}, {L"CS02", 0}, {L"CS03", 0}, {L"CS04", 0}, {L"CS05", 0}, {L"CS06", 0},
                 {L"CS07", 0}, {L"CS12", 0}, {L"CS16", 0}, {L"DJCS", 0}, {L"ZLXM", 0}}},
             {L"其他招标", {{L"QT1", 0}, {L"QT2.1", 0}, {L"QT2.2", 0}, {L"QT2", 0}, {L"QT3.1.1", 0}, {L"QT3.1.2", 0},
                 {L"QT3.1", 0}, {L"QT3.2", 0}, {L"QT3.3", 0}, {L"QT3", 0}, {L"QT4.1", 0}, {L"QT4.2", 0},
                 {L"QT4.3", 0}, {L"QT4", 0}, {L"QT5", 19560}, {L"QT6", 0}, {L"ZLXM", 0}}},
             {L"规费线路", {{L"GF1.1", 174186.88}, {L"GF1.2", 5443.34}, {L"GF1.3", 87093.44}, {L"GF1.4", 10886.68},
                 {L"GF1", 277610.34}, {L"GF2", 130640.16}, {L"GF3", 0}, {L"GF4", 0}, {L"ZLXM", 0}}},
             {L"规费拆除", {{L"GF1.1", 0}, {L"GF1.2", 0}, {L"GF1.3", 0}, {L"GF1.4", 0}, {L"GF1", 0}, {L"GF2", 0},
                 {L"GF3", 0}, {L"GF4", 0}, {L"ZLXM", 0}}},
             {L"工程费用", {{L"FBXL", 3419604}, {L"FBCC", 0}, {L"FBYW", 0}, {L"FBFX", 3419604}, {L"CSXL", 353817.1},
                 {L"CSCC", 0}, {L"CSAQ", 163300.2}, {L"CSXMF", 353817.1}, {L"ZLJE", 0}, {L"ZYGC", 0}, {L"JRG", 0},
                 {L"ZCBF", 0}, {L"BGF", 19560}, {L"QTXMF", 19560}, {L"GFXL", 408250.5}, {L"GFCC", 0},
                 {L"GF", 408250.5}, {L"SJ", 378110.84}, {L"HJ", 4579342.44}}},
             {L"线路取费表", {{L"A", 1088668}, {L"B", 575536}, {L"C", 1058400}, {L"D", 2722604}, {L"G", 489900.6},
                 {L"H", 0}, {L"J", 160625.23}, {L"ZHDJ", 3373129.83}}},
             {L"拆除取费表", {{L"A", 0}, {L"B", 0}, {L"C", 0}, {L"D", 0}, {L"G", 0}, {L"H", 0}, {L"J", 0}, {L"ZHDJ", 0}}},
             {L"余物清理取费表", {{L"A", 0}, {L"B", 0}, {L"C", 0}, {L"D", 0}, {L"G", 0}, {L"H", 0}, {L"J", 0},
                 {L"ZHDJ", 0}}}}},
};

INSTANTIATE_TEST_SUITE_P(
    Professions, PricedProject, testing::ValuesIn(kPricedCases), [](const testing::TestParamInfo<PricedCase>& info) {
        std::string name = info.param.name;
        for (char& ch : name)
            if (ch == ' ' || ch == '-')
                ch = '_';
        return name;
    });

} // namespace
