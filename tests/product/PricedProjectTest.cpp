// The calculation working on the product's own projects: a few bill items of a created
// and of an imported project of each profession, stage, pricing mode and owner-supplied
// choice are priced through the model, as the estimator's pricing would, and every base,
// every row of every table and the total follow. The expected amounts are reckoned here
// from the items' prices, the location's, altitude's, node's and terrain's coefficients and
// the rates the rule files give for the request's conditions, by the rules an estimator
// prices by (docs/product.md, "The bases and how the amounts add up"): each line rounded to
// the cent, 合价 = 工程量 × 综合单价, what the coefficients add listed as 人材机价差, owner-supplied
// goods out of the tax base when the unit prices count them. None is read from the
// calculation; a row without a reckoned amount fails.

#include "../e2e/HostProcess.h"
#include "ProjectReading.h"
#include "TestEnv.h"

#include "qxservices/ProjectCalcService.h"
#include "tessel/Decimal.h"
#include "tessel/HostPath.h"
#include "tessel/Utf8.h"
#include "tessel/Xml.h"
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
using tessel::number::Decimal;

// ---------------------------------------------------------------------------------------
// Money as an estimator reckons it: exact decimals, each line to the cent.

Decimal D(double value)
{
    Decimal d;
    EXPECT_TRUE(Decimal::FromDouble(value, d));
    return d;
}
Decimal Add(Decimal a, const Decimal& b)
{
    EXPECT_TRUE(Decimal::Add(a, b, a));
    return a;
}
Decimal Sub(Decimal a, const Decimal& b)
{
    EXPECT_TRUE(Decimal::Subtract(a, b, a));
    return a;
}
Decimal Mul(Decimal a, const Decimal& b)
{
    EXPECT_TRUE(Decimal::Multiply(a, b, a));
    return a;
}
Decimal Cent(const Decimal& value) { return value.Rounded(2); }
// base × rate %, to the cent.
Decimal Pct(const Decimal& base, double rate)
{
    Decimal r = Mul(base, D(rate));
    EXPECT_TRUE(Decimal::Divide(r, Decimal::FromInteger(100), r));
    return Cent(r);
}
Decimal Sum(std::initializer_list<Decimal> values)
{
    Decimal s;
    for (const Decimal& v : values)
        s = Add(s, v);
    return s;
}

// ---------------------------------------------------------------------------------------
// The cases.

// A bill item and its price per unit. With a node path it is a new item there (in the
// bill of quantities, for an import); without, the item of that code the project has.
struct PricedItem {
    unsigned layer;
    std::vector<std::wstring> path;
    const wchar_t* code;
    const wchar_t* name;
    double quantity, unit, labour, material, machinery, ownerMaterial, ownerEquipment;
};

enum class Source {
    Request,  // the example request itself (an import request names a shipped bill)
    LineBill, // the line bill of quantities of the request stem, with the items, into a bid
};

enum class Works { Station, Line };
enum class Made { ControlPrice, Bid, TenderImport, BidImport };

// The location's adjustment coefficients (the rate file of the profession) and the
// altitude band's (系统配置\海拔调整系数.xml).
struct Coefficients {
    double buildingLabour, labour, material, machinery;
    double altitudeLabour = 1, altitudeMachinery = 1;
};

// The rates the rule files give for the request's conditions, in percent: the safety fee
// by voltage band, the winter and temporary-facility rates by region class, the special
// area rate by altitude band, for building (b), installation and demolition (a) or line (l).
struct Rates {
    double cs01b, cs02b, cs05b, cs06b; // building
    double cs01a, cs02a, cs05a, cs06a; // installation, and demolition at the same rates
    double tax = 9.00;
};
struct LineRates {
    double cs01, cs02, cs05, cs06;
    double tax = 9.00;
};

// The other items a bill of quantities lists, which an import keeps.
struct BillOtherItems {
    double provisional[2];
    double primeCost[2];
    double labourDays[2];
    double concrete, crane;   // m³, 台班
    double concretePrice;     // 元/m³ by the rules
};

struct PricedCase {
    const char* name;
    Works profession;
    Made stage;
    Source source;
    const char* request; // file, or the request stem for LineBill
    std::vector<std::pair<std::string, std::string>> set; // request items changed
    std::vector<PricedItem> items;
    Coefficients k;
    Rates rates = {};
    LineRates lineRates = {};
    std::vector<std::pair<const wchar_t*, double>> terrain = {}; // line features (丘陵比例 …) set before pricing
    const BillOtherItems* bill = nullptr;                   // the imported bill's other items
};

void PrintTo(const PricedCase& value, std::ostream* os) { *os << value.name; }

const BillOtherItems kSubstationBill{{800000, 500000}, {600000, 150000}, {50, 30}, 20, 10, 480};
const BillOtherItems kGenerationBill{{2800000, 1700000}, {2400000, 900000}, {80, 40}, 60, 20, 480};

// 220 kV in a class Ⅰ region below 2000 m.
const Rates k220Class1{2.60, 0.80, 0, 2.00, 18.00, 3.50, 0, 10.00};
const LineRates kLine220Class1{15.00, 3.00, 0, 7.00};
// 500 kV in a class Ⅲ region (西藏) at 4000–4500 m.
const LineRates kLine500Class3High{14.00, 6.50, 10.00, 9.00};

// 江苏: 建筑人工 1.16, 人工 1.14, 材料 1.03, 机械 1.04 (变电, 发电); 人工 1.18, 材料 1.04, 机械 1.05 (线路).
const Coefficients kStationJiangsu{1.16, 1.14, 1.03, 1.04};
const Coefficients kLineJiangsu{1.18, 1.18, 1.04, 1.05};
// 江苏 in the generation rate file: 建筑人工 1.16, 人工 1.14, 材料 1.03, 机械 1.04; a unit's
// capacity coefficient is its node's (the test reads it from the project). A 2×350 MW
// coal-fired plant takes the 220 kV station's measure rates (发电措施费规则.xmd).
const Coefficients kGenerationJiangsu{1.16, 1.14, 1.03, 1.04};
// 西藏 at 4000–4500 m: 人工 1.35 × 1.30, 机械 1.10 × 1.60, 材料 1.12.
const Coefficients kLineTibetHigh{1.35, 1.35, 1.12, 1.10, 1.30, 1.60};

const std::vector<PricedItem> kStationItems = {
    {0x40, {L"主要生产工程", L"主控通信楼"}, L"T1", L"现浇混凝土设备基础", 100, 700.005, 120, 430, 40, 0, 0},
    {0x100, {L"主变压器系统", L"主变压器"}, L"T2", L"主变压器安装", 2, 150000, 50000, 30000, 40000, 0, 8000000},
    {0x100, {L"电缆及接地", L"全站电缆"}, L"T4", L"电力电缆敷设", 3.5, 42000, 12500, 16000, 5200, 380000, 0},
    {0x200, {L"设备拆除"}, L"T3", L"原有设备拆除", 1, 9000, 5000, 0, 3000, 0, 0},
    {0x8, {L"余物清理"}, L"T5", L"拆除余物清运", 85, 46, 8, 0, 30, 0, 0},
};

const std::vector<PricedItem> kLineItems = {
    {0x1, {L"基础工程", L"基础砌筑（现浇、预制基础）"}, L"X1", L"现浇基础", 500, 820, 150, 520, 60, 0, 0},
    {0x1, {L"架线工程", L"导线架设"}, L"X2", L"导线架设 2×JL/G1A-400/35", 32.6, 85000, 26000, 9000, 30000, 120000, 0},
    {0x200, {L"杆塔拆除"}, L"X3", L"原有杆塔拆除", 10, 6000, 3500, 0, 1800, 0, 0},
};

const std::vector<PricedItem> kSubstationBillItems = {
    {0x40, {}, L"BJ1101A14001", L"", 186.5, 685, 120, 430, 35, 0, 0},
    {0x100, {}, L"BA1101A11001", L"", 2, 186000, 52000, 38000, 56000, 0, 7800000},
    {0x100, {}, L"BA1601A11001", L"", 8.6, 42000, 12500, 16000, 5200, 380000, 0},
    {0x200, {}, L"BC1101A11001", L"", 1, 8600, 4800, 300, 2600, 0, 0},
    {0x8, {}, L"BY1101A11001", L"", 85, 46, 8, 0, 30, 0, 0},
};

const std::vector<PricedItem> kGenerationItems = {
    {0x100, {L"热力系统", L"锅炉机组", L"锅炉本体"}, L"E1", L"锅炉本体安装 350MW", 2, 3200000, 1100000, 600000, 900000, 0, 0},
    {0x40, {L"主厂房", L"主厂房本体"}, L"E2", L"筏板基础", 6800, 720, 130, 450, 40, 0, 0},
    {0x100, {L"电气系统", L"主变压器系统", L"主变压器"}, L"E3", L"主变压器安装", 2, 160000, 52000, 30000, 45000, 0, 9000000},
};

const std::vector<PricedItem> kGenerationBillItems = {
    {0x100, {}, L"FA1101A11001", L"", 2, 3200000, 1100000, 600000, 900000, 0, 0},
    {0x40, {}, L"FJ1101A14001", L"", 6800, 720, 130, 450, 40, 0, 0},
    {0x100, {}, L"FA5101A11001", L"", 2, 2600000, 800000, 900000, 600000, 0, 0},
};

const std::pair<std::string, std::string> kFullCost{"组价方式", "全费用综合单价"};
const std::pair<std::string, std::string> kOwnerCounted{"甲供材料计入综合单价", "是"};
const std::pair<std::string, std::string> kSimpleTax{"计税方式", "增值税—简易计税法"};

const PricedCase kPricedCases[] = {
    {"substation control price", Works::Station, Made::ControlPrice, Source::Request,
     "某220kV变电站新建工程-招标控制价.xml", {}, kStationItems, kStationJiangsu, k220Class1},
    {"substation control price owner counted simple tax", Works::Station, Made::ControlPrice, Source::Request,
     "某220kV变电站新建工程-招标控制价.xml", {kOwnerCounted, kSimpleTax}, kStationItems, kStationJiangsu,
     {2.60, 0.80, 0, 2.00, 18.00, 3.50, 0, 10.00, 3.00}},
    {"substation control price full cost", Works::Station, Made::ControlPrice, Source::Request,
     "某220kV变电站新建工程-招标控制价.xml", {kFullCost}, kStationItems, kStationJiangsu, k220Class1},
    {"substation bid", Works::Station, Made::Bid, Source::Request, "某220kV变电站新建工程-投标报价.xml", {},
     kStationItems, kStationJiangsu, k220Class1},
    {"substation bid full cost owner counted", Works::Station, Made::Bid, Source::Request,
     "某220kV变电站新建工程-投标报价.xml", {kFullCost, kOwnerCounted}, kStationItems, kStationJiangsu, k220Class1},
    {"substation bid from the bill", Works::Station, Made::BidImport, Source::Request,
     "某220kV变电站新建工程-工程量清单导投标.xml", {}, kSubstationBillItems, kStationJiangsu, k220Class1, {}, {},
     &kSubstationBill},
    {"substation control price from the bill owner counted", Works::Station, Made::TenderImport, Source::Request,
     "某220kV变电站新建工程-工程量清单导招标.xml", {kOwnerCounted}, kSubstationBillItems, kStationJiangsu, k220Class1,
     {}, {}, &kSubstationBill},
    {"line control price", Works::Line, Made::ControlPrice, Source::Request,
     "某220kV架空输电线路新建工程-招标控制价.xml", {}, kLineItems, kLineJiangsu, {}, kLine220Class1},
    {"line control price on hills and mountains", Works::Line, Made::ControlPrice, Source::Request,
     "某220kV架空输电线路新建工程-招标控制价.xml", {}, kLineItems, kLineJiangsu, {}, kLine220Class1,
     {{L"丘陵比例", 30}, {L"山地比例", 20}}},
    {"line bid full cost owner counted", Works::Line, Made::Bid, Source::Request,
     "某220kV架空输电线路新建工程-投标报价.xml", {kFullCost, kOwnerCounted}, kLineItems, kLineJiangsu, {}, kLine220Class1},
    {"line bid from a bill", Works::Line, Made::BidImport, Source::LineBill, "某220kV架空输电线路新建工程", {},
     {kLineItems[0], kLineItems[1]}, kLineJiangsu, {}, kLine220Class1},
    {"high-altitude line control price", Works::Line, Made::ControlPrice, Source::Request,
     "某500kV高海拔架空输电线路新建工程-招标控制价.xml", {},
     {{0x1, {L"基础工程", L"基础砌筑（现浇、预制基础）"}, L"X1", L"现浇基础", 800, 900, 180, 560, 70, 0, 0},
      {0x1, {L"杆塔工程", L"角钢塔组立"}, L"X2", L"角钢塔组立", 1200, 1900, 700, 200, 600, 8200, 0}},
     kLineTibetHigh, {}, kLine500Class3High},
    {"generation control price", Works::Station, Made::ControlPrice, Source::Request,
     "某2×350MW燃煤发电新建工程-招标控制价.xml", {}, kGenerationItems, kGenerationJiangsu, k220Class1},
    {"generation control price from the bill owner counted", Works::Station, Made::TenderImport, Source::Request,
     "某2×350MW燃煤发电新建工程-工程量清单导招标.xml", {kOwnerCounted}, kGenerationBillItems, kGenerationJiangsu, k220Class1,
     {}, {}, &kGenerationBill},
};

// ---------------------------------------------------------------------------------------
// Making and pricing the project.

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

// The item of that code and the node that holds it.
IBillItem* ItemOfCode(IBillProject* project, const std::wstring& code, IItemLayerNode** holder)
{
    std::vector<IBillNode*> nodes;
    for (unsigned kind : project->GetTableContainer()->GetItemLayerKinds())
        project->GetTableContainer()->GetItemLayer(kind)->Enumerate(nodes);
    for (IBillNode* node : nodes)
        if (auto* item = dynamic_cast<IBillItem*>(node); item && item->GetCode() == code) {
            if (holder)
                *holder = dynamic_cast<IItemLayerNode*>(item->GetParentNode());
            return item;
        }
    ADD_FAILURE() << "no bill item " << tessel::text::ToUtf8(code);
    return nullptr;
}

std::string Replace(std::string text, const std::string& from, const std::string& to, std::string& problem)
{
    const std::size_t at = text.find(from);
    if (at == std::string::npos)
        problem = "the request has no " + from;
    else
        text.replace(at, from.size(), to);
    return text;
}

// The request of the case, with its changed items, written to the folder.
std::string RequestOf(const PricedCase& c, const std::string& folder, const std::string& file, std::string& problem)
{
    std::string text = qxtest::ReadFile(qxtest::SourceDir() + "/examples/requests/" + file);
    for (const auto& [key, value] : c.set) {
        const std::string prefix = "名称=\"" + key + "\" 值=\"";
        const std::size_t at = text.find(prefix);
        if (at == std::string::npos) {
            problem = "the request has no " + key;
            return {};
        }
        const std::size_t end = text.find('"', at + prefix.size());
        text.replace(at + prefix.size(), end - at - prefix.size(), value);
    }
    // A bill named relative to the request's folder, from the request's new folder.
    const std::string bill = "名称=\"工程量清单文件\" 值=\"..\\";
    if (const std::size_t at = text.find(bill); at != std::string::npos)
        text.replace(at, bill.size(), "名称=\"工程量清单文件\" 值=\"" +
                                          tessel::text::ToUtf8(tessel::path::FromPosix(qxtest::SourceDir() + "/examples/")));
    const std::string request = folder + "/请求-" + file;
    qxtest::WriteFile(request, text);
    return request;
}

// The project of the case, as the creation made it: "" or the reason it is not there.
std::string Create(const PricedCase& c, const std::string& folder, const std::string& target)
{
    std::string problem;
    std::string request;
    if (c.source == Source::LineBill) {
        // The product's own bill of quantities, with the items, unpriced, as the tenderer
        // hands it on, and the bid request that names it.
        const std::string bill = folder + "/清单.xmd";
        const qxtest::ProcessResult made = qxtest::RunHost(
            folder + "/user", {"create", qxtest::SourceDir() + "/examples/requests/" + c.request + "-工程量清单.xml",
                               "--target", bill});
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
        request = RequestOf(c, folder, std::string(c.request) + "-投标报价.xml", problem);
        std::string text = qxtest::ReadFile(request);
        text = Replace(text, "值=\"投标报价\"", "值=\"工程量清单导投标\"", problem);
        text = Replace(text, "名称=\"工程量清单文件\" 值=\"\"",
                       "名称=\"工程量清单文件\" 值=\"" + tessel::text::ToUtf8(tessel::path::FromPosix(bill)) + "\"", problem);
        qxtest::WriteFile(request, text);
    } else {
        request = RequestOf(c, folder, c.request, problem);
    }
    if (!problem.empty())
        return problem;
    const qxtest::ProcessResult result = qxtest::RunHost(folder + "/user", {"create", request, "--target", target});
    return result.exitCode == 0 ? std::string() : result.err;
}

void SetTerrain(IBillProject* project, const std::vector<std::pair<const wchar_t*, double>>& shares)
{
    if (shares.empty())
        return;
    IDataEntry* entry = project->GetDataEntries()->Find(L"XMLDATA_线路特征设置");
    ASSERT_NE(entry, nullptr) << "a line keeps its features";
    tessel::access::CXmlDocument document;
    tessel::access::CXmlElement root = document.CreateRoot(L"Entry");
    ASSERT_TRUE(entry->WriteToElement(root));
    for (const auto& [name, share] : shares) {
        bool found = false;
        for (tessel::access::CXmlElement item : root.GetChildElements(L"Item"))
            if (item.GetAttribute(L"名称") == name) {
                item.SetAttribute(L"值", D(share).ToWString());
                found = true;
            }
        EXPECT_TRUE(found) << tessel::text::ToUtf8(name);
    }
    ASSERT_TRUE(entry->ReadFromElement(root));
}

// ---------------------------------------------------------------------------------------
// The reckoning.

struct LayerSums {
    Decimal works, labour, material, machinery, ownerMaterial, ownerEquipment, adjustment;
    Decimal Direct() const { return Sum({labour, material, machinery}); }
};

struct Reckoning {
    std::map<unsigned, LayerSums> layers;
    std::map<std::wstring, Decimal> parameters;
    std::map<std::pair<std::wstring, std::wstring>, Decimal> rows; // (table, code)

    void Row(const std::wstring& table, const std::wstring& code, const Decimal& amount) { rows[{table, code}] = amount; }
    Decimal Of(const std::wstring& table, const std::wstring& code) const
    {
        const auto found = rows.find({table, code});
        EXPECT_NE(found, rows.end()) << tessel::text::ToUtf8(table + L" " + code);
        return found == rows.end() ? Decimal() : found->second;
    }
};

// An item's part and what its coefficient adds to it.
Decimal Part(double quantity, double price) { return Cent(Mul(D(quantity), D(price))); }
Decimal Extra(const Decimal& part, const Decimal& coefficient) { return Cent(Mul(part, Sub(coefficient, D(1)))); }

void ReckonItem(const PricedItem& item, const Coefficients& k, double nodeLabour, double nodeMachinery,
                const Decimal& terrainLabour, const Decimal& terrainMachinery, bool ownerCounted, LayerSums& sums)
{
    const Decimal labour = Part(item.quantity, item.labour);
    const Decimal material = Part(item.quantity, item.material);
    const Decimal machinery = Part(item.quantity, item.machinery);
    const Decimal ownerMaterial = Part(item.quantity, item.ownerMaterial);
    // 合价: the unit price to its two decimals, times the quantity, to the cent.
    sums.works = Add(sums.works, Cent(Mul(D(item.quantity), D(item.unit).Rounded(2))));
    sums.labour = Add(sums.labour, labour);
    sums.material = Add(sums.material, ownerCounted ? Add(material, ownerMaterial) : material);
    sums.machinery = Add(sums.machinery, machinery);
    sums.ownerMaterial = Add(sums.ownerMaterial, ownerMaterial);
    sums.ownerEquipment = Add(sums.ownerEquipment, Part(item.quantity, item.ownerEquipment));
    const double labourLocation = item.layer == 0x40 ? k.buildingLabour : k.labour;
    const Decimal kLabour = Mul(Mul(Mul(D(labourLocation), D(k.altitudeLabour)), D(nodeLabour)), terrainLabour);
    const Decimal kMachinery = Mul(Mul(Mul(D(k.machinery), D(k.altitudeMachinery)), D(nodeMachinery)), terrainMachinery);
    sums.adjustment = Sum({sums.adjustment, Extra(labour, kLabour), Extra(material, D(k.material)),
                           Extra(machinery, kMachinery)});
}

// Social insurance and the housing fund on a labour base.
void StatutoryFees(Reckoning& r, const std::wstring& table, const Decimal& labour)
{
    const Decimal rows[] = {Pct(labour, 16), Pct(labour, 0.5), Pct(labour, 8), Pct(labour, 1)};
    r.Row(table, L"GF1.1", rows[0]);
    r.Row(table, L"GF1.2", rows[1]);
    r.Row(table, L"GF1.3", rows[2]);
    r.Row(table, L"GF1.4", rows[3]);
    r.Row(table, L"GF1", Sum({rows[0], rows[1], rows[2], rows[3]}));
    r.Row(table, L"GF2", Pct(labour, 12));
}

// The measure rows and their unit-measure heading; the total of the table.
Decimal Measures(Reckoning& r, const std::wstring& table, const std::vector<std::pair<const wchar_t*, Decimal>>& rows,
                 const std::vector<const wchar_t*>& unitMeasures, bool bid)
{
    Decimal total;
    for (const auto& [code, amount] : rows) {
        r.Row(table, code, amount);
        total = Add(total, amount);
    }
    for (const wchar_t* code : unitMeasures)
        r.Row(table, code, Decimal());
    r.Row(table, L"DJCS", Decimal());
    if (bid)
        r.Row(table, L"ZLXM", Decimal());
    return total;
}

Reckoning Reckon(const PricedCase& c, IBillProject* project)
{
    Reckoning r;
    const bool bid = c.stage == Made::Bid || c.stage == Made::BidImport;
    const bool import = c.stage == Made::TenderImport || c.stage == Made::BidImport;
    const bool fullCost = std::find(c.set.begin(), c.set.end(), kFullCost) != c.set.end();
    const bool ownerCounted = std::find(c.set.begin(), c.set.end(), kOwnerCounted) != c.set.end();
    const bool line = c.profession == Works::Line;
    const double tax = line ? c.lineRates.tax : c.rates.tax;

    // Terrain: 1 + Σ share × (coefficient − 1), the product's sample coefficients.
    const std::map<std::wstring, std::pair<double, double>> terrainCoefficients = {
        {L"丘陵比例", {1.10, 1.05}}, {L"山地比例", {1.30, 1.15}}, {L"高山大岭比例", {1.60, 1.30}}, {L"河网泥沼比例", {1.20, 1.10}}};
    Decimal terrainLabour = D(1), terrainMachinery = D(1);
    for (const auto& [name, share] : c.terrain) {
        const auto& [kl, km] = terrainCoefficients.at(name);
        terrainLabour = Add(terrainLabour, Mul(D(share / 100), D(kl - 1)));
        terrainMachinery = Add(terrainMachinery, Mul(D(share / 100), D(km - 1)));
    }

    for (unsigned kind : line ? std::vector<unsigned>{0x1, 0x200, 0x8} : std::vector<unsigned>{0x40, 0x100, 0x200, 0x8})
        r.layers[kind] = LayerSums();
    for (const PricedItem& item : c.items) {
        // The node's labour and machine coefficients (a generation unit's capacity
        // coefficient) as the project holds them.
        IItemLayerNode* node = nullptr;
        if (item.path.empty())
            ItemOfCode(project, item.code, &node);
        else
            node = NodeAt(project, item);
        const double nodeLabour = node ? node->GetNumField(3) : 1;
        const double nodeMachinery = node ? node->GetNumField(4) : 1;
        ReckonItem(item, c.k, nodeLabour, nodeMachinery, terrainLabour, terrainMachinery, ownerCounted, r.layers[item.layer]);
    }

    const auto layer = [&](unsigned kind) -> const LayerSums& { return r.layers[kind]; };
    const Decimal demolitionLabour = Add(layer(0x200).labour, layer(0x8).labour);
    const Decimal demolitionMachinery = Add(layer(0x200).machinery, layer(0x8).machinery);
    Decimal ownerMaterials, ownerEquipment, works, adjustment;
    for (const auto& [kind, sums] : r.layers) {
        ownerMaterials = Add(ownerMaterials, sums.ownerMaterial);
        ownerEquipment = Add(ownerEquipment, sums.ownerEquipment);
        works = Add(works, sums.works);
        adjustment = Add(adjustment, sums.adjustment);
    }

    // Measures and statutory fees of each table.
    Decimal measures, safety, fees;
    if (line) {
        const LineRates& q = c.lineRates;
        const LayerSums& l = layer(0x1);
        r.parameters = {{L"XLFBFX", l.works}, {L"CCFBFX", layer(0x200).works}, {L"YWFBFX", layer(0x8).works},
                        {L"XLRGF", l.labour}, {L"XLJXF", l.machinery}, {L"CCRGF", demolitionLabour},
                        {L"CCJXF", demolitionMachinery}, {L"JGCL", ownerMaterials}, {L"JGSB", ownerEquipment}};
        const auto lineMeasures = [&](const std::wstring& table, const Decimal& labour, const Decimal& machinery,
                                      std::vector<const wchar_t*> unit) {
            const Decimal cs01 = Pct(labour, q.cs01);
            safety = Add(safety, cs01);
            return Measures(r, table,
                            {{L"CS01", cs01}, {L"CS02", Pct(labour, q.cs02)}, {L"CS03", Pct(labour, 0.5)},
                             {L"CS04", Pct(labour, 3)}, {L"CS05", Pct(Add(labour, machinery), q.cs05)},
                             {L"CS06", Pct(labour, q.cs06)}, {L"CS07", Pct(labour, 4)}},
                            unit, bid);
        };
        r.Row(L"工程费用", L"CSXL", lineMeasures(L"措施线路", l.labour, l.machinery, {L"CS12", L"CS14", L"CS16"}));
        r.Row(L"工程费用", L"CSCC", lineMeasures(L"措施拆除", demolitionLabour, demolitionMachinery, {L"CS12", L"CS16"}));
        measures = Add(r.Of(L"工程费用", L"CSXL"), r.Of(L"工程费用", L"CSCC"));
        StatutoryFees(r, L"规费线路", l.labour);
        StatutoryFees(r, L"规费拆除", demolitionLabour);
        r.Row(L"工程费用", L"GFXL", Add(r.Of(L"规费线路", L"GF1"), r.Of(L"规费线路", L"GF2")));
        r.Row(L"工程费用", L"GFCC", Add(r.Of(L"规费拆除", L"GF1"), r.Of(L"规费拆除", L"GF2")));
        fees = Add(r.Of(L"工程费用", L"GFXL"), r.Of(L"工程费用", L"GFCC"));
        r.Row(L"工程费用", L"FBXL", l.works);
        r.Row(L"工程费用", L"JCXL", l.adjustment);
    } else {
        const Rates& q = c.rates;
        const LayerSums& b = layer(0x40);
        const LayerSums& a = layer(0x100);
        r.parameters = {{L"JZFBFX", b.works}, {L"AZFBFX", a.works}, {L"CCFBFX", layer(0x200).works},
                        {L"YWFBFX", layer(0x8).works}, {L"JZZJF", b.Direct()}, {L"JZRGF", b.labour},
                        {L"JZJXF", b.machinery}, {L"AZRGF", a.labour}, {L"AZJXF", a.machinery},
                        {L"CCRGF", demolitionLabour}, {L"CCJXF", demolitionMachinery}, {L"JGCL", ownerMaterials},
                        {L"JGSB", ownerEquipment}};
        const Decimal direct = b.Direct();
        const Decimal building = Measures(
            r, L"措施建筑",
            {{L"CS01", Pct(direct, q.cs01b)}, {L"CS02", Pct(direct, q.cs02b)}, {L"CS03", Pct(direct, 0.2)},
             {L"CS04", Pct(direct, 0.6)}, {L"CS05", Pct(Add(b.labour, b.machinery), q.cs05b)},
             {L"CS06", Pct(direct, q.cs06b)}, {L"CS07", Pct(direct, 0.4)}, {L"CS08", Pct(b.labour, 0.1)},
             {L"CS09", Pct(b.labour, 0.3)}},
            {L"CS10", L"CS11", L"CS12", L"CS13", L"CS16"}, bid);
        const auto installMeasures = [&](const std::wstring& table, const Decimal& labour, const Decimal& machinery,
                                         bool protection) {
            std::vector<std::pair<const wchar_t*, Decimal>> rows = {
                {L"CS01", Pct(labour, q.cs01a)}, {L"CS02", Pct(labour, q.cs02a)}, {L"CS03", Pct(labour, 2)},
                {L"CS04", Pct(labour, 4)}, {L"CS05", Pct(Add(labour, machinery), q.cs05a)},
                {L"CS06", Pct(labour, q.cs06a)}, {L"CS07", Pct(labour, 3)}};
            if (protection)
                rows.insert(rows.end(), {{L"CS08", Pct(labour, 0.5)}, {L"CS09", Pct(labour, 0.5)}});
            return Measures(r, table, rows, {L"CS12", L"CS16"}, bid);
        };
        const Decimal install = installMeasures(L"措施安装", a.labour, a.machinery, true);
        const Decimal demolition = installMeasures(L"措施拆除", demolitionLabour, demolitionMachinery, false);
        r.Row(L"工程费用", L"CSJZ", building);
        r.Row(L"工程费用", L"CSAZ", install);
        r.Row(L"工程费用", L"CSCC", demolition);
        measures = Sum({building, install, demolition});
        safety = Sum({r.Of(L"措施建筑", L"CS01"), r.Of(L"措施安装", L"CS01"), r.Of(L"措施拆除", L"CS01")});
        StatutoryFees(r, L"规费建筑", b.labour);
        StatutoryFees(r, L"规费安装", a.labour);
        StatutoryFees(r, L"规费拆除", demolitionLabour);
        for (const auto& [table, code] : {std::pair{L"规费建筑", L"GFJZ"}, {L"规费安装", L"GFAZ"}, {L"规费拆除", L"GFCC"}}) {
            r.Row(L"工程费用", code, Add(r.Of(table, L"GF1"), r.Of(table, L"GF2")));
            fees = Add(fees, r.Of(L"工程费用", code));
        }
        r.Row(L"工程费用", L"FBJZ", b.works);
        r.Row(L"工程费用", L"FBAZ", a.works);
        r.Row(L"工程费用", L"JCJZ", b.adjustment);
        r.Row(L"工程费用", L"JCAZ", a.adjustment);
    }
    r.Row(L"工程费用", L"FBCC", layer(0x200).works);
    r.Row(L"工程费用", L"FBYW", layer(0x8).works);
    r.Row(L"工程费用", L"JCCC", layer(0x200).adjustment);
    r.Row(L"工程费用", L"JCYW", layer(0x8).adjustment);

    // The other items: the table in use (a bid made without a bill: the bidder's own).
    const std::wstring other = c.stage == Made::Bid ? L"其他投标" : L"其他招标";
    Decimal provisional, primeCost, daywork;
    if (import && c.bill) {
        const BillOtherItems& bill = *c.bill;
        r.Row(other, L"ZL1", D(bill.provisional[0]));
        r.Row(other, L"ZL2", D(bill.provisional[1]));
        provisional = Add(D(bill.provisional[0]), D(bill.provisional[1]));
        r.Row(other, L"ZLJE", provisional);
        r.Row(other, L"ZG1", D(bill.primeCost[0]));
        r.Row(other, L"ZG2", D(bill.primeCost[1]));
        primeCost = Add(D(bill.primeCost[0]), D(bill.primeCost[1]));
        r.Row(other, L"ZGJ", primeCost);
        const Decimal labour1 = Mul(D(bill.labourDays[0]), D(120)), labour2 = Mul(D(bill.labourDays[1]), D(180));
        r.Row(other, L"QT3.1.1", labour1);
        r.Row(other, L"QT3.1.2", labour2);
        r.Row(other, L"QT3.1", Add(labour1, labour2));
        const Decimal concrete = Mul(D(bill.concrete), D(bill.concretePrice)), crane = Mul(D(bill.crane), D(1350));
        r.Row(other, L"QT3.2.1", concrete);
        r.Row(other, L"QT3.2", concrete);
        r.Row(other, L"QT3.3.1", crane);
        r.Row(other, L"QT3.3", crane);
        daywork = Sum({labour1, labour2, concrete, crane});
    } else {
        // The control price's provisional sum is 10 % of the works; a bid's is the
        // tenderer's amount, which a bid made without a bill has yet to fill (0).
        provisional = c.stage == Made::ControlPrice ? Pct(works, 10) : Decimal();
        for (const wchar_t* code : {L"QT3.1.1", L"QT3.1.2", L"QT3.1", L"QT3.2", L"QT3.3"})
            r.Row(other, code, Decimal());
    }
    r.Row(other, L"QT1", provisional);
    r.Row(other, L"QT2.1", Decimal());
    r.Row(other, L"QT2.2", primeCost);
    r.Row(other, L"QT2", primeCost);
    r.Row(other, L"QT3", daywork);
    // Attendance: 1.5 % + 1.5 % of the specialist works, 1 % of the owner's materials
    // (no equipment); handling: 0.5 % of the owner's equipment and materials.
    const Decimal attendance[] = {Pct(primeCost, 1.5), Pct(ownerMaterials, 1), Pct(primeCost, 1.5)};
    r.Row(other, L"QT4.1", attendance[0]);
    r.Row(other, L"QT4.2", attendance[1]);
    r.Row(other, L"QT4.3", attendance[2]);
    const Decimal attendanceTotal = Sum({attendance[0], attendance[1], attendance[2]});
    r.Row(other, L"QT4", attendanceTotal);
    const Decimal handling = Pct(Add(ownerMaterials, ownerEquipment), 0.5);
    r.Row(other, L"QT5", handling);
    r.Row(other, L"QT6", Decimal());
    if (import && bid)
        r.Row(other, L"ZLXM", Decimal());
    const Decimal otherItems = Sum({provisional, primeCost, daywork, attendanceTotal, handling});

    // The summary.
    const Decimal fb = works;
    r.Row(L"工程费用", L"FBFX", fb);
    r.Row(L"工程费用", L"FBZG", Decimal());
    r.Row(L"工程费用", L"CSAQ", safety);
    r.Row(L"工程费用", L"QTXMF", otherItems);
    r.Row(L"工程费用", L"ZLJE", provisional);
    r.Row(L"工程费用", L"ZYGC", primeCost);
    r.Row(L"工程费用", L"JRG", daywork);
    r.Row(L"工程费用", L"ZCBF", attendanceTotal);
    r.Row(L"工程费用", L"BGF", handling);
    r.Row(L"工程费用", L"QTQT", Decimal());
    r.Row(L"工程费用", L"JC", adjustment);
    // Owner-supplied materials the unit prices count are no sale of the contractor's: out
    // of the tax base.
    const Decimal deduction = ownerCounted ? ownerMaterials : Decimal();
    Decimal taxBase, total;
    if (fullCost) {
        // Measures, statutory fees and the items' tax (and so its deduction) are in the
        // full-cost unit prices; the other items and the adjustment are taxed here.
        for (const wchar_t* code : {L"CSJZ", L"CSAZ", L"CSCC", L"CSXL", L"GFJZ", L"GFAZ", L"GFCC", L"GFXL"})
            r.rows.erase({L"工程费用", code});
        taxBase = Add(otherItems, adjustment);
        const Decimal sj = Pct(taxBase, tax);
        r.Row(L"工程费用", L"SJ", sj);
        total = Sum({fb, otherItems, adjustment, sj});
    } else {
        r.Row(L"工程费用", L"JGKC", deduction);
        r.Row(L"工程费用", L"CSXMF", measures);
        r.Row(L"工程费用", L"GF", fees);
        taxBase = Sub(Sum({fb, measures, otherItems, fees, adjustment}), deduction);
        const Decimal sj = Pct(taxBase, tax);
        r.Row(L"工程费用", L"SJ", sj);
        total = Sum({fb, measures, otherItems, fees, adjustment, sj});
    }
    r.Row(L"工程费用", L"HJ", total);
    return r;
}

// ---------------------------------------------------------------------------------------
// The test.

class PricedProject : public testing::TestWithParam<PricedCase> {};

TEST_P(PricedProject, EveryBaseRowAndTotalFollowsThePricedItems)
{
    const PricedCase& c = GetParam();
    std::string folderName = c.name;
    for (char& ch : folderName)
        if (ch == ' ')
            ch = '-';
    const std::string folder = qxtest::IsolatedUserFolder() + "/priced-" + folderName;
    std::filesystem::create_directories(folder);
    const std::string target = folder + "/工程.xmd";
    const std::string problem = Create(c, folder, target);
    ASSERT_EQ(problem, "");

    Created created;
    ASSERT_TRUE(created.project->LoadProject(tessel::path::FromPosix(target), L"", 1));
    IBillProject* project = created.project;
    const bool inserted = c.source == Source::Request && !c.items.front().path.empty();
    for (const PricedItem& wanted : c.items) {
        IBillItem* item = inserted ? AddItem(project, wanted) : ItemOfCode(project, wanted.code, nullptr);
        ASSERT_NE(item, nullptr);
        item->SetPrice(BillPrice::Unit, wanted.unit);
        item->SetPrice(BillPrice::Labour, wanted.labour);
        item->SetPrice(BillPrice::Material, wanted.material);
        item->SetPrice(BillPrice::Machinery, wanted.machinery);
        item->SetPrice(BillPrice::OwnerSupplied, wanted.ownerMaterial);
        item->SetPrice(BillPrice::OwnerEquipment, wanted.ownerEquipment);
    }
    SetTerrain(project, c.terrain);
    std::wstring error;
    ASSERT_TRUE(qxservices::RecalculateProject(project, error)) << tessel::text::ToUtf8(error);
    const Reckoning expected = Reckon(c, project);

    qxservices::CalculationReport report;
    ASSERT_TRUE(qxservices::CalculateProject(project, report, error));
    std::map<std::wstring, std::string> parameters;
    for (const auto& [code, value] : report.parameters)
        parameters[code] = value.ToString(2);
    for (const auto& [code, value] : expected.parameters)
        EXPECT_EQ(parameters[code], value.ToString(2)) << tessel::text::ToUtf8(code);
    EXPECT_EQ(parameters.size(), expected.parameters.size()) << "every parameter is a base some row uses";

    // Every row of every cost table has its reckoned amount, and each one is checked.
    std::size_t checked = 0;
    const auto walk = [&](const std::wstring& table, ICostTableRecord* root, auto&& self) -> void {
        for (int i = 0; root && i < root->GetChildCount(); ++i) {
            ICostTableRecord* row = root->GetChild(i);
            const auto found = expected.rows.find({table, row->GetCode()});
            if (found == expected.rows.end()) {
                ADD_FAILURE() << "no amount reckoned for " << tessel::text::ToUtf8(table + L" " + row->GetCode());
            } else {
                Decimal amount;
                const std::wstring text = row->GetAmountText();
                EXPECT_TRUE(text.empty() || Decimal::Parse(std::wstring_view(text), amount)) << tessel::text::ToUtf8(text);
                EXPECT_EQ(amount.ToString(2), found->second.ToString(2)) << tessel::text::ToUtf8(table + L" " + row->GetCode());
                ++checked;
            }
            self(table, row, self);
        }
    };
    ITableContainer* tables = project->GetTableContainer();
    for (unsigned kind : tables->GetCostTableKinds())
        walk(bpBillItemCostTypeEnumToText(kind), tables->GetCostTable(kind)->GetRootRecord(), walk);
    EXPECT_EQ(checked, expected.rows.size()) << "a reckoned row the project does not have";

    // The fee tables list the composition of a unit price: no amount beside the items'.
    IReckonTableCollection* fees = project->GetFeeTableContainer()->GetFeeTables();
    EXPECT_GT(fees->GetChildCount(), 0);
    for (int i = 0; i < fees->GetChildCount(); ++i) {
        auto* fee = dynamic_cast<IReckonTable*>(fees->GetChild(i));
        for (int j = 0; fee && j < fee->GetRootRecord()->GetChildCount(); ++j) {
            ICostTableRecord* row = fee->GetRootRecord()->GetChild(j);
            EXPECT_EQ(row->GetAmount(), 0.0) << tessel::text::ToUtf8(fee->GetTableName() + L" " + row->GetCode());
        }
    }
}

INSTANTIATE_TEST_SUITE_P(
    Professions, PricedProject, testing::ValuesIn(kPricedCases), [](const testing::TestParamInfo<PricedCase>& info) {
        std::string name = info.param.name;
        for (char& ch : name)
            if (ch == ' ' || ch == '-')
                ch = '_';
        return name;
    });

} // namespace
