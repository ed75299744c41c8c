// The generation product (发电) end to end: each plant type and stage through its entry's
// key information page with `qxhost new`, the import stages from the shipped generation
// bill; the plant type and the unit class in the project, in the unit coefficients of the
// installation layer (with their fallback to the phase's capacity), in the rates and in
// the amounts.

#include "../e2e/HostProcess.h"
#include "ProjectJson.h"
#include "ProjectReading.h"
#include "SampleBoq.h"
#include "TestEnv.h"

#include "check/CCheckDZBSProjectFile.h"
#include "qxservices/ProjectCalcService.h"
#include "tessel/HostPath.h"
#include "tessel/Utf8.h"
#include "vemo/model/TableContainer.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <ostream>
#include <string>
#include <vector>

namespace {

using producttest::ByKind;
using producttest::FindEntry;
using producttest::InfoItems;

QJsonObject InspectAs(const std::string& user, const std::string& file) { return producttest::InspectJson(file, user); }

QJsonObject NamedNode(const QJsonArray& nodes, const QString& name) { return FindEntry(nodes, "nodes", "name", name); }

QJsonObject LayerOfKind(const QJsonObject& project, int kind) { return ByKind(project, "layers", kind); }

// The labour and machinery coefficients (fields 3 and 4) of an installation node; 1 when
// it has none of its own.
std::pair<double, double> UnitCoefficients(const QJsonObject& project, const char* node)
{
    const QJsonObject fields = NamedNode(LayerOfKind(project, 0x100)["nodes"].toArray(), QString::fromUtf8(node))["fields"].toObject();
    return {fields["F3"].toDouble(1), fields["F4"].toDouble(1)};
}

std::vector<int> CostKinds(const QJsonObject& project)
{
    std::vector<int> kinds;
    for (const QJsonValue& table : project["costTables"].toArray())
        kinds.push_back(table["kind"].toInt());
    return kinds;
}

// One plant through its entry's key information page (template 224), as a person fills
// it in: the plant type, its unit class and number of units (or, for a solar plant, its
// capacity) and the cooling of a coal-fired plant. The import stages take all of it from
// the shipped bill of quantities (a 2 × 350 MW coal-fired plant, direct air cooling).
struct PlantRow {
    const char* name;
    const char* stage;
    const char* plantType; // "" for an import stage
    const char* unitCapacity;
    const char* unitCount;
    const char* capacity; // typed for a plant without units, else their product
    const char* cooling;
    const char* createdStage;
    // The node whose items are counted by the unit, and its coefficient.
    const char* unitNode;
    double unitCoefficient;
    // Another node that follows the cooling method, and its coefficient.
    const char* coolingNode;
    double coolingCoefficient;
    // CS01 安全文明施工费 of the building and the installation measures, in %.
    const char* buildingSafety;
    const char* installSafety;
};

void PrintTo(const PlantRow& row, std::ostream* os) { *os << row.name; }

// The project qxhost new makes of the row in the folder, "" or why it did not.
std::string NewPlant(const PlantRow& row, qxtest::TempDir& dir, const std::string& user)
{
    std::vector<std::string> args = {"--user", user, "new", "--wizard", "qd.newwizard.fd", "--name", "发电工程",
                                     "--dir", dir.file("工程"), "--stage", row.stage, "--set", "工程所在地=江苏"};
    if (*row.plantType == 0) {
        // A copy: the import check takes its file for itself a moment, and the rows run
        // side by side.
        const std::string bill = dir.file(sampleboq::GenerationBill.fileName);
        qxtest::WriteFile(bill, qxtest::ReadFile(qxtest::SourceDir() + "/examples/" + sampleboq::GenerationBill.fileName));
        args.insert(args.end(), {"--import", bill});
    } else {
        args.insert(args.end(), {"--set", std::string("电厂类型=") + row.plantType});
        for (const auto& [label, value] : {std::pair{"本期单台容量", row.unitCapacity}, {"本期台数", row.unitCount},
                                           {"冷却方式", row.cooling}})
            if (*value)
                args.insert(args.end(), {"--set", std::string(label) + "=" + value});
        if (!*row.unitCapacity)
            args.insert(args.end(), {"--set", std::string("本期容量=") + row.capacity});
    }
    const qxtest::ProcessResult result = qxtest::RunProgram(QXHOST_PATH, args);
    return result.exitCode == 0 ? std::string() : result.err;
}

QString Safety(const QJsonObject& project, int table)
{
    return producttest::CostRow(project, table, "CS01")["second"].toString();
}

class GenerationProduct : public testing::TestWithParam<PlantRow> {};

TEST_P(GenerationProduct, ThePlantsTypeAndUnitsAreInTheProjectAndChooseItsRates)
{
    const PlantRow row = GetParam();
    qxtest::TempDir dir;
    const std::string user = dir.file("user");
    ASSERT_EQ(NewPlant(row, dir, user), "");

    const QJsonObject project = InspectAs(user, dir.file("工程/发电工程.xmd"));
    std::map<QString, QString> info = InfoItems(project);
    EXPECT_EQ(info[QStringLiteral("工程类型")], QString::fromUtf8(row.createdStage));
    EXPECT_EQ(info[QStringLiteral("专业类型")], QStringLiteral("发电"));
    EXPECT_EQ(project["info"]["profession"]["value"].toInt(), 2);
    const QString plantType = QString::fromUtf8(*row.plantType ? row.plantType : "燃煤发电工程");
    EXPECT_EQ(project["info"]["style"]["text"].toString(), plantType);
    EXPECT_EQ(info[QStringLiteral("项目类型")], plantType);
    for (const auto& [key, value] : {std::pair{"本期单台容量", row.unitCapacity}, {"本期台数", row.unitCount},
                                     {"本期容量", row.capacity}, {"冷却方式", row.cooling}})
        EXPECT_EQ(info[QString::fromUtf8(key)], QString::fromUtf8(value)) << key;
    EXPECT_EQ(info[QStringLiteral("电压等级")], QString()) << "a plant is not priced by its grid connection";
    EXPECT_EQ(info[QStringLiteral("人材机调整系数文件")], QStringLiteral("发电工程人材机调整系数2024"));
    // 江苏 in the generation rate file: labour, material and machinery.
    for (const auto& [key, value] : {std::pair{"人工调差系数", "1.14"}, {"材料调差系数", "1.03"}, {"机械调差系数", "1.04"}})
        EXPECT_EQ(info[QString::fromUtf8(key)], QString::fromUtf8(value)) << key;
    EXPECT_EQ(info[QStringLiteral("封面名称")], QString::fromUtf8(row.createdStage == std::string("投标报价") ? "投标总价" : row.createdStage));
    for (int kind : {0x40, 0x100, 0x200, 0x8})
        EXPECT_FALSE(LayerOfKind(project, kind).isEmpty()) << kind;

    std::vector<int> kinds = CostKinds(project);
    std::vector<int> expected = {0x1, 0x2, 0x8, 0x10, 0x40, 0x80, 0x200, 0x400};
    if (std::string(row.createdStage) == "投标报价" && *row.plantType)
        expected[3] = 0x20; // a bid made without a bill has the bidder's other items only
    EXPECT_EQ(kinds, expected) << "measures, other items, statutory fees and the summary, 拆除 included";
    EXPECT_EQ(project["feeTables"].toArray().isEmpty(), std::string(row.createdStage) == "工程量清单");

    // The unit class decides the coefficient of what is counted by the unit, the cooling
    // method that of the cooling plant; everything else keeps 1.
    if (*row.unitNode) {
        EXPECT_EQ(UnitCoefficients(project, row.unitNode), std::pair(row.unitCoefficient, row.unitCoefficient));
    }
    if (*row.coolingNode) {
        EXPECT_EQ(UnitCoefficients(project, row.coolingNode), std::pair(row.coolingCoefficient, row.coolingCoefficient));
    }
    EXPECT_EQ(UnitCoefficients(project, "主变压器"), std::pair(1.0, 1.0)) << "no unit coefficient for it";
    // The plant type and the unit class decide the safety rate, not a voltage.
    EXPECT_EQ(Safety(project, 0x1), QString::fromUtf8(row.buildingSafety));
    EXPECT_EQ(Safety(project, 0x2), QString::fromUtf8(row.installSafety));
    EXPECT_EQ(Safety(project, 0x8), QString::fromUtf8(row.installSafety)) << "demolition as installation";

    // The summary names the plant type as the page does.
    const qxtest::ProcessResult summary = qxtest::RunHost(user, {"inspect", dir.file("工程/发电工程.xmd"), "--summary"});
    EXPECT_NE(summary.out.find("；电厂类型 = " + plantType.toStdString() + "；"), std::string::npos) << summary.out;
    EXPECT_EQ(summary.out.find("项目类型 = "), std::string::npos) << summary.out;
}

INSTANTIATE_TEST_SUITE_P(
    Plants, GenerationProduct,
    testing::Values(
        PlantRow{"coal_1000_bill", "工程量清单", "燃煤发电工程", "1000", "2", "2000", "湿冷", "工程量清单", "锅炉本体", 1.12,
                 "空冷凝汽器", 1.0, "2.20", "16.00"},
        PlantRow{"coal_660_control", "招标控制价", "燃煤发电工程", "660", "2", "1320", "间接空冷", "招标控制价",
                 "汽轮机本体", 1.06, "冷却塔设备", 1.15, "2.40", "17.00"},
        PlantRow{"coal_350_bid", "投标报价", "燃煤发电工程", "350", "4", "1400", "直接空冷", "投标报价", "发电机本体", 1.0,
                 "空冷凝汽器", 1.10, "2.60", "18.00"},
        PlantRow{"wind_3_6_control", "招标控制价", "风力发电工程", "3.6", "33", "118.8", "", "招标控制价",
                 "风力发电机组本体", 1.05, "", 0, "2.20", "15.00"},
        PlantRow{"wind_6_25_bid", "投标报价", "风力发电工程", "6.25", "16", "100", "", "投标报价", "塔筒", 1.10, "", 0,
                 "2.20", "15.00"},
        PlantRow{"wind_2_bill", "工程量清单", "风力发电工程", "2", "1", "2", "", "工程量清单", "风力发电机组本体", 1.0, "",
                 0, "2.20", "15.00"},
        PlantRow{"solar_control", "招标控制价", "光伏发电工程", "", "", "100", "", "招标控制价", "", 0, "", 0, "2.00",
                 "14.00"},
        PlantRow{"solar_bill", "工程量清单", "光伏发电工程", "", "", "20.5", "", "工程量清单", "", 0, "", 0, "2.00",
                 "14.00"},
        PlantRow{"import_control", "工程量清单导招标", "", "350", "2", "700", "直接空冷", "招标控制价", "锅炉本体", 1.0,
                 "空冷凝汽器", 1.10, "2.60", "18.00"},
        PlantRow{"import_bid", "工程量清单导投标", "", "350", "2", "700", "直接空冷", "投标报价", "锅炉本体", 1.0,
                 "空冷凝汽器", 1.10, "2.60", "18.00"}),
    [](const testing::TestParamInfo<PlantRow>& info) { return std::string(info.param.name); });

// The unit class reaches the amounts: the same boiler, priced alike, costs more in a plant
// of 1000 MW units than in one of 350 MW units (its labour and machinery by the unit
// coefficient, against a lower safety rate).
TEST(GenerationProduct, ALargerUnitMakesTheSameUnitItemCostMore)
{
    std::map<std::string, double> totals;
    for (const char* unit : {"350", "1000"}) {
        SCOPED_TRACE(unit);
        qxtest::TempDir dir;
        const PlantRow row{"", "招标控制价", "燃煤发电工程", unit, "2", "", "湿冷", "招标控制价", "", 0, "", 0, "", ""};
        ASSERT_EQ(NewPlant(row, dir, dir.file("user")), "");
        producttest::Created created;
        ASSERT_TRUE(created.project->LoadProject(tessel::path::FromPosix(dir.file("工程/发电工程.xmd")), L"", 1));
        VemoProjectLib::IItemLayerNode* boiler = nullptr;
        std::vector<VemoProjectLib::IBillNode*> nodes;
        created.project->GetTableContainer()->GetItemLayer(0x100)->Enumerate(nodes);
        for (VemoProjectLib::IBillNode* node : nodes)
            if (auto* layerNode = dynamic_cast<VemoProjectLib::IItemLayerNode*>(node); layerNode && layerNode->GetName() == L"锅炉本体")
                boiler = layerNode;
        ASSERT_NE(boiler, nullptr);
        VemoProjectLib::IBillItem* item = boiler->InsertBillItem(0);
        item->SetCode(L"E1");
        item->SetName(L"锅炉本体安装");
        item->SetQuantity(2);
        item->SetPrice(VemoProjectLib::BillPrice::Unit, 3200000);
        item->SetPrice(VemoProjectLib::BillPrice::Labour, 1100000);
        item->SetPrice(VemoProjectLib::BillPrice::Material, 600000);
        item->SetPrice(VemoProjectLib::BillPrice::Machinery, 900000);
        std::wstring error;
        ASSERT_TRUE(qxservices::RecalculateProject(created.project, error)) << tessel::text::ToUtf8(error);
        VemoProjectLib::ICostTable* summary = created.project->GetTableContainer()->GetCostTable(0x400);
        ASSERT_NE(summary, nullptr);
        totals[unit] = producttest::Sum(summary, {L"HJ"});
    }
    EXPECT_GT(totals["1000"], totals["350"]);
}

// A phase of one unit may give only its capacity: 本期单台容量 empty is asked as 本期容量.
TEST(GenerationProduct, AnEmptyUnitCapacityIsAskedAsThePhasesCapacity)
{
    struct Row {
        const char* capacity;
        const char* unitCapacity;
        double boiler;
    };
    for (const Row& row : {Row{"1000", "", 1.12}, Row{"700", "350", 1.0}, Row{"700", "", 1.0}}) {        SCOPED_TRACE(std::string(row.capacity) + "/" + row.unitCapacity);
        qxtest::TempDir dir;
        std::string request =
            qxtest::ReadFile(qxtest::SourceDir() + "/examples/requests/某2×350MW燃煤发电新建工程-招标控制价.xml");
        for (const auto& [from, to] : {std::pair<std::string, std::string>{"名称=\"本期容量\" 值=\"700\"",
                                                                           "名称=\"本期容量\" 值=\"" + std::string(row.capacity) + "\""},
                                       {"名称=\"本期单台容量\" 值=\"350\"",
                                        "名称=\"本期单台容量\" 值=\"" + std::string(row.unitCapacity) + "\""}}) {
            const std::size_t at = request.find(from);
            ASSERT_NE(at, std::string::npos) << from;
            request.replace(at, from.size(), to);
        }
        qxtest::WriteFile(dir.file("request.xml"), request);
        const qxtest::ProcessResult result =
            qxtest::RunHost(dir.file("user"), {"create", dir.file("request.xml"), "--target", dir.file("工程.xmd")});
        ASSERT_EQ(result.exitCode, 0) << result.err;
        const QJsonObject project = InspectAs(dir.file("user"), dir.file("工程.xmd"));
        EXPECT_EQ(UnitCoefficients(project, "锅炉本体"), std::pair(row.boiler, row.boiler));
        EXPECT_EQ(InfoItems(project)[QStringLiteral("本期单台容量")], QString::fromUtf8(row.unitCapacity))
            << "the project keeps what the request gave";
    }
}

// The shipped generation bill is what the wizard offers for a new generation project, and
// not for a substation.
TEST(GenerationProduct, TheShippedBillPassesTheGenerationImportCheckOnly)
{
    const std::string bill = qxtest::SourceDir() + "/examples/" + sampleboq::GenerationBill.fileName;
    std::wstring refusal;
    EXPECT_TRUE(CCheckDZBSProjectFile(L"新建", L"发电", L"").CheckProjectFile(tessel::path::FromPosix(bill), refusal))
        << tessel::path::ToPosix(refusal);
    CCheckDZBSProjectFile substation(L"新建", L"变电", L"");
    EXPECT_FALSE(substation.CheckProjectFile(tessel::path::FromPosix(bill), refusal));
}

} // namespace
