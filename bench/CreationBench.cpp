// A whole creation from template (the module's RunCreation, as the creation service
// runs it) on a generated installation whose measure cost table and fee tables hold
// 25,000 or 50,000 rows in all, with 2,000 rules. Beside it, in the same run, the floor:
// the same creation with no host service registered, so only the template loads and the
// project opens, saves and copies that the creation requires are left (no matching, no
// coefficients, no cost table update, no calculation). Reported: both at both sizes, and
// the peak memory of a fresh process doing one 50,000-row creation of each kind.
// `creation_bench --prepare DIR` writes the installations; `creation_bench --child
// floor|full ROWS DIR` does one creation (for peak memory and callgrind).

#include "BenchProcess.h"
#include "ChildBenchMain.h"
#include "ModuleHost.h"
#include "TemplateSet.h"

#include "create/CCreateBillProject.h"
#include "plugin/QxBillNewZBTBProjectRCPPlugin.h"

#include "corvid/BundleContext.h"
#include "corvid/HostPaths.h"
#include "qxservices/HostServices.h"
#include "tessel/HostPath.h"
#include "vemo/model/BillApi.h"
#include "vemo/model/Enums.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>

#include <unistd.h>

namespace {

std::string g_folder;

std::string Home(int rows) { return g_folder + "/home" + std::to_string(rows); }
std::string User() { return g_folder + "/user"; }
std::string Target() { return User() + "/projects/某220kV变电站新建工程.xmd"; }

void WriteInstallation(int rows)
{
    const std::string home = Home(rows);
    const std::string folder = home + "/Template/工程模板/变电工程/";
    benchset::WriteText(folder + "工程模板配置文件.xml", LR"(<?xml version="1.0" encoding="UTF-8"?>
<工程模板配置>
	<FileName><Option 文件名="标准[专业类型][项目类型]工程.xmd"/></FileName>
	<SetOptionFile><Option 文件名="[专业类型]工程属性.xml"/></SetOptionFile>
	<FileOptions><Option 专业类型="变电"/></FileOptions>
</工程模板配置>
)");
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
    return L"<NewProjectInfo>"
           L"<Item 名称=\"插件名称\" 值=\"变电\"/>"
           L"<Item 名称=\"TemplatePath\" 值=\"变电工程\\\"/>"
           L"<Item 名称=\"新建工程阶段\" 值=\"招标控制价\"/>"
           L"<Item 名称=\"工程文件路径\" 值=\"" + tessel::path::FromPosix(Target()) + L"\"/>"
           L"<Item 名称=\"工程类别\" 值=\"变电站工程\"/>"
           L"<Item 名称=\"电压等级\" 值=\"220kV\"/>"
           L"<Item 名称=\"地区类型\" 值=\"Ⅱ类地区\"/>"
           L"<Item 名称=\"工程所在地\" 值=\"河北\"/>"
           L"<Item 名称=\"组价方式\" 值=\"综合单价\"/>"
           L"<Item 名称=\"清单规范\" 值=\"2014版\"/>"
           L"<Item 名称=\"计税方式\" 值=\"增值税\"/>"
           L"</NewProjectInfo>";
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

void BM_Create(benchmark::State& state, bool full)
{
    const int rows = static_cast<int>(state.range(0));
    // With the host services, or without them for the floor.
    benchhost::ModuleHost host(Home(rows), User(), full);
    // Rule files are parsed outside the timing, and the creation checked once.
    if (!Create() || (CreatedFirstSecondValue() != L"2.5") != full)
        state.SkipWithError("the creation did not do what it should");
    for (auto _ : state)
        benchmark::DoNotOptimize(Create());
    state.counters["rows"] = rows;
}

void BM_Floor(benchmark::State& state) { BM_Create(state, false); }
void BM_Creation(benchmark::State& state) { BM_Create(state, true); }

int RunChild(const char* mode, int rows)
{
    benchhost::ModuleHost host(Home(rows), User(), std::strcmp(mode, "full") == 0);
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

BENCHMARK(BM_Floor)->Arg(25000)->Arg(50000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Creation)->Arg(25000)->Arg(50000)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv)
{
    return benchproc::RunChildBenchMain(argc, argv, {"creation-bench", g_folder, Prepare, RunChild, {"idle", "floor", "full"}, 50000});
}
