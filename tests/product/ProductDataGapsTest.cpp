// What an estimator found missing in created projects, each seen as `qxhost inspect --json`
// shows the project: the statutory fees and the tax of a bill of quantities, which its
// conversions keep; the demolition measures, fees and fee table; the cover of the import
// stages; the line statutory fees under 规费; the calculation settings; and the altitude
// coefficients beside the location's.

#include "ProjectJson.h"
#include "SampleBoq.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <map>
#include <set>
#include <string>

namespace {

using producttest::ByKind;
using producttest::CostRow;
using producttest::FindRow;

QJsonObject CreatedProject(const std::string& request, const std::string& folder)
{
    std::filesystem::create_directories(folder);
    const std::string target = folder + "/工程.xmd";
    const qxtest::ProcessResult made = qxtest::RunHost(
        folder + "/user", {"create", qxtest::SourceDir() + "/examples/requests/" + request, "--target", target});
    EXPECT_EQ(made.exitCode, 0) << made.err;
    return producttest::InspectJson(target, folder + "/user");
}

// "formula rate" of a row of a cost table; "<none>" when the table or the row is missing.
std::string BaseAndRate(const QJsonObject& project, int kind, const char* code)
{
    const QJsonObject row = CostRow(project, kind, code);
    if (row.isEmpty())
        return "<none>";
    return (row["formula"].toString() + " " + row["second"].toString()).toStdString();
}

std::string InfoValue(const QJsonObject& project, const char* key)
{
    const std::map<QString, QString> info = producttest::InfoItems(project);
    const auto found = info.find(QString::fromUtf8(key));
    return found == info.end() ? "<none>" : found->second.toStdString();
}

std::set<std::string> FeeTableNames(const QJsonObject& project)
{
    std::set<std::string> names;
    for (const QJsonValue& table : project["feeTables"].toArray())
        names.insert(table["name"].toString().toStdString());
    return names;
}

struct GapCase {
    const char* name;
    const char* request;
    std::function<void(const QJsonObject&)> check;
};

const GapCase kGaps[] = {
    {"a bill of quantities lists the statutory fees and the tax with their bases and rates",
     "某220kV变电站新建工程-工程量清单.xml",
     [](const QJsonObject& p) {
         EXPECT_EQ(BaseAndRate(p, 0x40, "GF1.1"), "JZRGF 16.00");
         EXPECT_EQ(BaseAndRate(p, 0x80, "GF2"), "AZRGF 12.00");
         EXPECT_EQ(BaseAndRate(p, 0x200, "GF1.3"), "CCRGF 8.00");
         EXPECT_EQ(BaseAndRate(p, 0x400, "SJ"), "FBFX+CSXMF+QTXMF+GF+JC-JGKC 9.00");
         EXPECT_EQ(BaseAndRate(p, 0x1, "CS01"), "JZZJF 2.60");
     }},
    {"a control price from the bill keeps its statutory fees and priced measures",
     "某220kV变电站新建工程-工程量清单导招标.xml",
     [](const QJsonObject& p) {
         EXPECT_EQ(BaseAndRate(p, 0x40, "GF1.1"), "JZRGF 16.00");
         EXPECT_EQ(BaseAndRate(p, 0x80, "GF1.1"), "AZRGF 16.00");
         EXPECT_EQ(BaseAndRate(p, 0x1, "CS01"), "JZZJF 2.60");
         EXPECT_EQ(BaseAndRate(p, 0x2, "CS06"), "AZRGF 10.00");
         EXPECT_EQ(BaseAndRate(p, 0x8, "CS01"), "CCRGF 18.00");
         EXPECT_EQ(InfoValue(p, "封面名称"), "招标控制价") << "the import stage's cover";
     }},
    {"a bid from the bill has the bid's cover", "某220kV变电站新建工程-工程量清单导投标.xml",
     [](const QJsonObject& p) { EXPECT_EQ(InfoValue(p, "封面名称"), "投标总价"); }},
    {"a substation prices its demolition layer", "某220kV变电站新建工程-招标控制价.xml",
     [](const QJsonObject& p) {
         EXPECT_EQ(BaseAndRate(p, 0x8, "CS06"), "CCRGF 10.00");
         EXPECT_EQ(BaseAndRate(p, 0x200, "GF2"), "CCRGF 12.00");
         EXPECT_EQ(BaseAndRate(p, 0x400, "CSCC"), "措施拆除 ");
         EXPECT_EQ(BaseAndRate(p, 0x400, "GFCC"), "规费拆除 ");
         EXPECT_EQ(BaseAndRate(p, 0x400, "FBCC"), "CCFBFX ");
         EXPECT_EQ(FeeTableNames(p), (std::set<std::string>{"建筑取费表", "安装取费表", "拆除取费表", "余物清理取费表"}));
     }},
    {"a line prices its demolition layer, its statutory fees under 规费", "某220kV架空输电线路新建工程-招标控制价.xml",
     [](const QJsonObject& p) {
         EXPECT_EQ(BaseAndRate(p, 0x8, "CS01"), "CCRGF 15.00");
         EXPECT_EQ(BaseAndRate(p, 0x200, "GF1.1"), "CCRGF 16.00");
         EXPECT_EQ(FeeTableNames(p), (std::set<std::string>{"线路取费表", "拆除取费表", "余物清理取费表"}));
         const QJsonObject fees = CostRow(p, 0x400, "GF");
         QStringList under;
         for (const QJsonValue& row : fees["rows"].toArray())
             under << row["code"].toString();
         EXPECT_EQ(under, (QStringList{QStringLiteral("GFXL"), QStringLiteral("GFCC")}));
         EXPECT_EQ(fees["serial"].toString(), QStringLiteral("4"));
         EXPECT_EQ(FindRow(fees["rows"].toArray(), QStringLiteral("GFXL"))["serial"].toString(), QStringLiteral("4.1"));
     }},
    {"a high-altitude line keeps the location's coefficients and writes the altitude's beside them",
     "某500kV高海拔架空输电线路新建工程-招标控制价.xml",
     [](const QJsonObject& p) {
         EXPECT_EQ(InfoValue(p, "人工调差系数"), "1.35") << "西藏 in the line rate file";
         EXPECT_EQ(InfoValue(p, "机械调差系数"), "1.1");
         EXPECT_EQ(InfoValue(p, "人工海拔调整系数"), "1.30") << "4000–4500m";
         EXPECT_EQ(InfoValue(p, "机械海拔调整系数"), "1.60");
     }},
};

class ProductDataGaps : public testing::TestWithParam<GapCase> {};

TEST_P(ProductDataGaps, TheCreatedProjectHoldsIt)
{
    const GapCase& c = GetParam();
    c.check(CreatedProject(c.request, qxtest::IsolatedUserFolder() + "/gap-" + c.request));
}

INSTANTIATE_TEST_SUITE_P(Gaps, ProductDataGaps, testing::ValuesIn(kGaps),
                         [](const testing::TestParamInfo<GapCase>& info) { return "gap" + std::to_string(info.index); });

// Every stage of every product fills the five calculation-setting components.
TEST(ProductDataGaps, EveryCreatedProjectHasItsFiveCalculationSettings)
{
    for (const char* stem : {"某220kV变电站新建工程", "某220kV架空输电线路新建工程", "某500kV高海拔架空输电线路新建工程",
                             "某2×350MW燃煤发电新建工程"})
        for (const char* stage : {"工程量清单", "招标控制价", "投标报价"}) {
            const std::string request = std::string(stem) + "-" + stage + ".xml";
            SCOPED_TRACE(request);
            const QJsonObject project = CreatedProject(request, qxtest::IsolatedUserFolder() + "/calc-" + request);
            const QJsonArray components = project["info"]["calcSettings"].toArray();
            QStringList names;
            for (const QJsonValue& component : components) {
                names << component["name"].toString();
                EXPECT_GE(component["settings"].toArray().size(), 2) << component["name"].toString().toStdString();
            }
            EXPECT_EQ(names, (QStringList{QStringLiteral("计价设置"), QStringLiteral("精度设置"), QStringLiteral("调差设置"),
                                          QStringLiteral("费用设置"), QStringLiteral("报表设置")}));
        }
}

} // namespace
