// Peak memory and time of opening a project, beside bare pugixml parsing the same file
// in the same run, on four shapes of file: a realistic project (layer nodes with bill
// items, cost rows in groups under heading rows), a dense one (millions of empty <Row/>
// in one cost table, the worst case per byte), one whose rows carry long attribute
// values (remarks of 2,000 characters) and one whose data entries hold long texts. For each file: pugixml's load_file alone, the
// model's Open (and close), the model's Open and Save, and qxhost inspect in both forms.
// Each figure comes from a fresh process: VmHWM for the in-process runs, the rusage
// peak of a forked qxhost for inspect; less the peak of an idle process of the same kind.
// The figure: the model's peak against pugixml's on every shape (aim at most 1.5 x).
// Usage: vemo_memory_bench [realistic-scale (1 = 8.8 MiB)] [dense-rows]

#include "BenchProcess.h"
#include "vemo/model/BillApi.h"
#include "vemo/model/Enums.h"

#include "tessel/HostPath.h"

#include <pugixml.hpp>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>
#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

using namespace VemoProjectLib;

namespace {

std::string g_folder;

std::string Child(const std::string& name) { return g_folder + "/" + name; }

bool GenerateRealistic(const std::string& file, int scale)
{
    IBillProject* project = BILLAPI_NewBillProject();
    project->GetCommonPart()->GetProjectInfo()->SetInfo(L"工程名称", L"性能测试 500kV 变电站工程", L"");
    IItemLayerManager* layer = project->GetTableContainer()->GetItemLayer(kLayerInstall);
    const int layerNodes = 20000 * scale;
    int nodes = 0;
    for (int d = 0; nodes < layerNodes; ++d) {
        IItemLayerNode* division = layer->InsertItem(d);
        division->SetCode(std::to_wstring(d));
        division->SetName(L"安装分部工程" + std::to_wstring(d));
        ++nodes;
        for (int s = 0; s < 99 && nodes < layerNodes; ++s, ++nodes) {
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
    const std::vector<unsigned> kinds = {kCostMeasureBuilding, kCostMeasureInstall, kCostFeeInstall, kCostProject,
                                         kCostOther};
    const int costRows = 50000 * scale;
    int rows = 0;
    for (int group = 0; rows < costRows; ++group) {
        ICostTableRecord* root = project->GetTableContainer()->GetCostTable(kinds[group % kinds.size()])->GetRootRecord();
        ICostTableRecord* heading = root->InsertChild(root->GetChildCount());
        heading->SetCode(L"G" + std::to_wstring(group));
        heading->SetName(L"费用分组");
        ++rows;
        for (int r = 0; r < 49 && rows < costRows; ++r, ++rows) {
            ICostTableRecord* row = heading->InsertChild(r);
            row->SetSerialNumber(std::to_wstring(r + 1));
            row->SetCode(L"CS" + std::to_wstring(rows));
            row->SetName(L"安全文明施工费");
            row->SetFormula(L"RGF+JXF");
            row->SetSecondValue(L"18");
            row->SetAmount(12345.67 + r);
        }
    }
    const bool ok = project->SaveAs(tessel::path::FromPosix(file));
    project->Release();
    return ok;
}

bool WriteBytes(const std::string& file, const std::string& text)
{
    FILE* out = std::fopen(file.c_str(), "wb");
    if (!out)
        return false;
    const bool ok = std::fwrite(text.data(), 1, text.size(), out) == text.size();
    return std::fclose(out) == 0 && ok;
}

bool GenerateDense(const std::string& file, long rows)
{
    std::string text = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<BillProject FormatVersion=\"1\"><Tables>"
                       "<CostTable Kind=\"1\" Name=\"措施建筑\">";
    text.reserve(text.size() + static_cast<std::size_t>(rows) * 6 + 64);
    for (long i = 0; i < rows; ++i)
        text += "<Row/>";
    text += "</CostTable></Tables></BillProject>\n";
    return WriteBytes(file, text);
}

// A text of n characters, CJK and ASCII mixed as remarks are.
std::string LongText(std::size_t n, std::size_t seed)
{
    static const char* const pieces[] = {"变压器", "安装", " 220kV ", "说明：", "基础", "混凝土 C30", "；", "钢筋"};
    std::string text;
    for (std::size_t i = 0; text.size() < n; ++i)
        text += pieces[(i + seed) % 8];
    return text;
}

// Rows whose remark attribute (a value the model keeps as it is) is long.
bool GenerateLongValues(const std::string& file, int rows)
{
    std::string text = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<BillProject FormatVersion=\"1\"><Tables>"
                       "<CostTable Kind=\"1\" Name=\"措施建筑\">\n";
    for (int i = 0; i < rows; ++i)
        text += "<Row Code=\"CS" + std::to_string(i) + "\" Remark=\"" + LongText(2000, static_cast<std::size_t>(i)) +
                "\"/>\n";
    text += "</CostTable></Tables></BillProject>\n";
    return WriteBytes(file, text);
}

// Data entries whose content is one long text each.
bool GenerateLongTexts(const std::string& file, int entries)
{
    std::string text = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<BillProject FormatVersion=\"1\"><DataEntries>\n";
    for (int i = 0; i < entries; ++i)
        text += "<Entry Name=\"XMLDATA_" + std::to_string(i) + "\">" + LongText(20000, static_cast<std::size_t>(i)) +
                "</Entry>\n";
    text += "</DataEntries></BillProject>\n";
    return WriteBytes(file, text);
}

// qxhost with the arguments, standard output to /dev/null; the rusage peak in KiB of
// the forked process (fresh: it starts from this small child's pages, not the bench's).
long HostPeakKiB(const std::vector<std::string>& args)
{
    const pid_t pid = ::fork();
    if (pid == 0) {
        const int null = ::open("/dev/null", O_WRONLY);
        ::dup2(null, STDOUT_FILENO);
        std::vector<char*> argv;
        argv.push_back(const_cast<char*>(QXHOST_PATH));
        for (const std::string& arg : args)
            argv.push_back(const_cast<char*>(arg.c_str()));
        argv.push_back(nullptr);
        ::execv(QXHOST_PATH, argv.data());
        ::_exit(127);
    }
    int status = 0;
    rusage usage {};
    if (::wait4(pid, &status, 0, &usage) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
        return -1;
    return usage.ru_maxrss;
}

int RunChild(const std::string& mode, const std::string& file)
{
    long peak = -1;
    bool ok = true;
    const std::string user = Child("user");
    if (mode == "idle") {
    } else if (mode == "pugi") {
        pugi::xml_document document;
        ok = static_cast<bool>(document.load_file(file.c_str()));
    } else if (mode == "open" || mode == "save") {
        IBillProject* project = BILLAPI_NewBillProject();
        ok = project->Open(tessel::path::FromPosix(file), L"", 1);
        if (ok && mode == "save")
            ok = project->SaveAs(tessel::path::FromPosix(Child("saved.xmd")));
        project->Release();
        ::unlink(Child("saved.xmd").c_str());
    } else if (mode == "host-idle") {
        peak = HostPeakKiB({"--user", user, "--help"});
    } else if (mode == "inspect") {
        peak = HostPeakKiB({"--user", user, "inspect", file});
    } else if (mode == "inspect-json") {
        peak = HostPeakKiB({"--user", user, "inspect", file, "--json"});
    } else {
        return 2;
    }
    if (peak < 0 && mode.rfind("host", 0) != 0 && mode.rfind("inspect", 0) != 0)
        peak = benchproc::OwnPeakKiB();
    FILE* out = std::fopen(Child("peak.txt").c_str(), "w");
    if (!out)
        return 1;
    std::fprintf(out, "%ld\n", peak);
    std::fclose(out);
    return ok && peak >= 0 ? 0 : 1;
}

struct Figure {
    long peakKiB = -1;
    double seconds = 0;
};

// One run of mode in a fresh process; the median time of runs.
Figure Measure(const char* mode, const std::string& file, int runs)
{
    std::vector<double> times;
    Figure figure;
    for (int i = 0; i < runs; ++i) {
        char* args[] = {const_cast<char*>("vemo_memory_bench"), const_cast<char*>("--child"), const_cast<char*>(mode),
                        const_cast<char*>(g_folder.c_str()), const_cast<char*>(file.c_str()), nullptr};
        const auto start = std::chrono::steady_clock::now();
        pid_t pid = 0;
        if (::posix_spawn(&pid, "/proc/self/exe", nullptr, nullptr, args, environ) != 0)
            return figure;
        int status = 0;
        ::waitpid(pid, &status, 0);
        times.push_back(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
        if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
            return figure;
        FILE* in = std::fopen(Child("peak.txt").c_str(), "r");
        if (in) {
            long peak = -1;
            if (std::fscanf(in, "%ld", &peak) == 1)
                figure.peakKiB = std::max(figure.peakKiB, peak);
            std::fclose(in);
        }
        ::unlink(Child("peak.txt").c_str());
    }
    std::sort(times.begin(), times.end());
    figure.seconds = times[times.size() / 2];
    return figure;
}

long FileKiB(const std::string& file)
{
    struct stat st {};
    ::stat(file.c_str(), &st);
    return static_cast<long>(st.st_size / 1024);
}

// The highest ratio of a model row against pugixml over the files.
double g_worst = 0;

void ReportFile(const char* title, const std::string& file)
{
    const Figure idle = Measure("idle", file, 1);
    const Figure hostIdle = Measure("host-idle", file, 1);
    const Figure pugi = Measure("pugi", file, 3);
    const double fileMiB = static_cast<double>(FileKiB(file)) / 1024.0;
    const double pugiMiB = static_cast<double>(pugi.peakKiB - idle.peakKiB) / 1024.0;
    std::printf("\n%s: %.1f MiB\n", title, fileMiB);
    std::printf("  %-26s %10s %8s %10s %12s\n", "", "peak MiB", "x file", "x pugixml", "time s");
    const struct {
        const char* name;
        const char* mode;
        bool host;
    } rows[] = {{"pugixml load_file", "pugi", false},    {"model Open (+ close)", "open", false},
                {"model Open + SaveAs", "save", false},  {"qxhost inspect", "inspect", true},
                {"qxhost inspect --json", "inspect-json", true}};
    for (const auto& row : rows) {
        const Figure figure = row.host || std::strcmp(row.mode, "pugi") != 0 ? Measure(row.mode, file, 3) : pugi;
        const long base = row.host ? hostIdle.peakKiB : idle.peakKiB;
        if (figure.peakKiB < 0) {
            std::printf("  %-26s failed\n", row.name);
            continue;
        }
        const double mib = static_cast<double>(figure.peakKiB - base) / 1024.0;
        if (std::strcmp(row.mode, "open") == 0 || std::strcmp(row.mode, "save") == 0)
            g_worst = std::max(g_worst, mib / pugiMiB);
        std::printf("  %-26s %10.1f %8.2f %10.2f %12.3f\n", row.name, mib, mib / fileMiB, mib / pugiMiB, figure.seconds);
    }
}

} // namespace

int main(int argc, char** argv)
{
    if (argc == 5 && std::strcmp(argv[1], "--child") == 0) {
        g_folder = argv[3];
        return RunChild(argv[2], argv[4]);
    }
    const int scale = argc > 1 ? std::max(1, std::atoi(argv[1])) : 1;
    const long denseRows = argc > 2 ? std::max(1L, std::atol(argv[2])) : 3'300'000L;
    char pattern[] = "/tmp/vemo-memory-bench-XXXXXX";
    if (!::mkdtemp(pattern))
        return 1;
    g_folder = pattern;
    const std::string realistic = Child("realistic.xmd");
    const std::string dense = Child("dense.xmd");
    const std::string longValues = Child("long-values.xmd");
    const std::string longTexts = Child("long-texts.xmd");
    if (!GenerateRealistic(realistic, scale) || !GenerateDense(dense, denseRows) ||
        !GenerateLongValues(longValues, 10000 * scale) || !GenerateLongTexts(longTexts, 1000 * scale)) {
        std::fprintf(stderr, "cannot write the benchmark projects\n");
        return 1;
    }
    std::printf("peak memory above an idle process of the same kind; times are medians of 3 runs, process start included");
    ReportFile("realistic project", realistic);
    ReportFile("dense project (empty rows)", dense);
    ReportFile("long attribute values (2,000 characters a row)", longValues);
    ReportFile("long texts (20,000 characters an entry)", longTexts);
    std::printf("\nFigure: model Open and Open + SaveAs at most %.2f x pugixml's peak on every shape (aim <= 1.50 x) %s\n",
                g_worst, g_worst <= 1.5 ? "met" : "NOT MET");
    for (const std::string& file : {realistic, dense, longValues, longTexts})
        ::unlink(file.c_str());
    std::system(("rm -rf '" + g_folder + "'").c_str());
    return 0;
}
