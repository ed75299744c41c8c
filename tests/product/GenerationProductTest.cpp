// The generation product (发电) end to end: each stage through its entry's wizard with
// `qxhost new`, the import stages from the shipped generation bill, and the capacity keys
// that choose the unit coefficients of the installation layer, with their fallback.

#include "../e2e/HostProcess.h"
#include "ProjectJson.h"
#include "ProjectReading.h"
#include "SampleBoq.h"
#include "TestEnv.h"

#include "check/CCheckDZBSProjectFile.h"
#include "tessel/HostPath.h"
#include "tessel/Utf8.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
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

struct WizardStage {
    const char* stage;
    bool import;
    const char* createdStage;
};

class GenerationProduct : public testing::TestWithParam<WizardStage> {};

TEST_P(GenerationProduct, TheEntrysWizardCreatesTheStage)
{
    const WizardStage c = GetParam();
    qxtest::TempDir dir;
    const std::string user = dir.file("user");
    // A copy: the import check takes its file for itself a moment, and the stages run side
    // by side.
    const std::string bill = dir.file(sampleboq::GenerationBill.fileName);
    qxtest::WriteFile(bill, qxtest::ReadFile(qxtest::SourceDir() + "/examples/" + sampleboq::GenerationBill.fileName));
    std::vector<std::string> args = {"--user", user, "new", "--wizard", "qd.newwizard.fd", "--name", "发电工程", "--dir",
                                     dir.file("工程"), "--stage", c.stage};
    if (c.import) {
        // The bill's attributes are shown and fixed; the location stays the user's choice.
        args.insert(args.end(), {"--import", bill, "--set", "工程所在地=江苏"});
    } else {
        args.insert(args.end(), {"--set", "项目划分=燃煤发电工程", "--set", "组价方式=综合单价", "--set", "地区类型=Ⅰ类地区",
                                 "--set", "电压等级=220kV", "--set", "工程所在地=江苏"});
        if (std::string(c.stage) != "工程量清单")
            args.insert(args.end(), {"--set", "甲供材料计入综合单价=否"});
    }
    const std::string before = c.import ? qxtest::ReadFile(bill) : std::string();
    const qxtest::ProcessResult result = qxtest::RunProgram(QXHOST_PATH, args);
    ASSERT_EQ(result.exitCode, 0) << result.err;
    if (c.import) {
        EXPECT_EQ(qxtest::ReadFile(bill), before) << "the imported bill stays as it was";
    }

    const QJsonObject project = InspectAs(user, dir.file("工程/发电工程.xmd"));
    std::map<QString, QString> info = InfoItems(project);
    EXPECT_EQ(info[QStringLiteral("工程类型")], QString::fromUtf8(c.createdStage));
    EXPECT_EQ(info[QStringLiteral("专业类型")], QStringLiteral("发电"));
    EXPECT_EQ(project["info"]["profession"]["value"].toInt(), 2);
    EXPECT_EQ(project["info"]["style"]["text"].toString(), QStringLiteral("燃煤发电工程"));
    EXPECT_EQ(info[QStringLiteral("人材机调整系数文件")], QStringLiteral("发电工程人材机调整系数2024"));
    EXPECT_EQ(info[QStringLiteral("人工调差系数")], QStringLiteral("1.14")) << "江苏 in the generation rate file";
    EXPECT_EQ(info[QStringLiteral("封面名称")], QString::fromUtf8(c.createdStage == std::string("投标报价") ? "投标总价" : c.createdStage));
    for (int kind : {0x40, 0x100, 0x200, 0x8})
        EXPECT_FALSE(LayerOfKind(project, kind).isEmpty()) << kind;
    EXPECT_FALSE(NamedNode(LayerOfKind(project, 0x100)["nodes"].toArray(), QStringLiteral("锅炉本体")).isEmpty());

    std::vector<int> kinds = CostKinds(project);
    std::vector<int> expected = {0x1, 0x2, 0x8, 0x10, 0x40, 0x80, 0x200, 0x400};
    if (std::string(c.createdStage) == "投标报价" && !c.import)
        expected[3] = 0x20; // a bid made without a bill has the bidder's other items only
    EXPECT_EQ(kinds, expected) << "measures, other items, statutory fees and the summary, 拆除 included";
    EXPECT_EQ(project["feeTables"].toArray().isEmpty(), std::string(c.createdStage) == "工程量清单");

    // The page has no fields for the units of the phase: a project from the template
    // leaves them empty and its units keep coefficient 1; the bill's units (2 × 350 MW,
    // direct air cooling) give 锅炉本体 1.08 and 空冷凝汽器 1.10.
    EXPECT_EQ(info[QStringLiteral("本期单台容量")], c.import ? QStringLiteral("350") : QString());
    EXPECT_EQ(UnitCoefficients(project, "锅炉本体"), c.import ? std::pair(1.08, 1.08) : std::pair(1.0, 1.0));
    EXPECT_EQ(UnitCoefficients(project, "空冷凝汽器"), c.import ? std::pair(1.10, 1.10) : std::pair(1.0, 1.0));
    EXPECT_EQ(UnitCoefficients(project, "主变压器"), std::pair(1.0, 1.0)) << "no unit coefficient for it";
}

INSTANTIATE_TEST_SUITE_P(Stages, GenerationProduct,
                         testing::Values(WizardStage{"工程量清单", false, "工程量清单"}, WizardStage{"招标控制价", false, "招标控制价"},
                                         WizardStage{"投标报价", false, "投标报价"},
                                         WizardStage{"工程量清单导招标", true, "招标控制价"},
                                         WizardStage{"工程量清单导投标", true, "投标报价"}),
                         [](const testing::TestParamInfo<WizardStage>& info) { return "stage" + std::to_string(info.index); });

// A phase of one unit may give only its capacity: 本期单台容量 empty is asked as 本期容量.
TEST(GenerationProduct, AnEmptyUnitCapacityIsAskedAsThePhasesCapacity)
{
    struct Row {
        const char* capacity;
        const char* unitCapacity;
        double boiler;
    };
    for (const Row& row : {Row{"1000", "", 0.94}, Row{"700", "350", 1.08}, Row{"700", "", 1.0}}) {
        SCOPED_TRACE(std::string(row.capacity) + "/" + row.unitCapacity);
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
