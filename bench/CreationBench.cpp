// A whole creation from template (the module's RunCreation, as the creation service
// runs it) on a generated installation whose measure cost table and fee tables hold
// 25,000 or 50,000 rows in all, with 2,000 rules and the host services. Beside it, in
// the same run, the floor: the pugixml program (PugixmlFloor.h) parsing the same files
// (the template configuration, property file, rule file, the template project and the
// two template data files grafted into it) and writing the project with the same
// durable replace. Figures: the creation against its floor at both sizes, and doubling
// the rows. The peak memory of a fresh process doing one 50,000-row creation is printed
// first. `creation_bench --prepare DIR` writes the installations; `creation_bench
// --child idle|full ROWS DIR` does one creation (for peak memory and callgrind).
//
//   taskset -c 4,5 build/bin/creation_bench [google benchmark options]

#include "BenchProcess.h"
#include "BenchSummary.h"
#include "ChildBenchMain.h"
#include "ModuleHost.h"
#include "NewProjectRequest.h"
#include "PugixmlFloor.h"
#include "TemplateSet.h"

#include "create/CCreateBillProject.h"
#include "plugin/QxBillNewZBTBProjectRCPPlugin.h"

#include "corvid/BundleContext.h"
#include "corvid/HostPaths.h"
#include "qxservices/HostServices.h"
#include "qxservices/TemplateConfigService.h"
#include "tessel/HostPath.h"
#include "vemo/model/BillApi.h"
#include "vemo/model/Enums.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include <unistd.h>

namespace {

std::string g_folder;

std::string Home(int rows) { return g_folder + "/home" + std::to_string(rows); }
std::string User() { return g_folder + "/user"; }
std::string Target() { return User() + "/projects/某220kV变电站新建工程.xmd"; }
std::string TemplateFolder(int rows) { return Home(rows) + "/Template/工程模板/变电工程/"; }

void WriteInstallation(int rows)
{
    const std::string home = Home(rows);
    const std::string folder = TemplateFolder(rows);
    benchset::WriteTemplateConfiguration(folder, L"[专业类型]工程属性.xml");
    benchset::WriteText(folder + "[变电]工程属性.xml", LR"(<?xml version="1.0" encoding="UTF-8"?>
<工程属性>
	<BillOptionItem ProName="电压等级" ValueName="电压等级"/>
	<BillOptionItem ProName="地区类型" ValueName="地区类型"/>
	<BillOptionItem ProName="计税方式" ValueName="计税方式"/>
</工程属性>
)");
    benchset::WriteText(folder + "标准[变电][招标控制价]工程.xmd", LR"(<?xml version="1.0" encoding="UTF-8"?>
<BillProject FormatVersion="1" ItemTpye="招标控制价">
	<TemplateFile>
		<Item 名称="工程模板" 值="Template\工程模板\变电工程\标准[变电][招标控制价]工程.xmd"/>
		<Item 名称="措施安装项目划分模板" 值="Template\工程模板\变电工程\措施安装项目划分模板.xml"/>
		<Item 名称="取费表模板" 值="Template\工程模板\变电工程\取费表模板.xml"/>
	</TemplateFile>
	<CommonPart>
		<ProjectInfo>
			<Item Key="工程类型" Value="招标控制价"/>
			<Item Key="专业类型" Value="变电"/>
		</ProjectInfo>
		<ParameterTable>
			<Parameter Code="RGF" Name="安装工程人工费" Value="安装.人工费"/>
			<Parameter Code="JXF" Name="安装工程机械费" Value="安装.机械费"/>
		</ParameterTable>
	</CommonPart>
	<Tables>
		<CostTable Kind="2" Name="措施安装"/>
	</Tables>
	<FeeTables>
		<ReckonTables/>
	</FeeTables>
</BillProject>
)");
    benchset::WriteText(folder + "措施安装项目划分模板.xml", benchset::CostTableTemplate(rows));
    benchset::WriteText(folder + "取费表模板.xml", benchset::FeeTablesTemplate(rows));
    benchset::WriteRules(home);
}

std::wstring Request()
{
    return qxtest::NewProjectRequest({{L"插件名称", L"变电"},
                              {L"TemplatePath", L"变电工程\\"},
                              {L"新建工程阶段", L"招标控制价"},
                              {L"工程文件路径", tessel::path::FromPosix(Target())},
                              {L"工程类别", L"变电站工程"},
                              {L"电压等级", L"220kV"},
                              {L"地区类型", L"Ⅱ类地区"},
                              {L"工程所在地", L"河北"},
                              {L"组价方式", L"综合单价"},
                              {L"清单规范", L"2014版"},
                              {L"计税方式", L"增值税"}});
}

bool Create()
{
    CCreateBillProject creation;
    std::wstring result;
    return !creation.RunCreation(result, Request()).empty();
}

// The second value of the measure table's first row in the created file: "2.5" as the
// template has it, another one when the service fitted the row.
std::wstring CreatedFirstSecondValue()
{
    VemoProjectLib::IBillProject* project = VemoProjectLib::BILLAPI_NewBillProject();
    std::wstring value;
    if (project->LoadProject(tessel::path::FromPosix(Target()), L"", 0)) {
        VemoProjectLib::ICostTable* table =
            project->GetTableContainer()->GetCostTable(VemoProjectLib::kCostMeasureInstall);
        VemoProjectLib::ICostTableRecord* heading = table ? table->GetRootRecord()->GetChild(0) : nullptr;
        VemoProjectLib::ICostTableRecord* row = heading ? heading->GetChild(0) : nullptr;
        value = row ? row->GetSecondValue() : L"";
        project->Close();
    }
    project->Release();
    return value;
}

void BM_Creation(benchmark::State& state)
{
    const int rows = static_cast<int>(state.range(0));
    benchhost::ModuleHost host(Home(rows), User());
    // Rule files are parsed outside the timing, and the creation checked once.
    if (!Create() || CreatedFirstSecondValue() == L"2.5")
        state.SkipWithError("the creation did not do what it should");
    if (const std::string error = benchhost::CalculationError(Target()); !error.empty())
        state.SkipWithError(("the created project does not compute: " + error).c_str());
    for (auto _ : state)
        benchmark::DoNotOptimize(Create());
    state.counters["rows"] = rows;
    state.counters["out_MiB"] = static_cast<double>(std::filesystem::file_size(Target())) / (1 << 20);
}

pugifloor::Job FloorJob(int rows)
{
    const std::string folder = TemplateFolder(rows);
    pugifloor::Job job;
    job.inputs = {folder + "工程模板配置文件.xml", folder + "[变电]工程属性.xml",
                  Home(rows) + "/" + qxservices::CTemplateConfigService::RuleFolder() + "/规则.xmd"};
    job.base = folder + "标准[变电][招标控制价]工程.xmd";
    job.grafts = {folder + "措施安装项目划分模板.xml", folder + "取费表模板.xml"};
    job.target = User() + "/projects/floor.xmd";
    return job;
}

void BM_PugixmlFloor(benchmark::State& state)
{
    const pugifloor::Job job = FloorJob(static_cast<int>(state.range(0)));
    for (auto _ : state)
        if (!pugifloor::Run(job))
            state.SkipWithError("the floor failed");
    state.counters["rows"] = static_cast<double>(state.range(0));
    state.counters["out_MiB"] = static_cast<double>(pugifloor::LastOutputBytes()) / (1 << 20);
}

int RunChild(const char* mode, int rows)
{
    benchhost::ModuleHost host(Home(rows), User());
    const long before = benchproc::OwnPeakKiB();
    const bool done = std::strcmp(mode, "idle") == 0 || Create();
    std::printf("%s %d rows: peak %ld KiB (%ld KiB before the creation)\n", mode, rows, benchproc::OwnPeakKiB(), before);
    return done ? 0 : 1;
}

void Prepare()
{
    WriteInstallation(25000);
    WriteInstallation(50000);
    std::filesystem::create_directories(User() + "/projects");
}

} // namespace

BENCHMARK(BM_PugixmlFloor)->Arg(25000)->Arg(50000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Creation)->Arg(25000)->Arg(50000)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv)
{
    const std::vector<benchproc::Figure> figures = {
        {"creation, 50,000 rows, 2,000 rules vs pugixml floor", "BM_Creation/50000", "BM_PugixmlFloor/50000", 3.0},
        {"creation, 25,000 rows, 2,000 rules vs pugixml floor", "BM_Creation/25000", "BM_PugixmlFloor/25000", 3.0},
        {"creation, doubling the rows (50,000 vs 25,000)", "BM_Creation/50000", "BM_Creation/25000", 2.2},
        {"pugixml floor, doubling the rows", "BM_PugixmlFloor/50000", "BM_PugixmlFloor/25000", 2.2},
    };
    const auto instructions = [] {
        return std::vector<benchproc::InstructionFigure>{
            {"creation, 50,000 rows (a child) vs pugixml floor", {benchproc::OwnPath(), "--child", "full", "50000", g_folder},
             pugifloor::CommandLine(FloorJob(50000)), 4.0}};
    };
    return benchproc::RunChildBenchMain(
        argc, argv, {"creation-bench", g_folder, Prepare, RunChild, {"idle", "full"}, 50000, instructions}, figures);
}
