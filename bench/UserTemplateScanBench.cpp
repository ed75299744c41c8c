// The user template scan (the module's LoadNewWizards, as the host calls it) over a
// folder of 100 and of 200 templates of about 200 KB each, beside the floor in the same
// run: opening each of those 100 projects once and closing it, which a scan cannot do
// without. The scan adds a working copy per template, the summary and the registry's
// entries. Reported: the times, the scan over the floor measured beside each scan
// ("ratio", steadier than two separate rows on a busy machine) and the peak memory of
// this process. Then folders of 1,000 to 8,000 small templates (a project without cost
// rows, a few KB), where the per-template cost ("us_per_template") must stay flat as the
// folder grows: a registry whose add compares every entry made it grow with the count.
// Usage: user_template_scan_bench [google benchmark options].

#include "BenchProcess.h"

#include "plugin/QxBillNewZBTBProjectRCPPlugin.h"

#include "corvid/BundleContext.h"
#include "corvid/HostPaths.h"
#include "rcp/workbench/WorkbenchPlugin.h"
#include "services/ILoadNewWizardService.h"
#include "tessel/AtomicFile.h"
#include "tessel/FileToolkit.h"
#include "tessel/HostPath.h"
#include "vemo/model/BillApi.h"
#include "vemo/model/Enums.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <sys/stat.h>

using namespace VemoProjectLib;

namespace {

constexpr long kTemplateBytes = 200 * 1024;

std::string g_folder;

// Folders of the large templates are named by their count, those of small ones by
// "small" and their count.
std::string Home() { return g_folder + "/home"; }
std::string User(int count) { return g_folder + "/user" + std::to_string(count); }
std::string SmallUser(int count) { return g_folder + "/small" + std::to_string(count); }
std::string TemplatesOf(const std::string& user) { return user + "/Template/用户模板/工程模板"; }
std::string Templates(int count) { return TemplatesOf(User(count)); }

constexpr int kSmallCounts[] = {1000, 2000, 4000, 8000};

long FileSize(const std::string& path)
{
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 ? static_cast<long>(st.st_size) : -1;
}

// A substation template with cost rows until it is about 200 KB.
void SaveTemplate(const std::string& path, int rows)
{
    IBillProject* project = BILLAPI_NewBillProject();
    IBillProjectInfo* info = project->GetCommonPart()->GetProjectInfo();
    const std::pair<const wchar_t*, const wchar_t*> items[] = {
        {L"工程名称", L"某220kV变电站新建工程"}, {L"工程类型", L"招标控制价"}, {L"专业类型", L"变电"},
        {L"工程性质", L"新建"}, {L"项目类型", L"变电站工程"}, {L"电压等级", L"220kV"},
        {L"地区类型", L"一般地区"}, {L"清单规范", L"2017版"}};
    for (const auto& [key, value] : items)
        info->SetInfo(key, value, L"");
    ICostTableRecord* root = project->GetTableContainer()->GetCostTable(kCostProject)->GetRootRecord();
    for (int r = 0; r < rows; ++r) {
        ICostTableRecord* row = root->InsertChild(r);
        row->SetSerialNumber(std::to_wstring(r + 1));
        row->SetCode(L"R" + std::to_wstring(r));
        row->SetName(L"建筑工程费用分项");
        row->SetFormula(L"(R" + std::to_wstring(r > 0 ? r - 1 : 0) + L"+12.5)*1.01");
    }
    if (!project->SaveAs(tessel::path::FromPosix(path))) {
        std::fprintf(stderr, "cannot save %s\n", path.c_str());
        std::exit(1);
    }
    project->Release();
}

void Prepare()
{
    char pattern[] = "/tmp/qx-usertemplate-bench-XXXXXX";
    const char* made = ::mkdtemp(pattern);
    if (!made) {
        std::perror("mkdtemp");
        std::exit(1);
    }
    g_folder = made;
    std::filesystem::create_directories(Home());
    {
        FILE* system = std::fopen((Home() + "/System.xmd").c_str(), "w");
        std::fputs("<System><TemplateExtendNameList><用户工程模板>.xmd</用户工程模板></TemplateExtendNameList></System>",
                   system);
        std::fclose(system);
    }
    // Rows for 200 KB, from the size of a first try.
    const std::string probe = g_folder + "/probe.xmd";
    SaveTemplate(probe, 500);
    const long perRow = std::max(1L, (FileSize(probe) - 2048) / 500);
    const int rows = static_cast<int>(kTemplateBytes / perRow);
    SaveTemplate(probe, rows);
    const auto fill = [](const std::string& from, const std::string& folder, int count) {
        std::filesystem::create_directories(folder);
        for (int i = 0; i < count; ++i) {
            std::wstring error;
            const std::string name = folder + "/变电站模板" + std::to_string(i) + ".xmd";
            if (!tessel::file::CopyFileAtomically(from, name, false, error)) {
                std::fprintf(stderr, "cannot copy a template\n");
                std::exit(1);
            }
        }
    };
    for (int count : {100, 200})
        fill(probe, Templates(count), count);
    const std::string small = g_folder + "/small.xmd";
    SaveTemplate(small, 0);
    for (int count : kSmallCounts)
        fill(small, TemplatesOf(SmallUser(count)), count);
    std::printf("templates of %ld bytes (%d cost rows); small templates of %ld bytes\n", FileSize(probe), rows,
                FileSize(small));
}

void Use(int count)
{
    corvid::HostPaths::Configure(Home(), User(count));
}

// Opens each template of the folder once, reads one item and closes it: the floor.
bool OpenEachTemplateOnce(int count)
{
    bool opened = true;
    for (int i = 0; i < count; ++i) {
        IBillProject* project = BILLAPI_NewBillProject();
        const std::string path = Templates(count) + "/变电站模板" + std::to_string(i) + ".xmd";
        opened = project->Open(tessel::path::FromPosix(path), L"", 0) && opened;
        benchmark::DoNotOptimize(project->GetCommonPart()->GetProjectInfo()->GetProjectType());
        project->Close();
        project->Release();
    }
    return opened;
}

double MillisecondsSince(std::chrono::steady_clock::time_point start)
{
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

void BM_OpenEachTemplateOnce(benchmark::State& state)
{
    const int count = static_cast<int>(state.range(0));
    Use(count);
    for (auto _ : state)
        if (!OpenEachTemplateOnce(count))
            state.SkipWithError("a template does not open");
    state.counters["templates"] = count;
}

// The module started on a bundle context of its own, with its loading service.
class StartedModule {
public:
    StartedModule()
    {
        m_plugin.start(&m_context);
        service = tessel::dynamic_share_cast<Bill_Rcp::Service_Rcp::ILoadNewWizardService>(
            m_context.getService(L"QD_导入新建向导服务"));
    }
    ~StartedModule() { m_plugin.stop(&m_context); }
    StartedModule(const StartedModule&) = delete;
    StartedModule& operator=(const StartedModule&) = delete;

    tessel::share_ptr<Bill_Rcp::Service_Rcp::ILoadNewWizardService> service;

private:
    corvid::BundleContext m_context;
    CQxBillNewZBTBProjectRCPPlugin m_plugin;
};

// After the scan: one user-template entry per template, else the run is an error.
void CheckOneEntryPerTemplate(benchmark::State& state, int count)
{
    std::size_t entries = 0;
    for (const auto& descriptor : rcp::WorkbenchPlugin::getDefault()->getWizardRegistry()->getWizards())
        entries += descriptor->getCategory() == L"00corvid.category.UserProject";
    if (entries != static_cast<std::size_t>(count))
        state.SkipWithError("not one entry per template");
    state.counters["templates"] = count;
}

void BM_ScanUserTemplates(benchmark::State& state)
{
    const int count = static_cast<int>(state.range(0));
    Use(count);
    StartedModule module;
    auto& service = module.service;
    // The floor is measured again before each scan, outside the scan's time, so both
    // see the same machine: "floor_ms" and "scan_ms" are their means, "ratio" the
    // scan's time over the floor's.
    double floorMs = 0;
    double scanMs = 0;
    for (auto _ : state) {
        state.PauseTiming();
        const auto floorStart = std::chrono::steady_clock::now();
        if (!OpenEachTemplateOnce(count))
            state.SkipWithError("a template does not open");
        floorMs += MillisecondsSince(floorStart);
        state.ResumeTiming();
        const auto scanStart = std::chrono::steady_clock::now();
        service->LoadNewWizards();
        scanMs += MillisecondsSince(scanStart);
    }
    const double iterations = static_cast<double>(state.iterations());
    state.counters["floor_ms"] = floorMs / iterations;
    state.counters["scan_ms"] = scanMs / iterations;
    state.counters["ratio"] = floorMs > 0 ? scanMs / floorMs : 0;
    CheckOneEntryPerTemplate(state, count);
    state.counters["peak_KiB"] = static_cast<double>(benchproc::OwnPeakKiB());
}

// The scan alone over a folder of many small templates, in a registry that already
// holds them (the reload of the new-project dialog: each entry removed and added again).
void BM_ScanManySmallTemplates(benchmark::State& state)
{
    const int count = static_cast<int>(state.range(0));
    corvid::HostPaths::Configure(Home(), SmallUser(count));
    StartedModule module;
    double scanMs = 0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        module.service->LoadNewWizards();
        scanMs += MillisecondsSince(start);
    }
    CheckOneEntryPerTemplate(state, count);
    state.counters["us_per_template"] = scanMs * 1000 / static_cast<double>(state.iterations()) / count;
}

BENCHMARK(BM_OpenEachTemplateOnce)->Arg(100)->Arg(200)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ScanUserTemplates)->Arg(100)->Arg(200)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ScanManySmallTemplates)->Arg(1000)->Arg(2000)->Arg(4000)->Arg(8000)->Unit(benchmark::kMillisecond)
    ->MeasureProcessCPUTime()->UseRealTime();

} // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    Prepare();
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    std::filesystem::remove_all(g_folder);
    return 0;
}
