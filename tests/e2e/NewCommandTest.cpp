// qxhost new: the substation entry's wizard from its first page to a created project,
// headless, through the real qxhost process and the default installation.

#include "HostProcess.h"
#include "TestEnv.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <dirent.h>
#include <sys/stat.h>
#include <string>
#include <vector>

namespace {

const char* const Entry = "qd.newwizard.tb";

struct NewRun {
    qxtest::TempDir dir;
    std::string user = dir.file("user");
    std::string projects = dir.file("工程");

    qxtest::ProcessResult New(const std::string& name, std::vector<std::string> options,
                              const std::string* input = nullptr, const std::string& entry = Entry)
    {
        std::vector<std::string> args = {"--user", user, "new", "--wizard", entry, "--name", name, "--dir", projects};
        args.insert(args.end(), options.begin(), options.end());
        return qxtest::RunProgram(QXHOST_PATH, args, {}, input);
    }
    std::string Target(const std::string& name) const { return projects + "/" + name + ".xmd"; }
    std::string Inspect(const std::string& file)
    {
        const qxtest::ProcessResult inspected = qxtest::RunHost(user, {"inspect", file, "--json"});
        EXPECT_EQ(inspected.exitCode, 0) << inspected.err;
        return inspected.out;
    }
    // A bill of quantities made by the wizard itself, ready to be imported.
    std::string BillOfQuantities(const std::string& name, const std::vector<std::string>& passwordOptions = {})
    {
        const qxtest::ProcessResult made = New(name, {"--stage", "工程量清单"});
        EXPECT_EQ(made.exitCode, 0) << made.err;
        const std::string file = Target(name);
        if (!passwordOptions.empty()) {
            std::vector<std::string> args = {"project", "password", file};
            args.insert(args.end(), passwordOptions.begin(), passwordOptions.end());
            EXPECT_EQ(qxtest::RunHost(user, args).exitCode, 0);
        }
        return file;
    }
};

// The bill of quantities the installation ships in examples/.
std::string ShippedSample()
{
    return qxtest::SourceDir() + "/examples/某220kV变电站新建工程（工程量清单）.xmd";
}

bool Has(const std::string& json, const std::string& key, const std::string& value)
{
    return json.find("{\"key\": \"" + key + "\", \"value\": \"" + value + "\"}") != std::string::npos;
}

bool HasKey(const std::string& json, const std::string& key)
{
    return json.find("{\"key\": \"" + key + "\", ") != std::string::npos;
}

std::vector<std::string> Names(const std::string& folder)
{
    std::vector<std::string> names;
    if (DIR* d = ::opendir(folder.c_str())) {
        while (dirent* entry = ::readdir(d))
            if (entry->d_name[0] != '.')
                names.push_back(entry->d_name);
        ::closedir(d);
    }
    return names;
}

// Each key information page (220 substation, 334 line, 219 high-altitude line, 224 power
// plant) through every stage. The import stages take the shipped sample on the
// substation entry and, on the others (whose profession the sample is not), the bill of
// quantities the entry's own first row made.
TEST(QxhostNew, EveryPageVariantRunsEveryStageFromTheFirstPageToAProjectOfItsType)
{
    struct Variant {
        const char* entry;
        const char* profession;
        const char* division;    // 项目类型 as the page fills it on a first run
        const char* location;    // 工程所在地 of the imported bill of quantities
        bool altitudePage;       // 219: an altitude band and no region class
    };
    struct Stage {
        const char* stage;
        const char* projectType;
        bool import;
    };
    const Stage stages[] = {{"工程量清单", "工程量清单", false}, {"招标控制价", "招标控制价", false},
                            {"工程量清单导招标", "招标控制价", true}, {"投标报价", "投标报价", false},
                            {"工程量清单导投标", "投标报价", true}};
    const std::string sample = ShippedSample();
    const std::string sampleBefore = qxtest::ReadFile(sample);
    for (const Variant& variant : {Variant{"qd.newwizard.tb", "变电", "变电站工程", "江苏", false},
                                   Variant{"qd.newwizard.xl", "线路", "架空输电线路工程", "上海", false},
                                   Variant{"qd.newwizard.xl.gy", "线路", "架空输电线路工程", "上海", true},
                                   Variant{"qd.newwizard.fd", "发电", "燃煤发电工程", "上海", false}}) {
        NewRun run;
        const bool substation = std::string(variant.profession) == "变电";
        std::string boq = substation ? sample : run.Target("清单");
        for (const Stage& stage : stages) {
            SCOPED_TRACE(std::string(variant.entry) + " " + stage.stage);
            const std::string name = stage.import ? std::string("导入-") + stage.stage
                                     : std::string(stage.stage) == "工程量清单" && !substation ? "清单"
                                                                                         : std::string(stage.stage);
            std::vector<std::string> options = {"--stage", stage.stage};
            // The altitude of a high-altitude line is always the user's own choice.
            if (variant.altitudePage && std::string(stage.stage) != "工程量清单")
                options.insert(options.end(), {"--set", "海拔高度=3000-3500m"});
            if (stage.import)
                options.insert(options.end(), {"--import", boq});
            const qxtest::ProcessResult created = run.New(name, options, nullptr, variant.entry);
            ASSERT_EQ(created.exitCode, 0) << created.err;
            EXPECT_EQ(created.out, run.Target(name) + "\n");
            const std::string json = run.Inspect(run.Target(name));
            EXPECT_TRUE(Has(json, "工程类型", stage.projectType)) << json;
            EXPECT_TRUE(Has(json, "工程名称", name)) << json;
            EXPECT_TRUE(Has(json, "专业类型", variant.profession)) << json;
            EXPECT_TRUE(Has(json, "项目类型", variant.division)) << json;
            // Lists nobody chose keep what the page filled: the first item on a first run.
            EXPECT_TRUE(Has(json, "组价方式", "综合单价")) << json;
            EXPECT_EQ(Has(json, "工程量清单转换", "是"), stage.import) << json;
            if (stage.import) {
                EXPECT_TRUE(Has(json, "工程所在地", variant.location)) << "the imported project's\n" << json;
            }
            // The altitude page chooses no region class: the creation takes the location's.
            EXPECT_TRUE(HasKey(json, "地区类型")) << json;
            if (variant.altitudePage) {
                // A bill of quantities hides the altitude row and writes it empty.
                const bool boqStage = std::string(stage.stage) == "工程量清单";
                EXPECT_EQ(Has(json, "海拔高度", ""), boqStage) << json;
            }
        }
        EXPECT_EQ(qxtest::ReadFile(sample), sampleBefore) << "the imported bill of quantities stays as it was";
        EXPECT_TRUE(Names(run.user + "/temp").empty());
        EXPECT_TRUE(Names(run.user + "/ShareData").empty());
    }
}

// The tax method is a choice of every key information page; the project keeps it and its
// tax row takes its rate: 9 % for the general method, 3 % for the simple one.
TEST(QxhostNew, TheTaxMethodIsAChoiceOfEveryKeyPageAndSetsTheTaxRate)
{
    struct Row {
        const char* entry;
        std::vector<std::string> options;
    };
    const Row entries[] = {{"qd.newwizard.tb", {}},
                           {"qd.newwizard.xl", {}},
                           {"qd.newwizard.xl.gy", {"--set", "海拔高度=≤2000m"}},
                           {"qd.newwizard.fd", {"--set", "本期单台容量=660", "--set", "本期台数=2"}}};
    const std::pair<const char*, const char*> methods[] = {{"增值税—一般计税法", "9.00"}, {"增值税—简易计税法", "3.00"}};
    for (const Row& row : entries)
        for (const auto& [method, rate] : methods) {
            SCOPED_TRACE(std::string(row.entry) + " " + method);
            NewRun run;
            std::vector<std::string> options = {"--stage", "招标控制价", "--set", std::string("计税方式=") + method};
            options.insert(options.end(), row.options.begin(), row.options.end());
            const qxtest::ProcessResult made = run.New("计税", options, nullptr, row.entry);
            ASSERT_EQ(made.exitCode, 0) << made.err;
            const std::string json = run.Inspect(run.Target("计税"));
            EXPECT_TRUE(Has(json, "计税方式", method)) << json;
            const std::string tax = "\"code\": \"SJ\", \"name\": \"税金（增值税）\", \"formula\": \"FBFX+CSXMF+QTXMF+GF+JC-JGKC\", "
                                    "\"second\": \"" + std::string(rate) + "\"";
            EXPECT_NE(json.find(tax), std::string::npos) << json;
        }
}

// A project on a plateau (西藏, 青海) is priced at its altitude: where the page has an
// altitude list the user names it (a headless run without it stops, naming the list);
// where it has none (the ordinary line entry) the project is priced at ≤2000m and qxhost
// says so and how to choose otherwise. A bill of quantities is priced by nobody: nothing
// to say.
TEST(QxhostNew, APlateauProjectIsPricedAtItsAltitudeOrSaysWhyNot)
{
    struct Row {
        const char* name;
        const char* entry;
        const char* stage;
        std::vector<std::string> sets;
        bool made;
        const char* said; // on standard error; "" for nothing
    };
    const std::string named = "新建工程: 新建工程的必要信息不完整，请补充完整！请选择“海拔高度”。";
    const std::string lineWarning =
        "qxhost: 警告：工程所在地青海是高原地区，本工程没有选择海拔高度，按海拔≤2000m计价；要按实际海拔计价，"
        "请用“新建高海拔线路清单计价工程”新建。";
    const Row rows[] = {
        {"station without altitude", "qd.newwizard.tb", "招标控制价", {"地区类型=Ⅲ类地区", "工程所在地=西藏"}, false, named.c_str()},
        {"station at its altitude", "qd.newwizard.tb", "投标报价", {"地区类型=Ⅲ类地区", "工程所在地=西藏", "海拔高度=4000-4500m"}, true, ""},
        {"station's plain band named", "qd.newwizard.tb", "招标控制价", {"海拔高度=≤2000m", "地区类型=Ⅲ类地区", "工程所在地=西藏"}, true, ""},
        {"station off the plateau", "qd.newwizard.tb", "招标控制价", {"工程所在地=江苏"}, true, ""},
        {"station's bill of quantities", "qd.newwizard.tb", "工程量清单", {"地区类型=Ⅲ类地区", "工程所在地=西藏"}, true, ""},
        {"plant without altitude", "qd.newwizard.fd", "招标控制价", {"地区类型=Ⅲ类地区", "工程所在地=青海"}, false, named.c_str()},
        {"line without an altitude list", "qd.newwizard.xl", "招标控制价", {"地区类型=Ⅲ类地区", "工程所在地=青海"}, true,
         lineWarning.c_str()},
        {"line off the plateau", "qd.newwizard.xl", "招标控制价", {"工程所在地=江苏"}, true, ""},
        {"line's bill of quantities", "qd.newwizard.xl", "工程量清单", {"地区类型=Ⅲ类地区", "工程所在地=青海"}, true, ""},
        {"high-altitude line without altitude", "qd.newwizard.xl.gy", "招标控制价", {"工程所在地=江苏"}, false, named.c_str()},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        NewRun run;
        std::vector<std::string> options = {"--stage", row.stage};
        for (const std::string& set : row.sets)
            options.insert(options.end(), {"--set", set});
        const qxtest::ProcessResult made = run.New("高原", options, nullptr, row.entry);
        EXPECT_EQ(made.exitCode == 0, row.made) << made.err;
        EXPECT_EQ(qxtest::Exists(run.Target("高原")), row.made);
        if (*row.said) {
            EXPECT_NE(made.err.find(std::string(row.said) + "\n"), std::string::npos) << made.err;
        } else {
            EXPECT_EQ(made.err, "");
        }
    }
}

// The sample of scripts/run, made through the wizard with the choices the script gives,
// holds what the example request creates: the same layers, tables, parameters and amounts.
TEST(QxhostNew, TheSampleThroughTheWizardHoldsWhatItsRequestCreates)
{
    NewRun run;
    const std::string name = "某220kV变电站新建工程（招标控制价）";
    const qxtest::ProcessResult made =
        run.New(name, {"--stage", "招标控制价", "--set", "项目划分=变电站工程", "--set", "组价方式=综合单价", "--set",
                       "地区类型=Ⅰ类地区", "--set", "电压等级=220kV", "--set", "工程所在地=江苏", "--set", "工程性质=新建",
                       "--set", "甲供材料计入综合单价=否"});
    ASSERT_EQ(made.exitCode, 0) << made.err;
    const std::string requested = run.dir.file(name + ".xmd");
    const qxtest::ProcessResult created = qxtest::RunHost(
        run.user,
        {"create", qxtest::SourceDir() + "/examples/requests/某220kV变电站新建工程-招标控制价.xml", "--target", requested});
    ASSERT_EQ(created.exitCode, 0) << created.err;

    const std::string wizard = run.Inspect(run.Target(name));
    const std::string request = run.Inspect(requested);
    for (const char* key : {"工程类型", "项目类型", "清单规范", "组价方式", "计税方式", "电压等级", "地区类型", "工程所在地",
                            "工程改造性质", "甲供材料计入综合单价", "工程名称"}) {
        const std::size_t at = request.find("{\"key\": \"" + std::string(key) + "\", ");
        ASSERT_NE(at, std::string::npos) << key;
        const std::string item = request.substr(at, request.find('}', at) - at + 1);
        EXPECT_NE(wizard.find(item), std::string::npos) << item << "\n" << wizard;
    }
    // Everything after the information items: layers, cost and fee tables with their amounts.
    const std::size_t wizardTail = wizard.find("\"restricted\"");
    const std::size_t requestTail = request.find("\"restricted\"");
    ASSERT_NE(wizardTail, std::string::npos);
    ASSERT_NE(requestTail, std::string::npos);
    EXPECT_EQ(wizard.substr(wizardTail), request.substr(requestTail));
    EXPECT_EQ(wizard.find("\"amount\""), std::string::npos) << "nothing priced, no amount";
}

TEST(QxhostNew, SetValuesReachTheFileByLabelOrByTheProjectsKeyAndAreRememberedForTheNextRun)
{
    NewRun run;
    const qxtest::ProcessResult first =
        run.New("一", {"--stage", "招标控制价", "--set", "工程类别=变电站工程", "--set", "电压等级=500kV", "--set",
                       "组价方式=全费用综合单价", "--set", "工程所在地=浙江", "--set", "工程性质=扩建"});
    ASSERT_EQ(first.exitCode, 0) << first.err;
    std::string json = run.Inspect(run.Target("一"));
    EXPECT_TRUE(Has(json, "项目类型", "变电站工程")) << json;
    EXPECT_TRUE(Has(json, "电压等级", "500kV")) << json;
    EXPECT_TRUE(Has(json, "组价方式", "全费用综合单价")) << json;
    EXPECT_TRUE(Has(json, "工程所在地", "浙江")) << json;
    EXPECT_TRUE(Has(json, "工程改造性质", "扩建")) << "the label 工程性质 names the reform nature\n" << json;

    // A second run with no choices shows the first one's, the stage included.
    const qxtest::ProcessResult second = run.New("二", {});
    ASSERT_EQ(second.exitCode, 0) << second.err;
    json = run.Inspect(run.Target("二"));
    EXPECT_TRUE(Has(json, "工程类型", "招标控制价")) << json;
    EXPECT_TRUE(Has(json, "电压等级", "500kV")) << json;
    EXPECT_TRUE(Has(json, "组价方式", "全费用综合单价")) << json;
    EXPECT_TRUE(Has(json, "工程所在地", "浙江")) << json;
    EXPECT_TRUE(Has(json, "工程改造性质", "扩建")) << json;

    // The altitude page remembers its own choices, the altitude band among them. A value
    // typed with a keyboard hyphen or in full-width forms picks the list's item.
    const std::string altitude = "qd.newwizard.xl.gy";
    const qxtest::ProcessResult high =
        run.New("高", {"--stage", "投标报价", "--set", "电压等级=５００ｋＶ", "--set", "工程所在地=西藏",
                       "--set=海拔高度=4000-4500m"},
                nullptr, altitude);
    ASSERT_EQ(high.exitCode, 0) << high.err;
    const qxtest::ProcessResult again = run.New("高二", {}, nullptr, altitude);
    ASSERT_EQ(again.exitCode, 0) << again.err;
    json = run.Inspect(run.Target("高二"));
    EXPECT_TRUE(Has(json, "工程类型", "投标报价")) << json;
    EXPECT_TRUE(Has(json, "电压等级", "500kV")) << json;
    EXPECT_TRUE(Has(json, "工程所在地", "西藏")) << json;
    EXPECT_TRUE(Has(json, "海拔高度", "4000–4500m")) << json;
}

TEST(QxhostNew, AValueTheListLacksOrAKeyNoPageHasFailsNamingWhatThereIsAndCreatesNothing)
{
    struct Row {
        const char* set;
        const char* expected;
    };
    for (const Row& row : {Row{"电压等级=999kV", "“电压等级”没有可选的 999kV（可选：1000kV、750kV、500kV"},
                           Row{"工程类别=不存在的工程", "“工程类别”没有可选的 不存在的工程（可选：变电站工程"},
                           Row{"颜色=红", "向导的页上没有“颜色”（可设置：地区类型、工程性质、工程所在地"}}) {
        SCOPED_TRACE(row.set);
        NewRun run;
        const qxtest::ProcessResult result = run.New("站", {"--stage", "招标控制价", "--set", row.set});
        EXPECT_EQ(result.exitCode, 1);
        EXPECT_NE(result.err.find(row.expected), std::string::npos) << result.err;
        EXPECT_TRUE(Names(run.projects).empty());
    }
}

TEST(QxhostNew, AnExistingProjectIsKeptUnlessForceIsGiven)
{
    NewRun run;
    qxtest::WriteFile(run.Target("站"), "别人的工程");
    const qxtest::ProcessResult refused = run.New("站", {"--stage", "招标控制价"});
    EXPECT_EQ(refused.exitCode, 1);
    EXPECT_NE(refused.err.find("工程文件已存在"), std::string::npos) << refused.err;
    EXPECT_EQ(qxtest::ReadFile(run.Target("站")), "别人的工程");
    EXPECT_EQ(qxtest::ReadFile(run.user + "/config/userconfig.xml").find("新建工程阶段"), std::string::npos)
        << "nothing was remembered";

    const qxtest::ProcessResult replaced = run.New("站", {"--stage", "招标控制价", "--force"});
    ASSERT_EQ(replaced.exitCode, 0) << replaced.err;
    EXPECT_TRUE(Has(run.Inspect(run.Target("站")), "工程类型", "招标控制价"));
}

TEST(QxhostNew, APasswordProtectedImportNeedsItsPassword)
{
    NewRun run;
    const std::string boq = run.BillOfQuantities("加密清单", {"--readonly", "只读口令"});
    const std::vector<std::string> import = {"--stage", "工程量清单导招标", "--import", boq};
    struct Row {
        std::vector<std::string> password;
        const char* input;
        int exitCode;
        const char* expected;
    };
    for (const Row& row : {Row{{}, nullptr, 1, "向导停在“请选择新建工程的类型”页，未能继续（导入的文件要求输入密码"},
                           Row{{"--password", "错的"}, nullptr, 1, "工程只读密码: 密码不正确，请重新输入！"},
                           Row{{"--password", "只读口令"}, nullptr, 0, ""},
                           Row{{"--password", "-"}, "只读口令\n", 0, ""}}) {
        SCOPED_TRACE(row.password.empty() ? "none" : row.password.back());
        const std::string name = "导入" + std::to_string(row.exitCode) + (row.input ? "-stdin" : "");
        std::vector<std::string> options = import;
        options.insert(options.end(), row.password.begin(), row.password.end());
        const std::string input = row.input ? row.input : "";
        const qxtest::ProcessResult result = run.New(name, options, row.input ? &input : nullptr);
        EXPECT_EQ(result.exitCode, row.exitCode) << result.err;
        EXPECT_NE(result.err.find(row.expected), std::string::npos) << result.err;
        EXPECT_EQ(qxtest::Exists(run.Target(name)), row.exitCode == 0);
        if (row.exitCode == 0) {
            EXPECT_TRUE(Has(run.Inspect(run.Target(name)), "工程类型", "招标控制价"));
        }
    }
}

TEST(QxhostNew, AnImportThePageRefusesEndsTheRunNamingThePageAndCreatesNothing)
{
    NewRun run;
    ASSERT_EQ(run.New("招标", {"--stage", "招标控制价"}).exitCode, 0);
    struct Row {
        const char* entry;
        std::string file;
        const char* expected;
    };
    for (const Row& row : {Row{Entry, run.Target("招标"), "新建工程: 不允许导入非工程量清单的工程，请重新导入正确的工程！"},
                           Row{"qd.newwizard.xl", ShippedSample(), "新建工程: 您所选择的工程错误，请重新选择！"}}) {
        SCOPED_TRACE(row.entry);
        const qxtest::ProcessResult result =
            run.New("站", {"--stage", "工程量清单导招标", "--import", row.file}, nullptr, row.entry);
        EXPECT_EQ(result.exitCode, 1);
        EXPECT_NE(result.err.find(row.expected), std::string::npos) << result.err;
        EXPECT_NE(result.err.find("qxhost: 向导停在“请选择新建工程的类型”页，未能继续"), std::string::npos) << result.err;
        EXPECT_FALSE(qxtest::Exists(run.Target("站")));
    }

    const qxtest::ProcessResult missing =
        run.New("站", {"--stage", "工程量清单导招标", "--import", run.dir.file("没有这个文件.xmd")});
    EXPECT_EQ(missing.exitCode, 1);
    EXPECT_NE(missing.err.find("要导入的工程量清单文件不存在："), std::string::npos) << missing.err;
    EXPECT_FALSE(qxtest::Exists(run.Target("站")));
}

// During an import the key information page keeps the location (and, for a substation,
// the reform nature; on the altitude page the altitude band) editable: what the user
// picks there is what the project holds, not the imported file's value, for every entry.
TEST(QxhostNew, WhatTheKeyPageLetsTheUserChangeDuringAnImportIsInTheProject)
{
    struct Row {
        const char* entry;
        const char* stage;
        std::vector<std::pair<const char*, const char*>> picks; // label, item
        std::vector<std::pair<const char*, const char*>> held;  // information key, value
    };
    const Row rows[] = {
        {"qd.newwizard.tb", "工程量清单导投标", {{"工程所在地", "浙江"}, {"工程性质", "扩建"}},
         {{"工程所在地", "浙江"}, {"工程改造性质", "扩建"}}},
        {"qd.newwizard.xl", "工程量清单导招标", {{"工程所在地", "江苏"}}, {{"工程所在地", "江苏"}}},
        {"qd.newwizard.xl.gy", "工程量清单导投标", {{"工程所在地", "西藏"}, {"海拔高度", "4000–4500m"}},
         {{"工程所在地", "西藏"}, {"海拔高度", "4000–4500m"}}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.entry);
        NewRun run;
        // The entry's own bill of quantities, on its first run: 上海 on the line entries;
        // the shipped sample (江苏, 新建) on the substation entry.
        std::string boq = ShippedSample();
        if (std::string(row.entry) != Entry) {
            ASSERT_EQ(run.New("清单", {"--stage", "工程量清单"}, nullptr, row.entry).exitCode, 0);
            boq = run.Target("清单");
            ASSERT_TRUE(Has(run.Inspect(boq), "工程所在地", "上海"));
        }
        std::vector<std::string> options = {"--stage", row.stage, "--import", boq};
        for (const auto& [label, item] : row.picks)
            options.insert(options.end(), {"--set", std::string(label) + "=" + item});
        const qxtest::ProcessResult created = run.New("导入", options, nullptr, row.entry);
        ASSERT_EQ(created.exitCode, 0) << created.err;
        const std::string json = run.Inspect(run.Target("导入"));
        for (const auto& [key, value] : row.held)
            EXPECT_TRUE(Has(json, key, value)) << key << "\n" << json;
    }
}

// The import check only reads the user's file: a read-only bill of quantities stays
// read-only, and its import works all the same.
TEST(QxhostNew, AReadOnlyBillOfQuantitiesIsImportedAndKeepsItsMode)
{
    NewRun run;
    const std::string boq = run.dir.file("只读清单.xmd");
    qxtest::WriteFile(boq, qxtest::ReadFile(ShippedSample()));
    ASSERT_EQ(::chmod(boq.c_str(), 0444), 0);
    const qxtest::ProcessResult created = run.New("导入", {"--stage", "工程量清单导招标", "--import", boq});
    ASSERT_EQ(created.exitCode, 0) << created.err;
    EXPECT_TRUE(Has(run.Inspect(run.Target("导入")), "工程量清单转换", "是"));
    struct stat st{};
    ASSERT_EQ(::stat(boq.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0444u);
    EXPECT_TRUE(Names(run.user + "/temp").empty());
}

TEST(QxhostNew, ScreenshotsSaveEveryPageInOrder)
{
    NewRun run;
    const std::string pictures = run.dir.file("图/第一次"); // made as --dir is
    const qxtest::ProcessResult result = run.New("站", {"--stage", "招标控制价", "--screenshots", pictures});
    ASSERT_EQ(result.exitCode, 0) << result.err;
    const std::vector<std::string> expected = {"01-新建工程——选择工程类型.png", "02-新建工程——设置工程基本信息.png",
                                               "03-新建工程——完成.png"};
    std::vector<std::string> names = Names(pictures);
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, expected);
    for (const std::string& name : names)
        EXPECT_EQ(qxtest::ReadFile(pictures + "/" + name).substr(0, 8), "\x89PNG\r\n\x1a\n") << name;
}

// Without --dir the project goes into the user's project folder; a name typed with the
// extension is the same name; a user template is named by its file as wizards lists it.
TEST(QxhostNew, TakesTheDefaultFolderANameWithItsExtensionAndATemplatesPath)
{
    NewRun run;
    const qxtest::ProcessResult created = qxtest::RunProgram(
        QXHOST_PATH, {"--user", run.user, "new", "--wizard=" + std::string(Entry), "--name=站.XMD", "--stage", "招标控制价"});
    ASSERT_EQ(created.exitCode, 0) << created.err;
    EXPECT_EQ(created.out, run.user + "/projects/站.xmd\n");
    EXPECT_EQ(Names(run.user + "/projects"), std::vector<std::string>{"站.xmd"});

    const qxtest::ProcessResult listed = qxtest::RunHost(run.user, {"wizards"});
    ASSERT_EQ(listed.exitCode, 0) << listed.err;
    const std::size_t at = listed.out.find("\t用户工程模板\t");
    ASSERT_NE(at, std::string::npos) << listed.out;
    const std::string file = listed.out.substr(listed.out.rfind('\n', at) + 1, at - listed.out.rfind('\n', at) - 1);
    EXPECT_EQ(file, run.user + "/Template/用户模板/工程模板/某220kV变电站新建工程.xmd");
    const qxtest::ProcessResult fromTemplate = run.New("城东", {}, nullptr, file);
    ASSERT_EQ(fromTemplate.exitCode, 0) << fromTemplate.err;
    EXPECT_TRUE(Has(run.Inspect(run.Target("城东")), "工程类型", "招标控制价"));
}

TEST(QxhostNew, MisuseIsAUsageErrorThatTouchesNothing)
{
    const std::vector<std::vector<std::string>> cases = {
        {"--name", "a", "--dir", "d"},
        {"--wizard", Entry, "--dir", "d"},
        {"--wizard", Entry, "--name", "a/b", "--dir", "d"},
        {"--wizard", Entry, "--name", "  ", "--dir", "d"},
        {"--wizard", Entry, "--name", "a?b", "--dir", "d"},
        {"--wizard", Entry, "--name", "a\x1b[31m", "--dir", "d"},
        {"--wizard", Entry, "--name", "a\xef\xbf\xbe", "--dir", "d"},
        {"--wizard", Entry, "--name", "a", "--dir", "d\x01" "e"},
        {"--wizard", Entry, "--name", "a", "--dir", "d", "--force=yes"},
        {"--wizard", Entry, "--name", "a", "--dir", "d\\e"},
        {"--wizard", Entry, "--name", "a", "--dir", "d", "--stage", "概算"},
        {"--wizard", Entry, "--name", "a", "--dir", "d", "--stage", "工程量清单导招标"},
        {"--wizard", Entry, "--name", "a", "--dir", "d", "--stage", "招标控制价", "--import", "x.xmd"},
        {"--wizard", Entry, "--name", "a", "--dir", "d", "--set", "=x"},
        {"--wizard", Entry, "--name", "a", "--dir", "d", "--set", "a=1", "--set", "a=2"},
        {"--wizard", Entry, "--name", "a", "--dir", "d", "--gui", "--stage", "招标控制价"},
        {"--wizard", Entry, "--name", "a", "--dir", "d", "--name", "b"},
        {"--wizard", Entry, "--name", "a", "--dir", "d", "--colour"},
        // The new-project dialog takes its fields' starting values only.
        {"--gui", "--force"},
        {"--gui", "--stage", "招标控制价"},
        {"--gui", "--name", "a/b"},
        {"--gui", "--dir", "d\\e"},
    };
    for (const auto& words : cases) {
        qxtest::TempDir dir;
        std::vector<std::string> args = {"--user", dir.file("user"), "new"};
        args.insert(args.end(), words.begin(), words.end());
        const qxtest::ProcessResult result = qxtest::RunProgram(QXHOST_PATH, args);
        EXPECT_EQ(result.exitCode, 2) << words.back() << result.err;
        EXPECT_NE(result.err.find("用法：qxhost new"), std::string::npos) << result.err;
        EXPECT_FALSE(qxtest::Exists(dir.file("user"))) << words.back();
    }
}

TEST(QxhostNew, UnknownEntryFailsAndAWindowWithoutAWindowSystemIsRefusedAtOnce)
{
    NewRun run;
    qxtest::ProcessResult result = qxtest::RunProgram(
        QXHOST_PATH, {"--user", run.user, "new", "--wizard", "没有", "--name", "a", "--dir", run.projects});
    EXPECT_EQ(result.exitCode, 1);
    EXPECT_NE(result.err.find("没有标识为 没有 的新建向导"), std::string::npos) << result.err;

    // The wizard in a window and the new-project dialog: one line, exit 2, and the
    // user's folder is not even made.
    const std::vector<std::vector<std::string>> commands = {
        {"new", "--wizard", Entry, "--name", "a", "--dir", run.projects, "--gui"}, {"new", "--gui"}};
    for (const auto& command : commands)
        for (const char* platform : {"QT_QPA_PLATFORM=offscreen", "QT_QPA_PLATFORM=xcb", "QT_QPA_PLATFORM="}) {
            qxtest::TempDir other;
            std::vector<std::string> words = {"--user", other.file("user")};
            words.insert(words.end(), command.begin(), command.end());
            result = qxtest::RunProgram(QXHOST_PATH, words, {platform, "DISPLAY=", "WAYLAND_DISPLAY="});
            EXPECT_EQ(result.exitCode, 2) << platform << " " << command.size();
            EXPECT_EQ(result.err, "qxhost: 没有可显示窗口的窗口系统（DISPLAY 或 WAYLAND_DISPLAY），--gui 需要显示器\n")
                << platform;
            EXPECT_FALSE(qxtest::Exists(other.file("user"))) << platform;
        }
    EXPECT_TRUE(Names(run.projects).empty());
}

} // namespace
