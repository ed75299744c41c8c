#include "BenchSummary.h"

#include "BenchProcess.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <map>

#include <malloc.h>
#include <unistd.h>

namespace benchproc {

namespace {

// The measured work and its floor run in one process, one after the other: with glibc's
// thresholds left to adjust themselves, whatever ran first (the data written, the other
// benchmark's frees) decides whether the next one's memory comes back from the system
// at every iteration, and a floor once measured 25 ms in one binary and 38 ms in
// another for the same code (650,000 page faults more). Fixed thresholds give every
// benchmark of every bench the same allocator, whatever ran before it.
const bool g_steadyAllocator = [] {
    ::mallopt(M_MMAP_THRESHOLD, 32 << 20);
    ::mallopt(M_TRIM_THRESHOLD, 256 << 20);
    return true;
}();

double ToMilliseconds(double value, benchmark::TimeUnit unit)
{
    switch (unit) {
    case benchmark::kNanosecond: return value / 1e6;
    case benchmark::kMicrosecond: return value / 1e3;
    case benchmark::kMillisecond: return value;
    case benchmark::kSecond: return value * 1e3;
    }
    return value;
}

// The value at fraction q of the sorted values, interpolated.
double Quantile(const std::vector<double>& sorted, double q)
{
    if (sorted.empty())
        return 0;
    const double at = q * static_cast<double>(sorted.size() - 1);
    const auto low = static_cast<std::size_t>(at);
    const std::size_t high = std::min(low + 1, sorted.size() - 1);
    return sorted[low] + (sorted[high] - sorted[low]) * (at - static_cast<double>(low));
}

struct Samples {
    std::vector<double> wall; // ms per iteration, one a repetition
    std::vector<double> cpu;
    double aggregateMedian = -1; // when only aggregates were reported
};

// Google Benchmark's console output, and every repetition's times kept by benchmark.
class SummaryReporter : public benchmark::ConsoleReporter {
public:
    explicit SummaryReporter(OutputOptions options) : ConsoleReporter(options) {}

    void ReportRuns(const std::vector<Run>& reports) override
    {
        ConsoleReporter::ReportRuns(reports);
        for (const Run& run : reports) {
            if (run.error_occurred)
                continue;
            std::string name = run.run_name.function_name;
            if (!run.run_name.args.empty())
                name += "/" + run.run_name.args;
            Samples& samples = m_samples[name];
            if (m_order.empty() || std::find(m_order.begin(), m_order.end(), name) == m_order.end())
                m_order.push_back(name);
            if (run.run_type == Run::RT_Iteration) {
                samples.wall.push_back(ToMilliseconds(run.GetAdjustedRealTime(), run.time_unit));
                samples.cpu.push_back(ToMilliseconds(run.GetAdjustedCPUTime(), run.time_unit));
            } else if (run.aggregate_name == "median") {
                samples.aggregateMedian = ToMilliseconds(run.GetAdjustedRealTime(), run.time_unit);
            }
        }
    }

    // Median wall time in ms; -1 when the benchmark did not run.
    double Median(const std::string& name) const
    {
        const auto it = m_samples.find(name);
        if (it == m_samples.end())
            return -1;
        if (it->second.wall.empty())
            return it->second.aggregateMedian;
        std::vector<double> sorted = it->second.wall;
        std::sort(sorted.begin(), sorted.end());
        return Quantile(sorted, 0.5);
    }

    void PrintSummary(const std::vector<Figure>& figures) const
    {
        std::printf("\nSummary: wall time per iteration in ms over the repetitions (spread: quartiles and "
                    "extremes; IQR as %% of the median; cpu: this process's, not a child's)\n");
        for (const std::string& name : m_order) {
            const Samples& samples = m_samples.at(name);
            if (samples.wall.empty()) {
                std::printf("  %-44s median %9.2f\n", name.c_str(), samples.aggregateMedian);
                continue;
            }
            std::vector<double> wall = samples.wall;
            std::vector<double> cpu = samples.cpu;
            std::sort(wall.begin(), wall.end());
            std::sort(cpu.begin(), cpu.end());
            const double median = Quantile(wall, 0.5);
            const double q1 = Quantile(wall, 0.25);
            const double q3 = Quantile(wall, 0.75);
            std::printf("  %-44s median %9.2f  q1-q3 %9.2f-%-9.2f min-max %9.2f-%-9.2f IQR %5.1f%%  cpu %9.2f  n=%zu\n",
                        name.c_str(), median, q1, q3, wall.front(), wall.back(),
                        median > 0 ? 100.0 * (q3 - q1) / median : 0.0, Quantile(cpu, 0.5), wall.size());
        }
        if (figures.empty())
            return;
        std::printf("\nFigures (medians of the same run):\n");
        for (const Figure& figure : figures) {
            const double measured = Median(figure.measured);
            const double floor = Median(figure.floor);
            if (measured < 0 || floor <= 0) {
                std::printf("  %-52s not run (%s, %s)\n", figure.what.c_str(), figure.measured.c_str(),
                            figure.floor.c_str());
                continue;
            }
            const bool overhead = figure.kind == Figure::Kind::Overhead;
            const double value = overhead ? (measured - floor) / floor : measured / floor;
            std::printf("  %-52s %9.2f ms %s %9.2f ms = %5.2fx%s (aim <= %.2fx) %s\n", figure.what.c_str(), measured,
                        overhead ? "over" : "vs  ", floor, value, overhead ? " added" : "", figure.aim,
                        value <= figure.aim ? "met" : "NOT MET");
        }
    }

private:
    std::map<std::string, Samples> m_samples;
    std::vector<std::string> m_order;
};

bool Given(int argc, char** argv, const char* flag)
{
    for (int i = 1; i < argc; ++i)
        if (std::strncmp(argv[i], flag, std::strlen(flag)) == 0)
            return true;
    return false;
}

} // namespace

void PrintInstructionFigures(const std::vector<InstructionFigure>& figures)
{
    if (figures.empty())
        return;
    std::printf("\nInstructions (callgrind, one process each, its start included):\n");
    for (const InstructionFigure& figure : figures) {
        const long long measured = CountInstructions(figure.measured);
        const long long floor = CountInstructions(figure.floor);
        if (measured < 0 || floor <= 0) {
            std::printf("  %-52s not counted (valgrind missing, or a run failed)\n", figure.what.c_str());
            continue;
        }
        const bool overhead = figure.kind == Figure::Kind::Overhead;
        const double ratio = static_cast<double>(measured) / static_cast<double>(floor);
        const double value = overhead ? ratio - 1.0 : ratio;
        if (figure.aim <= 0)
            std::printf("  %-52s %9.1f M %s %9.1f M = %5.2fx%s (no aim of its own)\n", figure.what.c_str(),
                        measured / 1e6, overhead ? "over" : "vs  ", floor / 1e6, value, overhead ? " added" : "");
        else
            std::printf("  %-52s %9.1f M %s %9.1f M = %5.2fx%s (aim <= %.2fx) %s\n", figure.what.c_str(),
                        measured / 1e6, overhead ? "over" : "vs  ", floor / 1e6, value, overhead ? " added" : "",
                        figure.aim, value <= figure.aim ? "met" : "NOT MET");
        std::fflush(stdout);
    }
}

std::size_t RunWithSummary(int& argc, char** argv, const std::vector<Figure>& figures, int repetitions,
                           const std::vector<InstructionFigure>& instructions)
{
    const bool countInstructions = !Given(argc, argv, "--no-instructions");
    for (int i = 1; i < argc; ++i)
        if (std::strcmp(argv[i], "--no-instructions") == 0) {
            for (int j = i; j + 1 < argc; ++j)
                argv[j] = argv[j + 1];
            --argc;
            break;
        }
    static std::string repetitionFlag;
    static char interleaving[] = "--benchmark_enable_random_interleaving=true";
    std::vector<char*> args(argv, argv + argc);
    if (!Given(argc, argv, "--benchmark_repetitions")) {
        repetitionFlag = "--benchmark_repetitions=" + std::to_string(repetitions);
        args.push_back(repetitionFlag.data());
    }
    if (!Given(argc, argv, "--benchmark_enable_random_interleaving"))
        args.push_back(interleaving);
    int count = static_cast<int>(args.size());
    args.push_back(nullptr);
    benchmark::Initialize(&count, args.data());
    if (benchmark::ReportUnrecognizedArguments(count, args.data()))
        return 0;
    // Colours only on a terminal.
    SummaryReporter reporter(::isatty(STDOUT_FILENO) ? benchmark::ConsoleReporter::OO_Defaults
                                                     : benchmark::ConsoleReporter::OO_Tabular);
    const std::size_t run = benchmark::RunSpecifiedBenchmarks(&reporter);
    reporter.PrintSummary(figures);
    std::fflush(stdout);
    benchmark::Shutdown();
    if (run > 0 && countInstructions)
        PrintInstructionFigures(instructions);
    return run;
}

} // namespace benchproc
