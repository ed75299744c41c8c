// The shipped sample bill of quantities and the two import requests that name it: the
// sample is what its generator makes and passes the import check, and each request,
// through `qxhost create`, converts it into a tender control price or a bid quotation.

#include "../e2e/HostProcess.h"
#include "ProjectJson.h"
#include "ProjectReading.h"
#include "SampleBoq.h"
#include "TestEnv.h"

#include "check/CCheckDZBSProjectFile.h"
#include "qxservices/ProjectCalcService.h"
#include "tessel/HostPath.h"
#include "tessel/Xml.h"
#include "vemo/model/BillApi.h"
#include "vemo/model/BillProject.h"
#include "vemo/model/CostTable.h"
#include "vemo/model/TableContainer.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <memory>
#include <ostream>
#include <set>
#include <string>
#include <vector>

namespace {

using namespace VemoProjectLib;
using producttest::ByKind;
using producttest::CostRow;
using producttest::Find;

std::string Sample() { return qxtest::SourceDir() + "/examples/" + sampleboq::SubstationBill.fileName; }
const char* const SampleName = sampleboq::SubstationBill.fileName;
std::string Requests() { return qxtest::SourceDir() + "/examples/requests/"; }

QJsonObject Inspect(const std::string& file) { return producttest::InspectJson(file); }

// Every node of every layer, depth first.
void Nodes(const QJsonArray& nodes, std::vector<QJsonObject>& out)
{
    for (const QJsonValue& node : nodes) {
        out.push_back(node.toObject());
        Nodes(node["nodes"].toArray(), out);
    }
}

std::vector<QJsonObject> AllNodes(const QJsonObject& project)
{
    std::vector<QJsonObject> nodes;
    for (const QJsonValue& layer : project["layers"].toArray())
        Nodes(layer["nodes"].toArray(), nodes);
    return nodes;
}

bool HasBillItems(const QJsonObject& node)
{
    if (!node["billItems"].toArray().isEmpty())
        return true;
    for (const QJsonValue& child : node["nodes"].toArray())
        if (HasBillItems(child.toObject()))
            return true;
    return false;
}

// "code quantity" of every bill item, in layer order.
std::vector<std::string> BillItemCodes(const QJsonObject& project)
{
    std::vector<std::string> codes;
    for (const QJsonObject& node : AllNodes(project))
        for (const QJsonValue& item : node["billItems"].toArray())
            codes.push_back(item["code"].toString().toStdString() + " " + std::to_string(item["quantity"].toDouble()));
    return codes;
}

TEST(ProductImport, TheShippedSamplesAreWhatTheGeneratorMakes)
{
    for (const sampleboq::Sample* sample : sampleboq::All) {
        SCOPED_TRACE(sample->name);
        qxtest::TempDir folder;
        std::string error;
        ASSERT_TRUE(sampleboq::Make(*sample, QXHOST_PATH, qxtest::SourceDir(), folder.file("sample.xmd"), error)) << error;
        EXPECT_EQ(sampleboq::WithoutVersionStamp(qxtest::ReadFile(folder.file("sample.xmd"))),
                  sampleboq::WithoutVersionStamp(qxtest::ReadFile(qxtest::SourceDir() + "/examples/" + sample->fileName)))
            << "the shipped sample is out of date: build make_sample_boq and run it: make_sample_boq " << sample->name
            << " examples/" << sample->fileName;
    }
}

TEST(ProductImport, TheShippedSamplePassesTheImportCheckAndHoldsWhatAConversionWorksOn)
{
    // What the wizard checks before it offers the file for a new 变电 project.
    const std::string before = qxtest::ReadFile(Sample());
    CCheckDZBSProjectFile checker(L"新建", L"变电", L"");
    std::wstring refusal;
    EXPECT_TRUE(checker.CheckProjectFile(tessel::path::FromPosix(Sample()), refusal)) << tessel::path::ToPosix(refusal);
    EXPECT_EQ(qxtest::ReadFile(Sample()), before);

    // It holds what a conversion works on.
    const QJsonObject sample = Inspect(Sample());
    EXPECT_EQ(sample["itemType"].toString(), QStringLiteral("工程量清单"));
    EXPECT_GE(BillItemCodes(sample).size(), 25u);
    std::set<int> layers;
    for (const QJsonValue& layer : sample["layers"].toArray())
        for (const QJsonValue& node : layer["nodes"].toArray())
            if (HasBillItems(node.toObject()))
                layers.insert(layer["kind"].toInt());
    EXPECT_EQ(layers, (std::set<int>{0x8, 0x40, 0x100, 0x200})) << "items in every layer";
    for (const QJsonObject& node : AllNodes(sample))
        for (const QJsonValue& item : node["billItems"].toArray()) {
            EXPECT_FALSE(item["contRecords"].toArray().isEmpty()) << item["code"].toString().toStdString();
            EXPECT_FALSE(item["subEntries"].toArray().isEmpty()) << item["code"].toString().toStdString();
            EXPECT_EQ(item["subEntries"][0]["isAutoStat"].toString(), QStringLiteral("1"));
        }
    EXPECT_EQ(CostRow(sample, 0x10, "ZL1")["amount"].toDouble(), 800000);
    EXPECT_EQ(CostRow(sample, 0x10, "QT3.1")["kind"].toInt(), 16);
    EXPECT_EQ(CostRow(sample, 0x10, "QT4")["kind"].toInt(), 32);
    std::set<int> reportKinds;
    for (const QJsonValue& report : sample["freeReports"].toArray())
        reportKinds.insert(report["kind"].toInt());
    EXPECT_EQ(reportKinds, (std::set<int>{1, 2, 4}));
    EXPECT_NE(QJsonDocument(sample["dataEntries"].toArray()).toJson().indexOf("XMLDATA_组件库数据"), -1);
}

// The names the import requests carry: the keys of the request of their priced stage, in
// its order, and the sample named relative to the request.
TEST(ProductImport, TheImportRequestsAreThePricedRequestsWithTheSampleToImport)
{
    for (const auto& [import, priced] : {std::pair{"工程量清单导招标", "招标控制价"}, std::pair{"工程量清单导投标", "投标报价"}}) {
        std::vector<std::pair<std::wstring, std::wstring>> items[2];
        int at = 0;
        for (const char* stage : {import, priced}) {
            tessel::access::CXmlDocument document;
            ASSERT_TRUE(document.LoadFile(tessel::path::FromPosix(Requests() + "某220kV变电站新建工程-" + stage + ".xml")));
            for (const auto& item : document.GetElementRoot().GetChildElements(L"Item"))
                items[at].emplace_back(item.GetAttribute(L"名称"), item.GetAttribute(L"值"));
            ++at;
        }
        ASSERT_EQ(items[0].size(), items[1].size()) << import;
        for (std::size_t i = 0; i < items[0].size(); ++i) {
            const auto& [key, value] = items[0][i];
            EXPECT_EQ(key, items[1][i].first) << import;
            if (key == L"新建工程阶段") {
                EXPECT_EQ(tessel::path::ToPosix(value), import);
            } else if (key == L"工程量清单文件") {
                EXPECT_EQ(value, L"..\\" + tessel::path::FromPosix(SampleName));
            } else if (key != L"工程文件路径") {
                EXPECT_EQ(value, items[1][i].second) << tessel::path::ToPosix(key);
            }
        }
    }
}

struct ImportStageCase {
    const char* request;
    const char* priced; // the request of the same project created from the template
    const char* stage;
    bool bid;
};

// Rows without those keys, for comparing with a project created from the template.
QJsonArray WithoutKeys(QJsonArray rows, const QStringList& keys)
{
    for (QJsonValueRef value : rows) {
        QJsonObject row = value.toObject();
        for (const QString& key : keys)
            row.remove(key);
        if (row.contains(QStringLiteral("rows")))
            row[QStringLiteral("rows")] = WithoutKeys(row[QStringLiteral("rows")].toArray(), keys);
        value = row;
    }
    return rows;
}

void PrintTo(const ImportStageCase& value, std::ostream* os) { *os << value.request; }

class ProductImportStage : public testing::TestWithParam<ImportStageCase> {};

// The request and the sample copied as they lie in examples/, the request naming the
// sample relative to itself.
TEST_P(ProductImportStage, TheRequestConvertsTheShippedSample)
{
    const ImportStageCase c = GetParam();
    qxtest::TempDir folder;
    std::filesystem::create_directories(folder.file("requests"));
    std::filesystem::copy_file(Requests() + c.request, folder.file("requests/") + c.request);
    std::filesystem::copy_file(Sample(), folder.file(SampleName));
    const std::string before = qxtest::ReadFile(folder.file(SampleName));
    const std::string target = folder.file("新工程.xmd");
    const qxtest::ProcessResult result =
        qxtest::RunHost(folder.file("user"), {"create", folder.file("requests/") + c.request, "--target", target});
    ASSERT_EQ(result.exitCode, 0) << result.err;
    EXPECT_EQ(result.err, "") << "no warning: the sample was found beside the request";
    EXPECT_EQ(qxtest::ReadFile(folder.file(SampleName)), before) << "the imported file stays as it was";
    EXPECT_EQ(std::filesystem::directory_iterator(folder.file("user/temp")), std::filesystem::directory_iterator())
        << "no copy is left behind";

    const QJsonObject sample = Inspect(folder.file(SampleName));
    const QJsonObject project = Inspect(target);
    const QString stage = QString::fromUtf8(c.stage);
    std::map<QString, QString> info = producttest::InfoItems(project);
    EXPECT_EQ(info[QStringLiteral("工程类型")], stage);
    EXPECT_EQ(info[QStringLiteral("工程量清单转换")], QStringLiteral("是"));

    // The imported items, in their places, each marked for the stage.
    EXPECT_EQ(BillItemCodes(project), BillItemCodes(sample));
    for (const QJsonObject& node : AllNodes(project)) {
        if (node["code"].toString() == QStringLiteral("ZLXM"))
            continue;
        EXPECT_EQ(node["bidImport"].toBool(), c.bid) << node["name"].toString().toStdString();
        EXPECT_EQ(node["tenderImport"].toBool(), !c.bid) << node["name"].toString().toStdString();
        for (const QJsonValue& item : node["billItems"].toArray()) {
            EXPECT_EQ(item["bidImport"].toBool(), c.bid);
            EXPECT_EQ(item["tenderImport"].toBool(), !c.bid);
            EXPECT_EQ(item["reference"].toString(), QString());
            for (const QJsonValue& sub : item["subEntries"].toArray())
                EXPECT_EQ(sub["isAutoStat"].toString(), QString()) << "counted again by the priced project";
        }
    }
    const QJsonObject safety = CostRow(project, 0x1, "CS01");
    EXPECT_EQ(safety["bidImport"].toBool(), c.bid);
    EXPECT_EQ(safety["tenderImport"].toBool(), !c.bid);

    // The bidder's own rows only in a bid quotation.
    for (int table : {0x1, 0x2, 0x10})
        EXPECT_EQ(CostRow(project, table, "ZLXM").isEmpty(), !c.bid) << table;

    // The priced template's fee tables (with the formulas and rates their rows were
    // matched to), fee rate tables, parameters and summary, as a creation of the same
    // project from the template has them; the imported rows matched.
    const std::string plainTarget = folder.file("从模板.xmd");
    const qxtest::ProcessResult plainResult =
        qxtest::RunHost(folder.file("user"), {"create", Requests() + c.priced, "--target", plainTarget});
    ASSERT_EQ(plainResult.exitCode, 0) << plainResult.err;
    const QJsonObject plain = Inspect(plainTarget);
    EXPECT_GE(project["feeTables"].toArray().size(), 3);
    EXPECT_TRUE(sample["feeTables"].toArray().isEmpty()) << "a bill of quantities has none of its own";
    for (const char* part : {"feeTables", "feeRateTables", "parameters"})
        EXPECT_EQ(project[part], plain[part]) << part;
    // The same summary lines, but a bid made from the template takes its other items from
    // the bidder's table, a converted bill from its own other items, whose listed sums
    // give it amounts of its own.
    const auto summaryText = [](const QJsonArray& rows) {
        const QJsonArray lines = WithoutKeys(rows, {QStringLiteral("bidImport"), QStringLiteral("tenderImport"), QStringLiteral("amount")});
        return QString::fromUtf8(QJsonDocument(lines).toJson()).replace(QStringLiteral("其他投标"), QStringLiteral("其他招标")).toStdString();
    };
    EXPECT_EQ(summaryText(ByKind(project, "costTables", 0x400)["rows"].toArray()),
              summaryText(ByKind(plain, "costTables", 0x400)["rows"].toArray()));
    EXPECT_EQ(CostRow(project, 0x400, "ZLJE")["formula"].toString(), QStringLiteral("其他招标.QT1"));
    EXPECT_EQ(CostRow(project, 0x400, "HJ")["formula"].toString(), QStringLiteral("FBFX+CSXMF+QTXMF+GF+JC+SJ"));
    for (const char* code : {"ZL1", "ZL2", "ZG1", "ZG2"}) {
        const QJsonObject row = CostRow(project, 0x10, code);
        EXPECT_EQ(row["formula"].toString(), QStringLiteral("100")) << code << " below a total";
        EXPECT_EQ(row["second"].toString().toDouble(), row["amount"].toDouble()) << code;
        EXPECT_GT(row["amount"].toDouble(), 0) << code;
    }
    // The children of the daywork and attendance groups: the other-tender template's
    // expression (second value) and rate (formula) by code, then the rule the service finds
    // for the import's conditions (记录类型, 插件名称) as formula, the bill's quantity times
    // the rule's unit price; a row of neither has no rate and the formula "100". The
    // bill's "0" second values are gone either way.
    struct Matched {
        const char* code;
        const char* second;
        const char* formula;
    };
    for (const Matched& m : {Matched{"QT3.1.1", "", "50*120"},      // rule: the bill's 50 工日 × 120 元
                             Matched{"QT3.1.2", "", "30*180"},      // rule: 30 工日 × 180 元
                             Matched{"QT4.1", "QT2.2", "1.5"},      // template: 1.5 % of 专业工程暂估价
                             Matched{"QT4.2", "JGCL", "1"},         // template: 1 % of the owner-supplied materials
                             Matched{"QT4.3", "QT2.2", "1.5"},      // template: 1.5 % more for the services
                             Matched{"QT3.2.1", "", "20*480"},      // rule: 20 m³ × 480 元
                             Matched{"QT3.3.1", "", "10*1350"}}) {  // rule: 10 台班 × 1,350 元
        const QJsonObject row = CostRow(project, 0x10, m.code);
        ASSERT_FALSE(row.isEmpty()) << m.code;
        EXPECT_EQ(row["second"].toString(), QString::fromUtf8(m.second)) << m.code;
        EXPECT_EQ(row["formula"].toString(), QString::fromUtf8(m.formula)) << m.code;
        EXPECT_EQ(CostRow(sample, 0x10, m.code)["formula"].toString(), QString()) << m.code << " is unpriced in the bill";
    }
    // The file as created is computed: the re-priced rows come to the bill's quantities at
    // the unit prices and to the rates of their bases (专业工程暂估价 750,000 元 below "ZGJ";
    // the bill prices no item, so there are no owner-supplied materials yet), and computing
    // it again changes no amount of any table.
    for (const auto& [code, amount] : {std::pair{"QT3.1.1", 6000.0}, std::pair{"QT3.1.2", 5400.0}, std::pair{"QT3.2.1", 9600.0},
                                       std::pair{"QT3.3.1", 13500.0}, std::pair{"QT3.1", 11400.0}, std::pair{"QT2.2", 750000.0},
                                       std::pair{"QT4.1", 11250.0}, std::pair{"QT4.2", 0.0}, std::pair{"QT4.3", 11250.0}})
        EXPECT_DOUBLE_EQ(CostRow(project, 0x10, code)["amount"].toDouble(), amount) << code;
    {
        const std::unique_ptr<IBillProject, void (*)(IBillProject*)> converted(BILLAPI_NewBillProject(), [](IBillProject* p) {
            p->Close();
            p->Release();
        });
        ASSERT_TRUE(converted->LoadProject(tessel::path::FromPosix(target), L"", 1));
        std::wstring error;
        ASSERT_TRUE(qxservices::RecalculateProject(converted.get(), error)) << tessel::path::ToPosix(error);
        ASSERT_TRUE(converted->SaveAs(tessel::path::FromPosix(folder.file("再算.xmd"))));
    }
    const QJsonObject again = Inspect(folder.file("再算.xmd"));
    for (const char* part : {"costTables", "feeTables"})
        EXPECT_EQ(project[part], again[part]) << part << ": the created file was not computed";
    // The groups themselves and the rows outside them keep what they had.
    for (const char* code : {"QT3.1", "QT3.2", "QT3.3", "QT4", "QT5"})
        EXPECT_EQ(CostRow(project, 0x10, code)["formula"], CostRow(sample, 0x10, code)["formula"]) << code;

    // Only the general reports; no component library.
    for (const QJsonValue& report : project["freeReports"].toArray())
        EXPECT_EQ(report["kind"].toInt(), 2) << report["name"].toString().toStdString();
    EXPECT_EQ(project["freeReports"].toArray().size(), 2);
    for (const QJsonValue& entry : project["dataEntries"].toArray())
        EXPECT_NE(entry["name"].toString(), QStringLiteral("XMLDATA_组件库数据"));
}

// The pricing method of a project made from a bill of quantities is the request's (the
// key information page shows the bill's, or lets the user choose where the bill has none
// or one it does not offer): a bill that leaves it empty, or names one without templates,
// gets the fee tables and the summary of the request's method. A creation whose
// settings name template files that do not exist says which, and still succeeds.
TEST(ProductImport, ThePricingMethodIsTheRequestsAndMissingTemplatesAreReported)
{
    qxtest::TempDir folder;
    std::filesystem::create_directories(folder.file("requests"));
    const char* const request = "某220kV变电站新建工程-工程量清单导招标.xml";
    const std::string text = qxtest::ReadFile(Requests() + request);
    qxtest::WriteFile(folder.file("requests/") + request, text);
    std::filesystem::copy_file(Sample(), folder.file(SampleName));
    const std::string boq = folder.file(SampleName);
    for (const char* billsMethod : {"组价方式=", "组价方式=定额计价"}) {
        SCOPED_TRACE(billsMethod);
        ASSERT_EQ(qxtest::RunHost(folder.file("user"), {"project", "set", boq, billsMethod}).exitCode, 0);
        const std::string target = folder.file("新工程.xmd");
        const qxtest::ProcessResult result =
            qxtest::RunHost(folder.file("user"), {"create", folder.file("requests/") + request, "--target", target});
        ASSERT_EQ(result.exitCode, 0) << result.err;
        EXPECT_EQ(result.err, "") << "every template file was found";
        const QJsonObject project = Inspect(target);
        std::map<QString, QString> info = producttest::InfoItems(project);
        EXPECT_EQ(info[QStringLiteral("组价方式")], QStringLiteral("综合单价")) << "the request's";
        EXPECT_GE(project["feeTables"].toArray().size(), 3);
        EXPECT_FALSE(ByKind(project, "costTables", 0x400)["rows"].toArray().isEmpty()) << "the summary";
    }

    // A pricing method the product has no templates for: the project is created with one
    // warning naming the fee-table and summary templates it lacks.
    std::string unknown = text;
    const std::string method = "名称=\"组价方式\" 值=\"综合单价\"";
    ASSERT_NE(unknown.find(method), std::string::npos);
    unknown.replace(unknown.find(method), method.size(), "名称=\"组价方式\" 值=\"定额计价\"");
    qxtest::WriteFile(folder.file("requests/未知.xml"), unknown);
    const qxtest::ProcessResult warned =
        qxtest::RunHost(folder.file("user"), {"create", folder.file("requests/未知.xml"), "--target", folder.file("未知.xmd")});
    ASSERT_EQ(warned.exitCode, 0) << warned.err;
    EXPECT_EQ(warned.err.rfind("新建工程: 工程已新建，但以下模板文件不存在，工程中缺少它们的内容：\n", 0), 0u) << warned.err;
    for (const char* name : {"[定额计价]取费表模板.xml", "[定额计价]工程费用费用模板.xml"})
        EXPECT_NE(warned.err.find(name), std::string::npos) << name << "\n" << warned.err;
    EXPECT_EQ(warned.err.find('\\'), std::string::npos) << "the files as Linux writes paths:\n" << warned.err;
    EXPECT_TRUE(qxtest::Exists(folder.file("未知.xmd")));
}

// Numbers in projects, templates and formulas do not follow the process locale: under a
// decimal-comma locale (where strtod reads "1.5" as 1) both import stages give the same
// project, amounts included, as under the "C" locale. Through the wizard, whose
// application takes the locale from the environment as a desktop program does.
TEST(ProductImportLocale, BothStagesComputeTheSameUnderADecimalCommaLocale)
{
    if (!std::filesystem::exists("/usr/share/i18n/locales/de_DE"))
        GTEST_SKIP() << "the locale sources (Debian package locales, installed by scripts/setup) are missing";
    qxtest::TempDir folder;
    const std::string locales = folder.file("locales");
    std::filesystem::create_directories(locales);
    const qxtest::ProcessResult made =
        qxtest::RunProgram("localedef", {"-i", "de_DE", "-f", "UTF-8", locales + "/de_DE.UTF-8"});
    ASSERT_TRUE(std::filesystem::exists(locales + "/de_DE.UTF-8")) << made.err;
    for (const char* stage : {"工程量清单导招标", "工程量清单导投标"}) {
        SCOPED_TRACE(stage);
        std::map<std::string, QJsonObject> projects;
        for (const std::string locale : {"C.UTF-8", "de_DE.UTF-8"}) {
            const std::string dir = folder.file(std::string(stage) + "-" + locale);
            const qxtest::ProcessResult result = qxtest::RunHost(
                folder.file("user-" + locale),
                {"new", "--wizard", "qd.newwizard.tb", "--name", "导入", "--dir", dir, "--stage", stage, "--import", Sample()},
                {"LOCPATH=" + locales, "LC_ALL=" + locale, "LANG=" + locale});
            ASSERT_EQ(result.exitCode, 0) << result.err;
            projects[locale] = Inspect(dir + "/导入.xmd");
        }
        const auto text = [&](const std::string& locale, const char* part) {
            return QJsonDocument(projects[locale][part].toArray()).toJson().toStdString();
        };
        for (const char* part : {"costTables", "parameters"})
            EXPECT_EQ(text("de_DE.UTF-8", part), text("C.UTF-8", part)) << part;
        // The attendance rates of the other-tender template are 1.5 %, not 1 %.
        EXPECT_DOUBLE_EQ(CostRow(projects["de_DE.UTF-8"], 0x10, "QT4.1")["amount"].toDouble(), 11250.0);
    }
}

INSTANTIATE_TEST_SUITE_P(Stages, ProductImportStage,
                         testing::Values(ImportStageCase{"某220kV变电站新建工程-工程量清单导招标.xml",
                                              "某220kV变电站新建工程-招标控制价.xml", "招标控制价", false},
                                         ImportStageCase{"某220kV变电站新建工程-工程量清单导投标.xml",
                                              "某220kV变电站新建工程-投标报价.xml", "投标报价", true}),
                         [](const testing::TestParamInfo<ImportStageCase>& info) { return info.index == 0 ? "tender" : "bid"; });

} // namespace
