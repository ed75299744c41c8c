// Template data of a new project: a measure cost table and the fee tables loaded from
// their template files by the module's builders, with and without fitting their rows to
// the project through the real template configuration service (2,000 rules in the
// plug-in's rule folder). The rows are split 60/40 between the cost table and four fee
// tables. Reported: load alone and load with matching at 25,000 and 50,000 rows in all,
// and the peak memory of a fresh process doing one 50,000-row build of each kind.
// `template_match_bench --prepare DIR` writes the files into DIR and
// `template_match_bench --child load|match ROWS DIR` does one build on them (for peak
// memory and for counting instructions with callgrind).

#include "plugin/QxBillNewZBTBProjectRCPPlugin.h"
#include "templates/CCostRecordBuildTemplateDataObject.h"
#include "templates/CReckonTableBuildTemplateDataObject.h"

#include "corvid/BundleContext.h"
#include "qxservices/TemplateConfigService.h"
#include "tessel/HostPath.h"
#include "tessel/Utf8.h"
#include "vemo/model/BillApi.h"
#include "vemo/model/Enums.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace {

constexpr int kCodes = 250;
constexpr int kRulesPerCode = 8; // 2,000 rules
constexpr int kRowsPerGroup = 50;

std::string g_folder;

std::string Home() { return g_folder + "/home"; }

std::wstring Code(int index) { return L"CS" + std::to_wstring(1000 + index); }

// Rows cycle through the codes; every tenth row has a code without rules.
std::wstring RowCode(int row) { return row % 10 == 9 ? L"ZLJE" + std::to_wstring(row % 7) : Code(row % kCodes); }

void WriteText(const std::string& path, const std::wstring& text)
{
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    const std::string utf8 = tessel::text::ToUtf8(text);
    FILE* out = std::fopen(path.c_str(), "wb");
    if (!out || std::fwrite(utf8.data(), 1, utf8.size(), out) != utf8.size() || std::fclose(out) != 0)
        std::abort();
}

const wchar_t* const kOwners[] = {L"建筑", L"安装", L"线路", L"拆除"};
const wchar_t* const kVoltages[] = {L"110kV|66kV|35kV", L"220kV", L"330kV|500kV", L"750kV|1000kV"};
const wchar_t* const kRegions[] = {L"Ⅰ类地区", L"Ⅱ类地区", L"Ⅲ类地区"};

// Per code: cost rules by owner and voltage band, owner and region, fee rules by fee
// type, and a catch-all.
void WriteRules()
{
    std::wstring text = L"<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<TemplateConfig>\n";
    for (int c = 0; c < kCodes; ++c) {
        text += L"\t<Item Code=\"" + Code(c) + L"\">\n";
        for (int r = 0; r < kRulesPerCode; ++r) {
            std::wstring condition;
            if (r < 4)
                condition = std::wstring(L"记录类型=费用记录;费用类型=措施") + kOwners[r] + L";专业归属=" + kOwners[r] +
                            L";电压等级=" + kVoltages[(c + r) % 4];
            else if (r < 6)
                condition = std::wstring(L"记录类型=取费记录;专业归属=") + kOwners[r % 4] + L";地区类型=" + kRegions[(c + r) % 3];
            else if (r == 6)
                condition = L"阶段类型=招标控制价|投标报价;计税方式=增值税";
            text += L"\t\t<Rule Condition=\"" + condition + L"\" Formula=\"" + (r == 6 ? L"" : L"RGF+JXF") +
                    L"\" Suffix=\"费率\" Second=\"" + std::to_wstring(10 + r) + L"." + std::to_wstring(c % 100) +
                    L"\" Third=\"不可竞争\"/>\n";
        }
        text += L"\t</Item>\n";
    }
    text += L"</TemplateConfig>\n";
    WriteText(Home() + "/" + qxservices::CTemplateConfigService::RuleFolder() + "/规则.xmd", text);
}

// Rows first..first+count-1 in groups of 50 under a heading row of type -1.
std::wstring Rows(int first, int count, const wchar_t* indent)
{
    std::wstring text;
    for (int group = 0; group * kRowsPerGroup < count; ++group) {
        text += std::wstring(indent) + L"<Row Code=\"FB" + std::to_wstring(group) + L"\" Name=\"分部" +
                std::to_wstring(group + 1) + L"\" Type=\"-1\">\n";
        for (int i = group * kRowsPerGroup; i < count && i < (group + 1) * kRowsPerGroup; ++i)
            text += std::wstring(indent) + L"\t<Row Code=\"" + RowCode(first + i) + L"\" Serial=\"" +
                    std::to_wstring(i + 1) + L"\" Name=\"安全文明施工费\" Number=\"" + std::to_wstring(i % 7 + 1) +
                    L".5\" Formula=\"RGF\" Second=\"2.5\"/>\n";
        text += std::wstring(indent) + L"</Row>\n";
    }
    return text;
}

std::string CostTemplate(int rows) { return g_folder + "/措施安装" + std::to_string(rows) + ".xml"; }
std::string FeeTemplate(int rows) { return g_folder + "/取费表" + std::to_string(rows) + ".xml"; }

void WriteTemplates(int rows)
{
    const int costRows = rows * 3 / 5;
    WriteText(CostTemplate(rows), L"<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<CostTable Kind=\"2\" Name=\"措施安装\">\n" +
                                      Rows(0, costRows, L"\t") + L"</CostTable>\n");
    const int feeRows = rows - costRows;
    std::wstring fee = L"<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<ReckonTables>\n";
    for (int t = 0; t < 4; ++t)
        fee += L"\t<ReckonTable ProfessionNumber=\"" + std::to_wstring(t + 1) + L"\" FeeType=\"" + kOwners[t] +
               L"工程\" Name=\"" + kOwners[t] + L"工程取费表\">\n" + Rows(costRows + t * feeRows / 4, feeRows / 4, L"\t\t") +
               L"\t</ReckonTable>\n";
    fee += L"</ReckonTables>\n";
    WriteText(FeeTemplate(rows), fee);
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

// VmHWM of this process in KiB.
long OwnPeakKiB()
{
    FILE* status = std::fopen("/proc/self/status", "r");
    if (!status)
        return -1;
    char line[256];
    long peak = -1;
    while (std::fgets(line, sizeof line, status))
        if (std::strncmp(line, "VmHWM:", 6) == 0)
            peak = std::strtol(line + 6, nullptr, 10);
    std::fclose(status);
    return peak;
}

// Peak resident memory (KiB) of a fresh process doing one build of that mode.
long PeakKiB(const char* mode, int rows)
{
    const std::string count = std::to_string(rows);
    char* args[] = {const_cast<char*>("template_match_bench"), const_cast<char*>("--child"), const_cast<char*>(mode),
                    const_cast<char*>(count.c_str()), const_cast<char*>(g_folder.c_str()), nullptr};
    pid_t pid = 0;
    if (::posix_spawn(&pid, "/proc/self/exe", nullptr, nullptr, args, environ) != 0)
        return -1;
    int status = 0;
    if (::waitpid(pid, &status, 0) != pid || !WIFEXITED(status))
        return -1;
    return WEXITSTATUS(status) == 0 ? 0 : -1;
}

int RunChild(const char* mode, int rows)
{
    Host host;
    const long before = OwnPeakKiB();
    const bool done = std::strcmp(mode, "idle") == 0 || Build(host, rows, std::strcmp(mode, "match") == 0);
    std::printf("%s %d rows: peak %ld KiB (%ld KiB before the build)\n", mode, rows, OwnPeakKiB(), before);
    return done ? 0 : 1;
}

} // namespace

BENCHMARK(BM_Load)->Arg(25000)->Arg(50000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LoadAndMatch)->Arg(25000)->Arg(50000)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv)
{
    if (argc == 5 && std::strcmp(argv[1], "--child") == 0) {
        g_folder = argv[4];
        return RunChild(argv[2], std::atoi(argv[3]));
    }
    if (argc == 3 && std::strcmp(argv[1], "--prepare") == 0) {
        g_folder = argv[2];
        WriteRules();
        WriteTemplates(25000);
        WriteTemplates(50000);
        return 0;
    }
    char pattern[] = "/tmp/qx-template-match-XXXXXX";
    if (!::mkdtemp(pattern))
        return 1;
    g_folder = pattern;
    WriteRules();
    WriteTemplates(25000);
    WriteTemplates(50000);

    std::fflush(stdout);
    for (const char* mode : {"idle", "load", "match"})
        if (PeakKiB(mode, 50000) != 0)
            std::fprintf(stderr, "the %s run failed\n", mode);
    std::fflush(stdout);

    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    std::filesystem::remove_all(g_folder);
    return 0;
}
