// Template data of a new project: a measure cost table and the fee tables loaded from
// their template files by the module's builders, with and without fitting their rows to
// the project through the real template configuration service (2,000 rules in the
// plug-in's rule folder). The rows are split 60/40 between the cost table and four fee
// tables. Reported: load alone and load with matching at 25,000 and 50,000 rows in all,
// and the peak memory of a fresh process doing one 50,000-row build of each kind.
// Figure: what matching adds to the load, at both sizes.
// `template_match_bench --prepare DIR` writes the files into DIR and
// `template_match_bench --child load|match ROWS DIR` does one build on them (for peak
// memory and for counting instructions with callgrind).
//
//   taskset -c 4,5 build/bin/template_match_bench [google benchmark options]

#include "BenchProcess.h"
#include "ChildBenchMain.h"
#include "TemplateSet.h"

#include "plugin/QxBillNewZBTBProjectRCPPlugin.h"
#include "templates/CCostRecordBuildTemplateDataObject.h"
#include "templates/CReckonTableBuildTemplateDataObject.h"

#include "corvid/BundleContext.h"
#include "qxservices/TemplateConfigService.h"
#include "tessel/HostPath.h"
#include "vemo/model/BillApi.h"
#include "vemo/model/Enums.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include <unistd.h>

namespace {

std::string g_folder;

std::string Home() { return g_folder + "/home"; }

std::string CostTemplate(int rows) { return g_folder + "/措施安装" + std::to_string(rows) + ".xml"; }
std::string FeeTemplate(int rows) { return g_folder + "/取费表" + std::to_string(rows) + ".xml"; }

void WriteRules() { benchset::WriteRules(Home()); }

void WriteTemplates(int rows)
{
    benchset::WriteText(CostTemplate(rows), benchset::CostTableTemplate(rows));
    benchset::WriteText(FeeTemplate(rows), benchset::FeeTablesTemplate(rows));
}

tessel::share_ptr<rcp::wizard::DialogSettings> Settings()
{
    auto settings = std::make_shared<rcp::wizard::DialogSettings>(L"");
    const std::pair<const wchar_t*, const wchar_t*> values[] = {
        {L"专业类型", L"变电"},         {L"新建工程阶段", L"招标控制价"}, {L"工程性质", L"新建"},
        {L"工程类别", L"变电站工程"},   {L"地区类型", L"Ⅱ类地区"},       {L"电压等级", L"220kV"},
        {L"清单规范", L"2014版"},       {L"组价方式", L"综合单价"},       {L"计税方式", L"增值税"},
        {L"工程类型", L"招标控制价"},   {L"预算类型", L"招标控制价"},     {L"插件名称", L"变电"},
    };
    for (const auto& [key, value] : values)
        settings->put(key, value);
    return settings;
}

// The host as the module sees it: the service registered, the plug-in started.
class Host {
public:
    Host()
    {
        qxservices::CTemplateConfigService::Options options;
        options.home = [] { return Home(); };
        service = std::make_shared<qxservices::CTemplateConfigService>(std::move(options));
        m_context.registerService(L"QD_配置模板服务", service, sof::framework::Properties());
        m_plugin.start(&m_context);
    }
    ~Host() { m_plugin.stop(&m_context); }
    std::shared_ptr<qxservices::CTemplateConfigService> service;

private:
    corvid::BundleContext m_context;
    CQxBillNewZBTBProjectRCPPlugin m_plugin;
};

struct ProjectDeleter {
    void operator()(VemoProjectLib::IBillProject* project) const { project->Release(); }
};
using ProjectPtr = std::unique_ptr<VemoProjectLib::IBillProject, ProjectDeleter>;

ProjectPtr NewProject()
{
    ProjectPtr project(VemoProjectLib::BILLAPI_NewBillProject());
    VemoProjectLib::IBillProjectInfo* info = project->GetCommonPart()->GetProjectInfo();
    info->SetInfo(L"工程类型", L"招标控制价", L"");
    info->SetInfo(L"专业类型", L"变电", L"");
    return project;
}

// Both builders on the project; with match, the service fits the rows.
bool Build(Host& host, int rows, bool match, VemoProjectLib::IBillProject* project)
{
    const auto service = match ? host.service : nullptr;
    const auto settings = Settings();
    std::wstring error;
    CCostRecordBuildTemplateDataObject cost(project, VemoProjectLib::kCostMeasureInstall, service, settings);
    CReckonTableBuildTemplateDataObject fee(project, service, settings);
    return cost.Build(tessel::path::FromPosix(CostTemplate(rows)), error) &&
           fee.Build(tessel::path::FromPosix(FeeTemplate(rows)), error);
}

bool Build(Host& host, int rows, bool match)
{
    return Build(host, rows, match, NewProject().get());
}

// The second value of the first row of the cost table: "2.5" as the template has it,
// another one when the service fitted the row.
std::wstring FirstSecondValue(VemoProjectLib::IBillProject* project)
{
    VemoProjectLib::ICostTable* table = project->GetTableContainer()->GetCostTable(VemoProjectLib::kCostMeasureInstall);
    VemoProjectLib::ICostTableRecord* row = table ? table->GetRootRecord()->GetChild(0)->GetChild(0) : nullptr;
    return row ? row->GetSecondValue() : L"";
}

void BM_Build(benchmark::State& state, bool match)
{
    const int rows = static_cast<int>(state.range(0));
    Host host;
    // The rule file is parsed outside the timing, and the build checked once.
    ProjectPtr checked = NewProject();
    if (!Build(host, rows, match, checked.get()) || (FirstSecondValue(checked.get()) != L"2.5") != match)
        state.SkipWithError("the build did not do what it should");
    for (auto _ : state)
        benchmark::DoNotOptimize(Build(host, rows, match));
    state.counters["rows"] = rows;
}

void BM_Load(benchmark::State& state) { BM_Build(state, false); }
void BM_LoadAndMatch(benchmark::State& state) { BM_Build(state, true); }

int RunChild(const char* mode, int rows)
{
    Host host;
    const long before = benchproc::OwnPeakKiB();
    const bool done = std::strcmp(mode, "idle") == 0 || Build(host, rows, std::strcmp(mode, "match") == 0);
    std::printf("%s %d rows: peak %ld KiB (%ld KiB before the build)\n", mode, rows, benchproc::OwnPeakKiB(), before);
    return done ? 0 : 1;
}

} // namespace

BENCHMARK(BM_Load)->Arg(25000)->Arg(50000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LoadAndMatch)->Arg(25000)->Arg(50000)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv)
{
    const auto prepare = [] {
        WriteRules();
        WriteTemplates(25000);
        WriteTemplates(50000);
    };
    using benchproc::Figure;
    const std::vector<Figure> figures = {
        {"rule matching on top of loading, 50,000 rows", "BM_LoadAndMatch/50000", "BM_Load/50000", 0.5,
         Figure::Kind::Overhead},
        {"rule matching on top of loading, 25,000 rows", "BM_LoadAndMatch/25000", "BM_Load/25000", 0.5,
         Figure::Kind::Overhead},
    };
    const auto instructions = [] {
        const std::string self = benchproc::OwnPath();
        return std::vector<benchproc::InstructionFigure>{{"rule matching on top of loading, 50,000 rows (children)",
                                                          {self, "--child", "match", "50000", g_folder},
                                                          {self, "--child", "load", "50000", g_folder}, 0.5,
                                                          Figure::Kind::Overhead}};
    };
    return benchproc::RunChildBenchMain(
        argc, argv, {"template-match", g_folder, prepare, RunChild, {"idle", "load", "match"}, 50000, instructions}, figures);
}
