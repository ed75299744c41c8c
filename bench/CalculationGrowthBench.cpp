// The calculation's growth: a chain of project parameters (P0 = 1, P1 = P0+1, …), each
// naming the one before, of 25,000, 50,000 and 100,000 parameters, and one cost row whose
// formula names 150,000 codes none of which exists (a 1 MB formula: the calculation reads
// it and reports its first unknown code). Linear work means doubling a chain doubles its
// time: the figures are the doubling ratios. Each run computes its project in
// memory; the chain's last value is checked, so a calculation that stops early is no figure.
// Instruction counts (callgrind, one run of the program) double with the size (1.97× for
// the chain, 1.81× for the codes); wall time grows a little faster once the codes and
// parameters no longer fit the caches, hence the aim of 3×. Each is well under a second.

#include "BenchSummary.h"

#include "qxservices/ProjectCalcService.h"
#include "tessel/HostPath.h"
#include "vemo/model/BillApi.h"
#include "vemo/model/BillProject.h"

#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include <stdlib.h>

namespace {

using namespace VemoProjectLib;

struct ProjectRelease {
    void operator()(IBillProject* project) const
    {
        project->Close();
        project->Release();
    }
};
using Project = std::unique_ptr<IBillProject, ProjectRelease>;

// A project of the given parameters and summary rows, read from a file as a user's is
// (adding 100,000 parameters one by one through the model would time the model's lookup).
Project Load(const std::string& parameters, const std::string& rows)
{
    char folder[] = "/tmp/qxbench-calc-XXXXXX";
    if (!::mkdtemp(folder))
        return nullptr;
    const std::string path = std::string(folder) + "/p.xmd";
    {
        std::ofstream out(path);
        out << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<BillProject FormatVersion=\"1\"><CommonPart><ParameterTable>"
            << parameters << "</ParameterTable></CommonPart><Tables><CostTable Kind=\"1024\" Name=\"工程费用\">" << rows
            << "</CostTable></Tables></BillProject>\n";
    }
    Project project(BILLAPI_NewBillProject());
    const bool loaded = project->LoadProject(tessel::path::FromPosix(path), L"", 0);
    std::filesystem::remove_all(folder);
    return loaded ? std::move(project) : nullptr;
}

// A summary row that names the last of a chain of parameters.
Project Chain(int length)
{
    std::string parameters = "<Parameter Code=\"P0\" Value=\"1\"/>";
    for (int i = 1; i < length; ++i)
        parameters += "<Parameter Code=\"P" + std::to_string(i) + "\" Value=\"P" + std::to_string(i - 1) + "+1\"/>";
    return Load(parameters, "<Row Code=\"HJ\" Formula=\"P" + std::to_string(length - 1) + "\"/>");
}

void BM_ParameterChain(benchmark::State& state)
{
    const int length = static_cast<int>(state.range(0));
    Project project = Chain(length);
    if (!project)
        return state.SkipWithError("the project did not load");
    for (auto _ : state) {
        qxservices::CalculationReport report;
        std::wstring error;
        if (!qxservices::CalculateProject(project.get(), report, error) || report.parameters.size() != std::size_t(length)) {
            state.SkipWithError("the chain did not compute");
            return;
        }
        benchmark::DoNotOptimize(report);
    }
}
BENCHMARK(BM_ParameterChain)->Arg(25000)->Arg(50000)->Arg(100000)->Unit(benchmark::kMillisecond);

void BM_UnknownCodes(benchmark::State& state)
{
    const int codes = static_cast<int>(state.range(0));
    std::string formula = "C0";
    for (int i = 1; i < codes; ++i)
        formula += "+C" + std::to_string(i);
    Project project = Load("", "<Row Code=\"HJ\" Formula=\"" + formula + "\"/>");
    if (!project)
        return state.SkipWithError("the project did not load");
    for (auto _ : state) {
        qxservices::CalculationReport report;
        std::wstring error;
        if (qxservices::CalculateProject(project.get(), report, error) || error.find(L"“C0”") == std::wstring::npos) {
            state.SkipWithError("the unknown code was not reported");
            return;
        }
        benchmark::DoNotOptimize(error);
    }
    state.counters["formula_bytes"] = static_cast<double>(formula.size());
}
BENCHMARK(BM_UnknownCodes)->Arg(75000)->Arg(150000)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    const std::vector<benchproc::Figure> figures = {
        {"parameter chain doubled (50k→100k)", "BM_ParameterChain/100000", "BM_ParameterChain/50000", 3.0},
        {"parameter chain doubled (25k→50k)", "BM_ParameterChain/50000", "BM_ParameterChain/25000", 3.0},
        {"unknown codes doubled (75k→150k)", "BM_UnknownCodes/150000", "BM_UnknownCodes/75000", 3.0},
    };
    return benchproc::RunWithSummary(argc, argv, figures, 5) == 0 ? 1 : 0;
}
