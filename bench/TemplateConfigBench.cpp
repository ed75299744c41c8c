// The template configuration service alone: rows of a cost or fee table matched by
// three lookups each (formula, second value, third value) against 2,000 rules in one
// rule file, as the module's row walk asks them, with the condition map of a cost
// table (22 keys). Reported: the time for 25,000 and 50,000 rows, the first lookup of
// a fresh service (the parse), and the peak memory of a fresh process doing one
// 50,000-row run, less that of an idle one. `template_config_bench --child match:ROWS DIR`
// does one run on DIR/规则.xmd (for counting instructions with callgrind).

#include "BenchProcess.h"
#include "qxservices/TemplateConfigService.h"

#include "tessel/HostPath.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace {

using Bill_Rcp::Service_Rcp::ConditionMap;

constexpr int kCodes = 250;
constexpr int kRulesPerCode = 8; // 2,000 rules

std::string g_folder;

std::string Child(const char* name)
{
    return g_folder + "/" + name;
}

std::wstring Code(int index)
{
    return L"CS" + std::to_wstring(1000 + index);
}

const wchar_t* const kOwners[] = {L"建筑", L"安装", L"线路", L"拆除"};
const wchar_t* const kVoltages[] = {L"110kV|66kV|35kV", L"220kV", L"330kV|500kV", L"750kV|1000kV"};
const wchar_t* const kRegions[] = {L"Ⅰ类地区", L"Ⅱ类地区", L"Ⅲ类地区"};

// Per code: four owners by voltage band, then owners alone, then regions, a catch-all.
void Generate()
{
    std::wstring text = L"<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<TemplateConfig>\n";
    for (int c = 0; c < kCodes; ++c) {
        text += L"\t<Item Code=\"" + Code(c) + L"\" Name=\"措施项目\">\n";
        for (int r = 0; r < kRulesPerCode; ++r) {
            std::wstring condition;
            if (r < 4)
                condition = std::wstring(L"费用类型=措施") + kOwners[r % 4] + L";专业归属=" + kOwners[r % 4] +
                            L";电压等级=" + kVoltages[(c + r) % 4];
            else if (r < 6)
                condition = std::wstring(L"专业归属=") + kOwners[r % 4] + L";地区类型=" + kRegions[(c + r) % 3];
            else if (r == 6)
                condition = L"阶段类型=招标控制价|投标报价;计税方式=增值税";
            text += L"\t\t<Rule Condition=\"" + condition + L"\" Formula=\"RGF\" Second=\"" +
                    std::to_wstring(10 + r) + L"." + std::to_wstring(c % 100) + L"\" Third=\"不可竞争\"/>\n";
        }
        text += L"\t</Item>\n";
    }
    text += L"</TemplateConfig>\n";
    const std::string utf8 = [&] {
        std::string out;
        for (wchar_t ch : text) {
            const auto u = static_cast<unsigned>(ch);
            if (u < 0x80) {
                out += static_cast<char>(u);
            } else if (u < 0x800) {
                out += static_cast<char>(0xC0 | (u >> 6));
                out += static_cast<char>(0x80 | (u & 0x3F));
            } else {
                out += static_cast<char>(0xE0 | (u >> 12));
                out += static_cast<char>(0x80 | ((u >> 6) & 0x3F));
                out += static_cast<char>(0x80 | (u & 0x3F));
            }
        }
        return out;
    }();
    FILE* out = std::fopen(Child("规则.xmd").c_str(), "wb");
    if (!out || std::fwrite(utf8.data(), 1, utf8.size(), out) != utf8.size() || std::fclose(out) != 0)
        std::abort();
}

// The condition map a cost-table builder hands over for a 220 kV substation.
ConditionMap CostConditions()
{
    return {{L"配置文件路径", tessel::path::FromPosix(Child("规则.xmd"))},
            {L"专业类型", L"变电"},
            {L"阶段类型", L"招标控制价"},
            {L"工程性质", L"新建"},
            {L"项目类型", L"变电站工程"},
            {L"地区类型", L"Ⅱ类地区"},
            {L"电压等级", L"220kV"},
            {L"甲供材料是否计取税金", L"招标方"},
            {L"甲供材料计入综合单价", L"是"},
            {L"清单规范", L"2014版"},
            {L"组价方式", L"综合单价"},
            {L"计税方式", L"增值税"},
            {L"配置选项", L""},
            {L"报表类型", L""},
            {L"特殊地区", L"常规地区"},
            {L"工程类型", L"招标控制价"},
            {L"工程改造性质", L""},
            {L"插件名称", L"变电"},
            {L"乙供安装设备计取税金", L"是"},
            {L"记录类型", L"费用记录"},
            {L"专业归属", L"安装"},
            {L"费用类型", L"措施安装"}};
}

std::unique_ptr<qxservices::CTemplateConfigService> NewService()
{
    qxservices::CTemplateConfigService::Options options;
    return std::make_unique<qxservices::CTemplateConfigService>(std::move(options));
}

// Rows cycle through the codes; every tenth row has a code without rules.
std::vector<std::wstring> RowCodes(int rows)
{
    std::vector<std::wstring> codes;
    codes.reserve(static_cast<std::size_t>(rows));
    for (int i = 0; i < rows; ++i)
        codes.push_back(i % 10 == 9 ? L"ZLJE" + std::to_wstring(i % 7) : Code(i % kCodes));
    return codes;
}

// The three lookups of every row; the number of answers found.
long MatchRows(qxservices::CTemplateConfigService& service, const std::vector<std::wstring>& codes,
               ConditionMap& conditions)
{
    long found = 0;
    std::wstring value, suffix;
    for (const std::wstring& code : codes) {
        found += service.FindFormula(code, L"", conditions, value, suffix);
        found += service.FindSecondValue(code, L"", conditions, value);
        found += service.FindThirdValue(code, L"", conditions, value);
    }
    return found;
}

void BM_MatchRows(benchmark::State& state)
{
    const std::vector<std::wstring> codes = RowCodes(static_cast<int>(state.range(0)));
    auto service = NewService();
    ConditionMap conditions = CostConditions();
    MatchRows(*service, codes, conditions); // parsed outside the timing
    long found = 0;
    for (auto _ : state)
        benchmark::DoNotOptimize(found = MatchRows(*service, codes, conditions));
    state.counters["rows"] = static_cast<double>(codes.size());
    state.counters["lookups"] = static_cast<double>(codes.size() * 3);
    state.counters["found"] = static_cast<double>(found);
    state.counters["ns_per_lookup"] = benchmark::Counter(static_cast<double>(codes.size() * 3),
                                                         benchmark::Counter::kIsIterationInvariantRate |
                                                             benchmark::Counter::kInvert);
}

// A fresh service's first lookup: the rule file is read, parsed and indexed.
void BM_FirstLookupParses(benchmark::State& state)
{
    ConditionMap conditions = CostConditions();
    std::wstring value, suffix;
    for (auto _ : state) {
        auto service = NewService();
        benchmark::DoNotOptimize(service->FindFormula(Code(7), L"", conditions, value, suffix));
    }
}

// Peak resident memory (KiB) of a fresh process doing one run of mode.
long PeakKiB(const char* mode)
{
    char* args[] = {const_cast<char*>("template_config_bench"), const_cast<char*>("--child"), const_cast<char*>(mode),
                    const_cast<char*>(g_folder.c_str()), nullptr};
    pid_t pid = 0;
    if (::posix_spawn(&pid, "/proc/self/exe", nullptr, nullptr, args, environ) != 0)
        return -1;
    int status = 0;
    ::waitpid(pid, &status, 0);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
        return -1;
    long peak = -1;
    if (FILE* in = std::fopen(Child("peak.txt").c_str(), "r")) {
        if (std::fscanf(in, "%ld", &peak) != 1)
            peak = -1;
        std::fclose(in);
    }
    ::unlink(Child("peak.txt").c_str());
    return peak;
}

void BM_PeakMemory(benchmark::State& state)
{
    long base = 0, peak = 0;
    for (auto _ : state) {
        base = PeakKiB("none");
        peak = PeakKiB("match");
    }
    state.counters["peak_MiB"] = static_cast<double>(peak) / 1024.0;
    state.counters["peak_over_idle_MiB"] = static_cast<double>(peak - base) / 1024.0;
}

BENCHMARK(BM_MatchRows)->Arg(25000)->Arg(50000)->Unit(benchmark::kMillisecond)->MinTime(1.0);
BENCHMARK(BM_FirstLookupParses)->Unit(benchmark::kMillisecond)->MinTime(1.0);
BENCHMARK(BM_PeakMemory)->Unit(benchmark::kMillisecond)->Iterations(1);

} // namespace

int main(int argc, char** argv)
{
    if (argc == 4 && std::strcmp(argv[1], "--child") == 0) {
        g_folder = argv[3];
        bool ok = true;
        // "match" or "match:ROWS" (default 50,000): one run, also for callgrind.
        if (std::strncmp(argv[2], "match", 5) == 0) {
            const int rows = argv[2][5] == ':' ? std::atoi(argv[2] + 6) : 50000;
            auto service = NewService();
            ConditionMap conditions = CostConditions();
            const std::vector<std::wstring> codes = RowCodes(rows);
            ok = MatchRows(*service, codes, conditions) > 0;
        }
        FILE* out = std::fopen(Child("peak.txt").c_str(), "w");
        if (!out)
            return 1;
        std::fprintf(out, "%ld\n", benchproc::OwnPeakKiB());
        std::fclose(out);
        return ok ? 0 : 1;
    }
    char pattern[] = "/tmp/template-config-bench-XXXXXX";
    if (!::mkdtemp(pattern))
        return 1;
    g_folder = pattern;
    Generate();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    ::unlink(Child("规则.xmd").c_str());
    ::rmdir(g_folder.c_str());
    return 0;
}
