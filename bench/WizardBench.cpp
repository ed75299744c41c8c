// The new-project wizard of the shipped product, as qxhost runs it: the plug-ins loaded
// from the build's plug-in folder and started with the host services, the wizard of a
// registry entry in the real container (corvid::WizardDialog), drawn offscreen.
//
// Pages: for each page variant the time from pressing Next to the page shown, its
// lists filled and the event loop done with the show: the three first pages (121, 222,
// 333; from making the wizard, as the host's new-project dialog does on its Next), the
// key information pages 220 (substation; also after the import stage's check of a bill
// of quantities), 334 (line) and 219 (altitude), and the finish page 221. Warm (Google Benchmark, the same process again and again) and cold (each
// page once in a fresh process, as a user meets it; medians of several processes).
//
// Whole runs (`--whole-runs`, instead of the pages): `qxhost new` of an entry (headless)
// beside `qxhost create` of the very request that wizard hands to the creation service,
// and `create --progress` of it, each a Google Benchmark whose iterations are whole
// processes with a fresh user folder, in repetitions in random interleaving. The request
// is recorded by a child of this bench that runs the wizard to Finish with a recording
// service in the creation's place (the two projects are checked to be the same, `qxhost
// inspect --json`). Figures: new against create of each entry.
//
//   taskset -c 4,5 build/bin/wizard_bench --whole-runs [google benchmark options]
//
// The import stages take a bill of quantities the bench first makes with qxhost new
// (stage 工程量清单).
// `wizard_bench --cold ID STAGE USER IMPORT` and `--record ID STAGE USER IMPORT FILE` are
// the children.

#include "BenchProcess.h"
#include "BenchSummary.h"

#include "corvid/BundleContext.h"
#include "corvid/GuiEnvironment.h"
#include "corvid/HostPaths.h"
#include "corvid/NewWizards.h"
#include "corvid/PluginRegistry.h"
#include "corvid/WizardDialog.h"
#include "corvid/WizardDriver.h"
#include "qxservices/FileDialogService.h"
#include "qxservices/HostServices.h"
#include "services/ICreateBillProjectService.h"
#include "sof/framework/IBundleContext.h"
#include "tessel/HostPath.h"
#include "tessel/Utf8.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QComboBox>
#include <QPlainTextEdit>
#include <QTextEdit>
#include <QRadioButton>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include <unistd.h>

namespace {

using Clock = std::chrono::steady_clock;

std::string g_folder;

double Milliseconds(Clock::time_point from, Clock::time_point to)
{
    return std::chrono::duration<double, std::milli>(to - from).count();
}

// The host's start for a command that needs the module: host services, every plug-in of
// the build's plug-in folder loaded and its activator started.
class Session {
public:
    bool Start()
    {
        std::wstring error;
        if (!qxservices::RegisterHostServices(corvid::BundleContext::Host(), error))
            return Report(L"host services: " + error);
        std::vector<std::string> manifests;
        if (DIR* dir = ::opendir(QX_BENCH_PLUGIN_DIR)) {
            while (dirent* entry = ::readdir(dir))
                if (entry->d_name[0] != '.' &&
                    std::filesystem::is_regular_file(std::string(QX_BENCH_PLUGIN_DIR) + "/" + entry->d_name + "/plugin.xml"))
                    manifests.push_back(std::string(QX_BENCH_PLUGIN_DIR) + "/" + entry->d_name + "/plugin.xml");
            ::closedir(dir);
        }
        std::sort(manifests.begin(), manifests.end());
        if (manifests.empty())
            return Report(L"no plug-in in " + tessel::text::FromUtf8(QX_BENCH_PLUGIN_DIR));
        for (const std::string& manifest : manifests)
            if (!corvid::PluginRegistry::Load(manifest, std::string(), error))
                return Report(error);
        for (const corvid::LoadedPlugin& plugin : corvid::PluginRegistry::Plugins()) {
            sof::framework::IObject* object = plugin.createObject(plugin.activator.c_str());
            auto* activator = dynamic_cast<sof::framework::IBundleActivator*>(object);
            if (!activator) {
                delete object;
                return Report(L"no activator in " + plugin.id);
            }
            activator->start(&corvid::BundleContext::Host());
            m_started.push_back({object, activator});
        }
        return true;
    }

    ~Session()
    {
        for (auto it = m_started.rbegin(); it != m_started.rend(); ++it) {
            it->activator->stop(&corvid::BundleContext::Host());
            delete it->object;
        }
        corvid::BundleContext::Host().clear();
    }

private:
    static bool Report(const std::wstring& error)
    {
        std::fprintf(stderr, "wizard_bench: %s\n", tessel::text::ToUtf8(error).c_str());
        return false;
    }

    struct Started {
        sof::framework::IObject* object;
        sof::framework::IBundleActivator* activator;
    };
    std::vector<Started> m_started;
};

// Counts the paint events of the wizard window's page area and what it holds: the
// page is drawn when its show has gone through the event loop.
class PaintCounter : public QObject {
public:
    int paints = 0;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Paint)
            for (QObject* at = watched; at; at = at->parent())
                if (at->objectName() == QStringLiteral("wizard.pages")) {
                    ++paints;
                    break;
                }
        return false;
    }
};
PaintCounter* g_paints = nullptr;

std::unique_ptr<QApplication> MakeApplication()
{
    ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
    if (!std::getenv("XDG_RUNTIME_DIR")) {
        const std::string runtime = g_folder + "/runtime";
        std::filesystem::create_directories(runtime);
        std::filesystem::permissions(runtime, std::filesystem::perms::owner_all);
        ::setenv("XDG_RUNTIME_DIR", runtime.c_str(), 1);
    }
    static int argc = 1;
    static char name[] = "wizard_bench";
    static char* argv[] = {name, nullptr};
    auto application = std::make_unique<QApplication>(argc, argv);
    corvid::PinGuiLook();
    corvid::SetAnswerer(corvid::Answerer::Script);
    static PaintCounter counter;
    application->installEventFilter(&counter);
    g_paints = &counter;
    return application;
}

// Lets the event loop finish what the last step posted: the show, layout and painting.
void Settle()
{
    QCoreApplication::sendPostedEvents();
    QApplication::processEvents(QEventLoop::AllEvents);
}

// What the shown page offers: the items of its visible lists, its visible radios and the
// lines of its summary.
int ShownChoices(QWidget* page)
{
    if (!page)
        return 0;
    int choices = 0;
    for (QComboBox* combo : page->findChildren<QComboBox*>())
        if (combo->isVisibleTo(page))
            choices += combo->count();
    for (QRadioButton* radio : page->findChildren<QRadioButton*>())
        if (radio->isVisibleTo(page))
            ++choices;
    // The finish page's summary: one line per field.
    for (QTextEdit* box : page->findChildren<QTextEdit*>())
        if (box->isVisibleTo(page) && !box->toPlainText().isEmpty())
            choices += static_cast<int>(box->toPlainText().count(QLatin1Char('\n'))) + 1;
    for (QPlainTextEdit* box : page->findChildren<QPlainTextEdit*>())
        if (box->isVisibleTo(page) && !box->toPlainText().isEmpty())
            choices += static_cast<int>(box->toPlainText().count(QLatin1Char('\n'))) + 1;
    return choices;
}

std::string g_import; // the bill of quantities the import stages take

// One wizard of a registry entry in its container, for a project in the bench's folder.
class Wizard {
public:
    bool Open(const std::wstring& id)
    {
        std::wstring error;
        m_wizard = corvid::CreateNewWizard(id, error);
        if (!m_wizard || !m_wizard->getDialogSettings())
            return false;
        corvid::PutNewProjectValues(*m_wizard->getDialogSettings(),
                                    {L"某新建工程", tessel::path::FromPosix(g_folder + "/projects"), false});
        m_dialog = std::make_unique<corvid::WizardDialog>(m_wizard);
        if (!m_dialog->create())
            return false;
        m_dialog->show();
        Settle();
        return Page() != nullptr;
    }

    // Presses Next and lets the show go through the event loop; true when another page
    // is shown.
    bool Next()
    {
        rcp::Interface::IWizardPage* before = m_dialog->currentPage();
        if (!m_dialog->pressNext())
            return false;
        Settle();
        return m_dialog->currentPage() != before && Page() != nullptr;
    }

    bool Finish() { return m_dialog->pressFinish() && m_dialog->isFinished(); }

    // The shown page's control.
    QWidget* Page() const { return m_dialog ? m_dialog->currentPageWidget() : nullptr; }

    // Drives the shown page as qxhost new does; after a successful Open.
    corvid::WizardDriver Driver() const { return corvid::WizardDriver(*m_dialog, *m_wizard->getDialogSettings()); }
    // Every list of the page chosen as a user who takes the first item everywhere: also
    // those a driver leaves for the user to name (the altitude of a high-altitude line).
    void ChooseFirstEverywhere() const
    {
        corvid::WizardDriver driver = Driver();
        driver.chooseFirstWhereEmpty();
        for (const corvid::LabelledList& entry : driver.lists())
            if (corvid::WizardDriver::isExplicitChoice(entry.list) && entry.list->isEnabled() &&
                entry.list->count() > 0 && entry.list->currentIndex() < 0)
                corvid::WizardDriver::pick(entry.list, 0);
        driver.chooseFirstWhereEmpty();
    }

    void Close()
    {
        m_dialog.reset();
        m_wizard.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        Settle();
    }

    ~Wizard() { Close(); }

private:
    tessel::share_ptr<rcp::Interface::IWizard> m_wizard;
    std::unique_ptr<corvid::WizardDialog> m_dialog;
};

// The stage's radio on the type page, as qxhost new chooses it; for an import stage the
// file then chosen through the page's browse button.
bool ChooseStage(const Wizard& wizard, const std::wstring& stage)
{
    corvid::WizardDriver driver = wizard.Driver();
    if (!driver.chooseStage(stage))
        return false;
    if (!corvid::IsImportStage(stage))
        return true;
    const auto files = qxservices::CQxFileDialogService::Registered(corvid::BundleContext::Host());
    if (!files || !driver.canBrowse())
        return false;
    files->AnswerDuring(tessel::path::FromPosix(g_import), [&driver] { driver.pressBrowse(); });
    return true;
}

// The page variants: the entry whose wizard shows it, the stage, and how many Nexts
// lead to it (0: the first page).
struct Variant {
    const char* name;
    const wchar_t* wizard;
    const wchar_t* stage;
    int nexts;
};
const Variant Variants[] = {
    {"first/121", L"qd.newwizard.tb", L"招标控制价", 0},
    {"first/222", L"qd.newwizard.tb.zb", L"招标控制价", 0},
    {"first/333", L"qd.newwizard.tb.tb", L"投标报价", 0},
    {"key/220", L"qd.newwizard.tb", L"招标控制价", 1},
    {"key/220-import", L"qd.newwizard.tb", L"工程量清单导招标", 1},
    {"key/334", L"qd.newwizard.xl", L"招标控制价", 1},
    {"key/219", L"qd.newwizard.xl.gy", L"招标控制价", 1},
    {"key/224", L"qd.newwizard.fd", L"招标控制价", 1},
    {"finish/221", L"qd.newwizard.tb", L"招标控制价", 2},
};

// Opens the variant's wizard and measures the last step: opening it, or the last Next.
bool MeasureOnce(const Variant& variant, Wizard& wizard, double& milliseconds, int& choices, int& paints)
{
    g_paints->paints = 0;
    const Clock::time_point opening = Clock::now();
    if (!wizard.Open(variant.wizard))
        return false;
    milliseconds = Milliseconds(opening, Clock::now());
    for (int next = 0; next < variant.nexts; ++next) {
        if (next == 0 && !ChooseStage(wizard, variant.stage))
            return false;
        wizard.ChooseFirstEverywhere();
        g_paints->paints = 0;
        const Clock::time_point pressed = Clock::now();
        if (!wizard.Next())
            return false;
        milliseconds = Milliseconds(pressed, Clock::now());
    }
    paints = g_paints->paints;
    choices = ShownChoices(wizard.Page());
    return choices > 0;
}

void BM_Page(benchmark::State& state, const Variant& variant)
{
    int choices = 0;
    int paints = 0;
    for (auto _ : state) {
        Wizard wizard;
        double milliseconds = 0;
        if (!MeasureOnce(variant, wizard, milliseconds, choices, paints)) {
            state.SkipWithError("the page was not shown with its lists filled");
            return;
        }
        state.SetIterationTime(milliseconds / 1000.0);
    }
    state.counters["choices"] = choices;
    state.counters["paints"] = paints;
}

// A creation service that keeps the request and creates nothing.
class RecordingCreation : public Bill_Rcp::Service_Rcp::ICreateBillProjectService {
public:
    std::wstring request;
    std::wstring CreateProject(const std::wstring& info) override { return CreateProjectWithProgress(info); }
    std::wstring CreateProjectWithProgress(const std::wstring& info) override
    {
        request = info;
        return std::wstring();
    }
};

int RunChild(char** argv)
{
    const std::string mode = argv[1];
    g_folder = argv[4];
    g_import = argv[5];
    corvid::HostPaths::Configure(std::string(), g_folder);
    Session session;
    if (!session.Start())
        return 1;
    auto application = MakeApplication();
    const std::wstring id = tessel::text::FromUtf8(argv[2]);
    const std::wstring stage = tessel::text::FromUtf8(argv[3]);
    if (mode == "--cold") {
        // Each page of the entry once, as a user meets it in a fresh host.
        Wizard wizard;
        const Clock::time_point opening = Clock::now();
        if (!wizard.Open(id))
            return 1;
        std::printf("cold: %.2f", Milliseconds(opening, Clock::now()));
        if (!ChooseStage(wizard, stage))
            return 1;
        for (int next = 0; next < 2; ++next) {
            wizard.ChooseFirstEverywhere();
            const Clock::time_point pressed = Clock::now();
            if (!wizard.Next() || ShownChoices(wizard.Page()) == 0)
                return 1;
            std::printf(" %.2f", Milliseconds(pressed, Clock::now()));
        }
        std::printf("\n");
        return 0;
    }
    // --record: to Finish with the request kept, then written as qxhost create reads it.
    auto recording = std::make_shared<RecordingCreation>();
    corvid::BundleContext::Host().registerService(L"QD_新建清单工程服务", recording, sof::framework::Properties());
    Wizard wizard;
    if (!wizard.Open(id) || !ChooseStage(wizard, stage))
        return 1;
    for (int next = 0; next < 2; ++next) {
        wizard.ChooseFirstEverywhere();
        if (!wizard.Next())
            return 1;
    }
    wizard.Finish();
    if (recording->request.empty())
        return 1;
    std::ofstream out(argv[6], std::ios::binary);
    out << tessel::text::ToUtf8(recording->request);
    return out.good() ? 0 : 1;
}

double Median(std::vector<double> values)
{
    if (values.empty())
        return 0;
    std::sort(values.begin(), values.end());
    const std::size_t n = values.size();
    return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

// Each page once in a fresh process, medians over the processes.
void ReportCold(int processes)
{
    std::printf("Cold pages (each once in a fresh process, median of %d processes; floor 50 ms):\n", processes);
    struct Entry {
        const char* id;
        const char* stage;
        const char* pages;
    };
    const Entry entries[] = {{"qd.newwizard.tb", "招标控制价", "121 220 221"},
                             {"qd.newwizard.tb.zb", "招标控制价", "222 220 221"},
                             {"qd.newwizard.tb.tb", "投标报价", "333 220 221"},
                             {"qd.newwizard.tb", "工程量清单导招标", "121 220 221"},
                             {"qd.newwizard.xl", "招标控制价", "121 334 221"},
                             {"qd.newwizard.xl.gy", "招标控制价", "121 219 221"},
                             {"qd.newwizard.fd", "招标控制价", "121 224 221"}};
    for (const Entry& entry : entries) {
        std::vector<double> steps[3];
        for (int run = 0; run < processes; ++run) {
            const std::string user = g_folder + "/cold" + std::to_string(run);
            std::string output;
            if (!benchproc::RunCapture({"/proc/self/exe", "--cold", entry.id, entry.stage, user, g_import}, output)) {
                std::printf("  %s: the run failed\n", entry.id);
                return;
            }
            double a = 0, b = 0, c = 0;
            const std::size_t at = output.find("cold: ");
            if (at != std::string::npos && std::sscanf(output.c_str() + at, "cold: %lf %lf %lf", &a, &b, &c) == 3) {
                steps[0].push_back(a);
                steps[1].push_back(b);
                steps[2].push_back(c);
            }
            std::filesystem::remove_all(user);
        }
        std::printf("  %-20s %-16s pages %s: %7.2f %7.2f %7.2f ms\n", entry.id, entry.stage, entry.pages, Median(steps[0]),
                    Median(steps[1]), Median(steps[2]));
    }
    std::fflush(stdout);
}

// Whole runs: qxhost new of an entry beside qxhost create of the request that entry's
// wizard hands to the creation service, and create --progress of the same.
struct WholeRun {
    const char* id;
    const char* stage;
    const char* name; // in the benchmarks' names
    std::string request;
    std::string target; // the file both make
};
std::vector<WholeRun> g_wholeRuns = {{"qd.newwizard.tb", "招标控制价", "tb-zbkzj", {}, {}},
                                     {"qd.newwizard.xl", "招标控制价", "xl-zbkzj", {}, {}},
                                     {"qd.newwizard.xl.gy", "招标控制价", "xlgy-zbkzj", {}, {}},
                                     {"qd.newwizard.fd", "招标控制价", "fd-zbkzj", {}, {}},
                                     {"qd.newwizard.tb.tb", "投标报价", "tb-tbbj", {}, {}},
                                     {"qd.newwizard.tb", "工程量清单导招标", "tb-import", {}, {}}};

enum class Whole { New, Create, CreateProgress };

// One run of qxhost in a fresh process with a fresh user folder; its wall time in ms
// (negative when it failed). The project is removed afterwards.
double RunWhole(WholeRun& entry, Whole which, std::string* inspected = nullptr)
{
    const std::string qxhost = QXHOST_PATH;
    const std::string user = g_folder + "/user-run";
    std::vector<std::string> args{qxhost, "--user", user};
    if (which == Whole::New) {
        args.insert(args.end(), {"new", "--wizard", entry.id, "--name", "某新建工程", "--dir", g_folder + "/projects",
                                 "--stage", entry.stage, "--force"});
        if (std::strstr(entry.stage, "导"))
            args.insert(args.end(), {"--import", g_import});
        // The altitude of a high-altitude line is named, as the recording's first band.
        if (std::strstr(entry.id, ".gy"))
            args.insert(args.end(), {"--set", "海拔高度=≤2000m"});
    } else {
        args.insert(args.end(), {"create", entry.request, "--target", entry.target});
        if (which == Whole::CreateProgress)
            args.push_back("--progress");
    }
    std::string said;
    const Clock::time_point start = Clock::now();
    const bool done = benchproc::RunCapture(args, said);
    const double ms = Milliseconds(start, Clock::now());
    if (which == Whole::New && done) {
        // The last line names the file the wizard created.
        std::string last = said.substr(0, said.find_last_not_of('\n') + 1);
        entry.target = last.substr(last.find_last_of('\n') + 1);
    }
    const bool made = done && !entry.target.empty() && std::filesystem::exists(entry.target);
    if (!made)
        std::fprintf(stderr, "wizard_bench: %s: %s failed\n%s", entry.id, which == Whole::New ? "new" : "create",
                     said.c_str());
    if (made && inspected)
        benchproc::RunCapture({qxhost, "--user", user, "inspect", entry.target, "--json"}, *inspected);
    std::filesystem::remove_all(user);
    if (!entry.target.empty())
        std::filesystem::remove(entry.target);
    return made ? ms : -1;
}

// Records each entry's request and checks once that new and create make the same
// project (the same file at the same path, as inspect --json shows it).
bool PrepareWholeRuns()
{
    std::filesystem::create_directories(g_folder + "/projects");
    for (WholeRun& entry : g_wholeRuns) {
        entry.request = g_folder + "/request-" + entry.name + ".xml";
        std::string output;
        if (!benchproc::RunCapture(
                {"/proc/self/exe", "--record", entry.id, entry.stage, g_folder + "/record", g_import, entry.request},
                output)) {
            std::fprintf(stderr, "wizard_bench: %s: the wizard's request could not be recorded\n%s", entry.id,
                         output.c_str());
            return false;
        }
        std::filesystem::remove_all(g_folder + "/record");
        std::string byWizard, byRequest;
        if (RunWhole(entry, Whole::New, &byWizard) < 0 || RunWhole(entry, Whole::Create, &byRequest) < 0 ||
            RunWhole(entry, Whole::CreateProgress) < 0)
            return false;
        if (byWizard.empty() || byWizard != byRequest) {
            std::fprintf(stderr, "wizard_bench: %s: qxhost new and qxhost create made different projects\n", entry.id);
            return false;
        }
    }
    return true;
}

void BM_WholeRun(benchmark::State& state, WholeRun* entry, Whole which)
{
    for (auto _ : state) {
        const double ms = RunWhole(*entry, which);
        if (ms < 0) {
            state.SkipWithError("the run failed");
            return;
        }
        state.SetIterationTime(ms / 1000.0);
    }
}

std::vector<benchproc::Figure> RegisterWholeRuns()
{
    std::vector<benchproc::Figure> figures;
    const std::pair<Whole, const char*> kinds[] = {
        {Whole::New, "new"}, {Whole::Create, "create"}, {Whole::CreateProgress, "create-progress"}};
    for (WholeRun& entry : g_wholeRuns) {
        for (const auto& [which, word] : kinds)
            benchmark::RegisterBenchmark((std::string("BM_WholeRun/") + word + "/" + entry.name).c_str(),
                                         [entry = &entry, which = which](benchmark::State& state) {
                                             BM_WholeRun(state, entry, which);
                                         })
                ->UseManualTime()
                ->Iterations(3)
                ->Unit(benchmark::kMillisecond);
        const std::string name = entry.name;
        figures.push_back({"qxhost new vs create, " + name + " (" + entry.id + ", " + entry.stage + ")",
                           "BM_WholeRun/new/" + name, "BM_WholeRun/create/" + name, 1.5});
        figures.push_back({"qxhost create --progress vs create, " + name, "BM_WholeRun/create-progress/" + name,
                           "BM_WholeRun/create/" + name, 1.5});
    }
    return figures;
}

} // namespace

int main(int argc, char** argv)
{
    if ((argc == 6 && std::strcmp(argv[1], "--cold") == 0) || (argc == 7 && std::strcmp(argv[1], "--record") == 0))
        return RunChild(argv);

    bool wholeRuns = false;
    std::vector<char*> rest{argv[0]};
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--whole-runs") == 0)
            wholeRuns = true;
        else
            rest.push_back(argv[i]);
    }
    char pattern[] = "/tmp/qx-wizard-bench-XXXXXX";
    if (!::mkdtemp(pattern))
        return 1;
    g_folder = pattern;
    std::filesystem::create_directories(g_folder + "/projects");
    std::filesystem::create_directories(g_folder + "/bill");
    std::string said;
    if (!benchproc::RunCapture({QXHOST_PATH, "--user", g_folder + "/bill-user", "new", "--wizard", "qd.newwizard.tb",
                                "--name", "某220kV变电站新建工程-工程量清单", "--dir", g_folder + "/bill", "--stage",
                                "工程量清单"},
                               said)) {
        std::fprintf(stderr, "wizard_bench: the bill of quantities to import was not made\n%s", said.c_str());
        std::filesystem::remove_all(g_folder);
        return 1;
    }
    g_import = g_folder + "/bill/某220kV变电站新建工程-工程量清单.xmd";
    std::filesystem::remove_all(g_folder + "/bill-user");

    int status = 0;
    int count = static_cast<int>(rest.size());
    if (wholeRuns) {
        if (!PrepareWholeRuns())
            status = 1;
        else {
            // The sample's new and create counted by callgrind, each with a fresh user folder.
            const WholeRun& sample = g_wholeRuns.front();
            const std::vector<benchproc::InstructionFigure> instructions = {
                {std::string("qxhost new vs create, ") + sample.name + " (whole processes)",
                 {QXHOST_PATH, "--user", g_folder + "/user-new", "new", "--wizard", sample.id, "--name", "某新建工程",
                  "--dir", g_folder + "/projects", "--stage", sample.stage, "--force"},
                 {QXHOST_PATH, "--user", g_folder + "/user-create", "create", sample.request, "--target",
                  g_folder + "/projects/created.xmd"},
                 1.5}};
            if (benchproc::RunWithSummary(count, rest.data(), RegisterWholeRuns(), 10, instructions) == 0)
                status = 1;
        }
        std::filesystem::remove_all(g_folder);
        return status;
    }

    ReportCold(5);
    {
        corvid::HostPaths::Configure(std::string(), g_folder + "/user");
        Session session;
        if (!session.Start()) {
            status = 1;
        } else {
            auto application = MakeApplication();
            for (const Variant& variant : Variants)
                benchmark::RegisterBenchmark((std::string("BM_Page/") + variant.name).c_str(),
                                             [&variant](benchmark::State& state) { BM_Page(state, variant); })
                    ->UseManualTime()
                    ->Unit(benchmark::kMillisecond);
            benchmark::Initialize(&count, rest.data());
            benchmark::RunSpecifiedBenchmarks();
            benchmark::Shutdown();
        }
    }
    std::filesystem::remove_all(g_folder);
    return status;
}
