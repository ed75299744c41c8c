// Opening and saving a large project (50,000 cost rows, 20,000 layer nodes) beside
// pugixml alone parsing and writing the same file, in the same run: the model's open
// and save together and apart, bare pugixml, and bare pugixml followed by the same
// durable replace the model's save does (write beside, fsync the file, rename, fsync
// the folder: the pugixml floor program, PugixmlFloor.h). Peak memory is measured in a
// fresh child process (VmHWM) and reported beside the file size. Figure: the model's open
// and save against the floor with the same fsyncs.
//
//   taskset -c 4,5 build/bin/vemo_bench [google benchmark options]

#include "BenchProcess.h"
#include "BenchSummary.h"
#include "PugixmlFloor.h"
#include "vemo/model/BillApi.h"
#include "vemo/model/Enums.h"

#include "tessel/HostPath.h"

#include <benchmark/benchmark.h>
#include <pugixml.hpp>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <spawn.h>
#include <unistd.h>

extern char** environ;

using namespace VemoProjectLib;

namespace {

constexpr int kCostRows = 50000;
constexpr int kLayerNodes = 20000;

std::string g_folder;
std::string g_file;

std::string Child(const std::string& name) { return g_folder + "/" + name; }

void Generate()
{
    IBillProject* project = BILLAPI_NewBillProject();
    IBillProjectInfo* info = project->GetCommonPart()->GetProjectInfo();
    info->SetInfo(L"工程名称", L"性能测试 500kV 变电站工程", L"");
    // 20,000 layer nodes: 200 divisions of 99 sub-divisions, each with one bill item.
    IItemLayerManager* layer = project->GetTableContainer()->GetItemLayer(kLayerInstall);
    int nodes = 0;
    for (int d = 0; nodes < kLayerNodes; ++d) {
        IItemLayerNode* division = layer->InsertItem(d);
        division->SetCode(std::to_wstring(d));
        division->SetName(L"安装分部工程" + std::to_wstring(d));
        ++nodes;
        for (int s = 0; s < 99 && nodes < kLayerNodes; ++s, ++nodes) {
            IItemLayerNode* sub = division->InsertSubNode(s);
            sub->SetCode(std::to_wstring(d) + L"." + std::to_wstring(s));
            sub->SetName(L"主变压器系统安装");
            sub->SetSerialNumber(std::to_wstring(s + 1));
            sub->SetNumField(3, 1.05);
            IBillItem* item = sub->InsertBillItem(0);
            item->SetCode(L"BA" + std::to_wstring(100000 + nodes));
            item->SetName(L"变压器安装");
            item->SetUnit(L"台");
            item->SetQuantity(2);
        }
    }
    // 50,000 cost rows over the cost tables, in groups of 50 under a heading row.
    std::vector<unsigned> kinds = {kCostMeasureBuilding, kCostMeasureInstall, kCostFeeInstall, kCostProject,
                                   kCostOther};
    int rows = 0;
    for (int group = 0; rows < kCostRows; ++group) {
        ICostTableRecord* root = project->GetTableContainer()->GetCostTable(kinds[group % kinds.size()])->GetRootRecord();
        ICostTableRecord* heading = root->InsertChild(root->GetChildCount());
        heading->SetCode(L"G" + std::to_wstring(group));
        heading->SetName(L"费用分组");
        ++rows;
        for (int r = 0; r < 49 && rows < kCostRows; ++r, ++rows) {
            ICostTableRecord* row = heading->InsertChild(r);
            row->SetSerialNumber(std::to_wstring(r + 1));
            row->SetCode(L"CS" + std::to_wstring(rows));
            row->SetName(L"安全文明施工费");
            row->SetFormula(L"RGF+JXF");
            row->SetSecondValue(L"18");
            row->SetAmount(12345.67 + r);
        }
    }
    if (!project->SaveAs(tessel::path::FromPosix(g_file))) {
        std::fprintf(stderr, "cannot write the benchmark project\n");
        std::exit(1);
    }
    project->Release();
}

bool ModelOpenSave(const std::string& out)
{
    IBillProject* project = BILLAPI_NewBillProject();
    bool ok = project->Open(tessel::path::FromPosix(g_file), L"", 1) && project->SaveAs(tessel::path::FromPosix(out));
    project->Release();
    return ok;
}

// Open and close: closing frees the tree, a cost every open is followed by.
bool ModelOpen()
{
    IBillProject* project = BILLAPI_NewBillProject();
    bool ok = project->Open(tessel::path::FromPosix(g_file), L"", 1);
    project->Release();
    return ok;
}

bool PugiParseWrite(const std::string& out)
{
    pugi::xml_document document;
    if (!document.load_file(g_file.c_str()))
        return false;
    return document.save_file(out.c_str());
}

// Bare pugixml with the durability the model's save pays for.
bool PugiParseWriteDurable(const std::string& out)
{
    pugifloor::Job job;
    job.base = g_file;
    job.target = out;
    return pugifloor::Run(job);
}

// Peak resident memory (KiB) of a fresh process doing one run of mode.
long PeakKiB(const char* mode)
{
    // posix_spawn shares no memory with this process: the child's peak is its own.
    std::string self = "/proc/self/exe";
    char* args[] = {const_cast<char*>("vemo_bench"), const_cast<char*>("--child"), const_cast<char*>(mode),
                    const_cast<char*>(g_folder.c_str()), nullptr};
    pid_t pid = 0;
    if (::posix_spawn(&pid, self.c_str(), nullptr, nullptr, args, environ) != 0)
        return -1;
    int status = 0;
    ::waitpid(pid, &status, 0);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
        return -1;
    FILE* in = std::fopen(Child("peak.txt").c_str(), "r");
    long peak = -1;
    if (in) {
        if (std::fscanf(in, "%ld", &peak) != 1)
            peak = -1;
        std::fclose(in);
    }
    ::unlink(Child("peak.txt").c_str());
    return peak;
}

long FileKiB()
{
    struct stat st {};
    ::stat(g_file.c_str(), &st);
    return static_cast<long>(st.st_size / 1024);
}

void Report(benchmark::State& state, const char* mode)
{
    const long base = PeakKiB("none");
    const long peak = PeakKiB(mode);
    state.counters["file_MiB"] = static_cast<double>(FileKiB()) / 1024.0;
    state.counters["peak_MiB"] = static_cast<double>(peak) / 1024.0;
    state.counters["peak_over_start_MiB"] = static_cast<double>(peak - base) / 1024.0;
}

void BM_ModelOpenSave(benchmark::State& state)
{
    for (auto _ : state)
        if (!ModelOpenSave(Child("model-out.xmd")))
            state.SkipWithError("model open/save failed");
    Report(state, "model");
}

void BM_ModelOpen(benchmark::State& state)
{
    for (auto _ : state)
        if (!ModelOpen())
            state.SkipWithError("model open failed");
    Report(state, "open");
}

// Saves of one open project (the first makes the target, later ones replace it).
void BM_ModelSave(benchmark::State& state)
{
    IBillProject* project = BILLAPI_NewBillProject();
    if (!project->Open(tessel::path::FromPosix(g_file), L"", 1))
        state.SkipWithError("model open failed");
    else
        for (auto _ : state)
            if (!project->SaveAs(tessel::path::FromPosix(Child("model-save.xmd"))))
                state.SkipWithError("model save failed");
    project->Release();
}

void BM_PugiParseWriteDurable(benchmark::State& state)
{
    for (auto _ : state)
        if (!PugiParseWriteDurable(Child("pugi-durable.xmd")))
            state.SkipWithError("pugixml parse/write/fsync failed");
    Report(state, "pugi-durable");
}

void BM_PugiParseWrite(benchmark::State& state)
{
    for (auto _ : state)
        if (!PugiParseWrite(Child("pugi-out.xmd")))
            state.SkipWithError("pugixml parse/write failed");
    Report(state, "pugi");
}

BENCHMARK(BM_ModelOpenSave)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ModelOpen)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ModelSave)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PugiParseWrite)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PugiParseWriteDurable)->Unit(benchmark::kMillisecond);

int RemoveAll()
{
    for (const char* name : {"project.xmd", "model-out.xmd", "model-save.xmd", "pugi-out.xmd", "pugi-durable.xmd", "child-out.xmd"})
        ::unlink(Child(name).c_str());
    return ::rmdir(g_folder.c_str());
}

} // namespace

int main(int argc, char** argv)
{
    // The project alone (for callgrind of one child: `vemo_bench --child model DIR`).
    if (argc == 3 && std::strcmp(argv[1], "--prepare") == 0) {
        g_folder = argv[2];
        g_file = Child("project.xmd");
        Generate();
        return 0;
    }
    if (argc == 4 && std::strcmp(argv[1], "--child") == 0) {
        g_folder = argv[3];
        g_file = Child("project.xmd");
        const std::string mode = argv[2];
        bool ok = true;
        if (mode == "model")
            ok = ModelOpenSave(Child("child-out.xmd")) && ::unlink(Child("child-out.xmd").c_str()) == 0;
        else if (mode == "open")
            ok = ModelOpen();
        else if (mode == "pugi")
            ok = PugiParseWrite(Child("child-out.xmd")) && ::unlink(Child("child-out.xmd").c_str()) == 0;
        else if (mode == "pugi-durable")
            ok = PugiParseWriteDurable(Child("child-out.xmd")) && ::unlink(Child("child-out.xmd").c_str()) == 0;
        FILE* out = std::fopen(Child("peak.txt").c_str(), "w");
        if (!out)
            return 1;
        std::fprintf(out, "%ld\n", benchproc::OwnPeakKiB());
        std::fclose(out);
        return ok ? 0 : 1;
    }
    char pattern[] = "/tmp/vemo-bench-XXXXXX";
    if (!::mkdtemp(pattern))
        return 1;
    g_folder = pattern;
    g_file = Child("project.xmd");
    Generate();
    const std::vector<benchproc::Figure> figures = {
        {"model open+save vs pugixml parse+write, same fsyncs", "BM_ModelOpenSave", "BM_PugiParseWriteDurable", 1.5},
        {"model open+save vs pugixml parse+write, no fsync", "BM_ModelOpenSave", "BM_PugiParseWrite", 1.5},
    };
    const std::string self = benchproc::OwnPath();
    const std::vector<benchproc::InstructionFigure> instructions = {
        {"model open+save vs pugixml + durable replace (children)", {self, "--child", "model", g_folder},
         {self, "--child", "pugi-durable", g_folder}, 0}};
    const std::size_t run = benchproc::RunWithSummary(argc, argv, figures, 10, instructions);
    RemoveAll();
    return run > 0 ? 0 : 1;
}
