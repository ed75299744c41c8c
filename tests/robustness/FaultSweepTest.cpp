// The fault sweep of whole creations (docs/robustness.md): a creation from the product's
// template, an import of the shipped bill of quantities, and a creation from a user
// template, each run once clean to count its file operations (the fault points) and
// then once for each fault: the k-th open, read, write, fsync, rename, remove or mkdir
// of the file layer fails with ENOSPC, EIO or EACCES, once or from then on. Each run is a
// child process of its own, so a crash is seen as a crash and its held working files are
// let go when it ends, as when qxhost ends. After every run:
//   - the child ended normally, with success or a failure;
//   - a failure showed the user a message;
//   - the target is what it was before (a replaced project whole) or the new project,
//     byte for byte the clean run's; a success is always the new one;
//   - the imported bill, the template project and the user template are unchanged;
//   - no working file is left in the temporary and share data folders, nor a temporary
//     file beside the target, unless a remove failed; then the next start's clean-up
//     removes them all.
// The release tree sweeps every fault point with every error and both modes; the
// sanitizer tree, three times slower, a fixed sample of each path's points.
// QX_FAULT_SWEEP=full or =sample chooses either in any tree.

#include "TestEnv.h"

#include "corvid/BundleContext.h"
#include "corvid/HostPaths.h"
#include "plugin/QxBillNewZBTBProjectRCPPlugin.h"
#include "qxservices/HostServices.h"
#include "services/ICreateBillProjectService.h"
#include "tessel/FaultInjection.h"
#include "tessel/HostPath.h"
#include "tessel/ScratchFolders.h"
#include "tessel/Utf8.h"
#include "usertemplates/CCreateUserProjectWizard.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <map>
#include <regex>
#include <sstream>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;
using tessel::fault::Operation;

constexpr std::array<Operation, tessel::fault::kOperations> kOperations = {
    Operation::Open, Operation::Read, Operation::Write, Operation::Fsync,
    Operation::Rename, Operation::Remove, Operation::Mkdir};
const char* const kOperationNames[] = {"open", "read", "write", "fsync", "rename", "remove", "mkdir"};
constexpr std::array<int, 3> kErrors = {ENOSPC, EIO, EACCES};
const std::string UserTemplateName = "某220kV变电站新建工程.xmd";

std::string Product() { return qxtest::SourceDir() + "/product"; }

std::string HostText(const std::string& posix) { return tessel::text::ToUtf8(tessel::path::FromPosix(posix)); }

std::string ReadOrMissing(const std::string& path)
{
    return qxtest::Exists(path) ? qxtest::ReadFile(path) : std::string("<missing>");
}

// The program's working files in a folder: "<GUID>.trpt" and ".<name>.<16 hex>.tmp".
std::vector<std::string> WorkingFiles(const std::string& folder)
{
    static const std::regex form(R"([0-9A-F]{8}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{12}\.trpt|\..+\.[0-9a-f]{16}\.tmp)");
    std::vector<std::string> found;
    for (const std::string& name : qxtest::FolderNames(folder))
        if (std::regex_match(name, form))
            found.push_back(name);
    return found;
}

// Where two files first differ, a line of each.
std::string FirstDifference(const std::string& a, const std::string& b)
{
    std::size_t at = 0;
    while (at < a.size() && at < b.size() && a[at] == b[at])
        ++at;
    const auto line = [at](const std::string& text) {
        const std::size_t from = text.rfind('\n', at == 0 ? 0 : at - 1);
        const std::size_t begin = from == std::string::npos ? 0 : from + 1;
        return text.substr(begin, std::min<std::size_t>(160, text.find('\n', at) - begin));
    };
    return "at byte " + std::to_string(at) + ":\n  " + line(a) + "\n  " + line(b);
}

struct Fault {
    Operation operation;
    int nth;
    int error;
    bool persistent;
};

std::string Describe(const Fault& fault)
{
    return std::string(kOperationNames[static_cast<int>(fault.operation)]) + " #" + std::to_string(fault.nth) + " " +
           ::strerrorname_np(fault.error) + (fault.persistent ? " from then on" : " once");
}

// One path: what it creates, from what, and what it must never change.
struct SweepPath {
    std::string name;
    bool oldTarget;                 // an older project lies at the target before each run
    std::function<bool()> run;      // in the child: true when the creation succeeded
    std::vector<std::string> kept;  // files that must stay byte for byte as they were
};

class FaultSweep : public ::testing::Test {
protected:
    qxtest::TempDir root;
    std::string user = root.file("user");
    std::string projects = root.file("projects");
    std::string target = projects + "/某220kV变电站新建工程.xmd";
    std::string bill = root.file("清单/某220kV变电站新建工程（工程量清单）.xmd");
    std::string userTemplate = user + "/Template/用户模板/工程模板/" + UserTemplateName;
    std::string oldProject = root.file("old.xmd");
    corvid::BundleContext context;
    CQxBillNewZBTBProjectRCPPlugin plugin;
    std::string previousUser = corvid::HostPaths::User();

    void SetUp() override
    {
        fs::create_directories(projects);
        fs::create_directories(fs::path(bill).parent_path());
        fs::copy_file(qxtest::SourceDir() + "/examples/某220kV变电站新建工程（工程量清单）.xmd", bill);
        fs::create_directories(fs::path(userTemplate).parent_path());
        fs::copy_file(Product() + "/Template/用户模板/工程模板/" + UserTemplateName, userTemplate);
        fs::copy_file(bill, oldProject); // any older project will do
        corvid::HostPaths::Configure(Product(), user);
        std::wstring error;
        ASSERT_TRUE(qxservices::RegisterHostServices(context, error)) << tessel::text::ToUtf8(error);
        plugin.start(&context);
    }
    void TearDown() override
    {
        plugin.stop(&context);
        corvid::HostPaths::Configure(std::string(), previousUser);
    }

    std::string Request(const std::string& stage) const
    {
        std::string text = qxtest::ReadFile(qxtest::SourceDir() + "/examples/requests/某220kV变电站新建工程-" + stage + ".xml");
        text = std::regex_replace(text, std::regex("名称=\"工程量清单文件\" 值=\"[^\"]*\""),
                                  "名称=\"工程量清单文件\" 值=\"" + HostText(bill) + "\"");
        return std::regex_replace(text, std::regex("名称=\"工程文件路径\" 值=\"[^\"]*\""),
                                  "名称=\"工程文件路径\" 值=\"" + HostText(target) + "\"");
    }

    bool Create(const std::string& request)
    {
        auto service = tessel::dynamic_share_cast<Bill_Rcp::Service_Rcp::ICreateBillProjectService>(
            context.getService(L"QD_新建清单工程服务"));
        return service && !service->CreateProject(tessel::text::FromUtf8(request)).empty();
    }

    std::vector<SweepPath> Paths()
    {
        const std::string templateProject = Product() + "/Template/工程模板/标准工程/变电工程/标准[变电][招标控制价]工程.xmd";
        const std::string tender = Request("招标控制价");
        const std::string import = Request("工程量清单导招标");
        return {
            {"creation from template", true, [this, tender] { return Create(tender); }, {templateProject}},
            {"import", false, [this, import] { return Create(import); }, {bill, templateProject}},
            {"user-template creation", true,
             [this] {
                 const std::map<std::wstring, std::wstring> properties = {
                     {L"TemplatePath", tessel::path::FromPosix(Product() + "/Template/用户模板/工程模板/")},
                     {L"templatename", tessel::text::FromUtf8(UserTemplateName)},
                     {L"extension", L"xmd"}};
                 CCreateUserProjectWizard wizard(&properties);
                 wizard.getDialogSettings()->put(L"ProName", L"某220kV变电站新建工程");
                 wizard.getDialogSettings()->put(L"RealProPath", tessel::path::FromPosix(projects + "/"));
                 return wizard.finishWizard();
             },
             {userTemplate}},
        };
    }

    struct Outcome {
        bool exited = false;
        int status = 0;      // exit code, or the signal
        std::string err;     // standard error: the message boxes
        std::array<int, tessel::fault::kOperations> calls{};
    };

    // Runs the path in a child with the fault (none for the counting run).
    Outcome RunChild(const SweepPath& path, const Fault* fault)
    {
        const std::string errFile = root.file("child.err");
        const std::string callsFile = root.file("child.calls");
        std::fflush(nullptr);
        const pid_t child = ::fork();
        if (child == 0) {
            const int err = ::open(errFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
            ::dup2(err, STDERR_FILENO);
            tessel::fault::ClearFaults();
            if (fault && fault->persistent)
                tessel::fault::FailFrom(fault->operation, fault->nth, fault->error);
            else if (fault)
                tessel::fault::FailNth(fault->operation, fault->nth, fault->error);
            else
                tessel::fault::StartCounting();
            const bool created = path.run();
            if (!fault) {
                std::string calls;
                for (Operation operation : kOperations)
                    calls += std::to_string(tessel::fault::Calls(operation)) + " ";
                std::string opened;
                for (const std::string& file : tessel::fault::OpenedPaths())
                    opened += file + "\n";
                tessel::fault::ClearFaults();
                qxtest::WriteFile(callsFile, calls);
                qxtest::WriteFile(root.file("child.opened"), opened);
            }
            std::fflush(nullptr);
            ::_exit(created ? 0 : 1);
        }
        Outcome outcome;
        int status = 0;
        EXPECT_EQ(::waitpid(child, &status, 0), child);
        outcome.exited = WIFEXITED(status);
        outcome.status = outcome.exited ? WEXITSTATUS(status) : WTERMSIG(status);
        outcome.err = ReadOrMissing(errFile);
        if (!fault && qxtest::Exists(callsFile)) {
            std::istringstream in(qxtest::ReadFile(callsFile));
            for (int& calls : outcome.calls)
                in >> calls;
        }
        return outcome;
    }

    void Reset(const SweepPath& path)
    {
        fs::remove_all(projects);
        fs::create_directories(projects);
        if (path.oldTarget)
            fs::copy_file(oldProject, target);
        for (const std::string& folder : {corvid::HostPaths::TempFolder(), corvid::HostPaths::ShareDataFolder()})
            for (const std::string& name : WorkingFiles(folder))
                fs::remove(folder + "/" + name);
    }

    // Every check of one run; a failure names the fault.
    void Check(const SweepPath& path, const Fault& fault, const Outcome& outcome, const std::string& created,
               const std::map<std::string, std::string>& keptBytes)
    {
        SCOPED_TRACE(path.name + ", " + Describe(fault));
        ASSERT_TRUE(outcome.exited) << "crashed with signal " << outcome.status << "\n" << outcome.err;
        ASSERT_TRUE(outcome.status == 0 || outcome.status == 1) << outcome.err;
        const std::string now = ReadOrMissing(target);
        const std::string before = path.oldTarget ? qxtest::ReadFile(oldProject) : std::string("<missing>");
        if (outcome.status == 0) {
            EXPECT_TRUE(now == created) << "a success is the whole new project:\n" << FirstDifference(now, created);
        } else {
            EXPECT_TRUE(now == before || now == created) << "the target is neither the old file nor the new one, whole";
            // "title: text", the text perhaps starting with a line break ("\n警告：…").
            static const std::regex message("(^|\n)(新建工程|用户工程模板|加载失败): [\\s\\S]*\\S");
            EXPECT_TRUE(std::regex_search(outcome.err, message)) << "a failure the user was not told of:\n" << outcome.err;
        }
        for (const auto& [file, bytes] : keptBytes)
            EXPECT_TRUE(ReadOrMissing(file) == bytes) << file << " changed";

        const bool removeFailed = fault.operation == Operation::Remove;
        std::vector<std::string> folders = {corvid::HostPaths::TempFolder(), corvid::HostPaths::ShareDataFolder(),
                                            projects};
        for (const std::string& folder : folders) {
            const auto left = WorkingFiles(folder);
            if (!removeFailed) {
                EXPECT_TRUE(left.empty()) << "left in " << folder << ": " << left.front();
            }
            tessel::file::RemoveLeftovers(folder);
            EXPECT_TRUE(WorkingFiles(folder).empty()) << "the next start does not remove what is left in " << folder;
        }
    }

    // The faults of one path: every point in a full sweep, else a sample: the first and
    // the last point of each operation and about every stride-th between, errors and
    // modes taking turns.
    static std::vector<Fault> Faults(const std::array<int, tessel::fault::kOperations>& calls, bool full, int budget)
    {
        std::vector<Fault> faults;
        int total = 0;
        for (int count : calls)
            total += count;
        const int stride = std::max(1, total / std::max(1, budget));
        int turn = 0;
        for (std::size_t op = 0; op < kOperations.size(); ++op) {
            for (int nth = 1; nth <= calls[op]; ++nth) {
                if (full) {
                    for (int error : kErrors)
                        for (bool persistent : {false, true})
                            faults.push_back({kOperations[op], nth, error, persistent});
                } else if (nth == 1 || nth == calls[op] || nth % stride == 0) {
                    faults.push_back({kOperations[op], nth, kErrors[turn % 3], turn % 2 == 1});
                    ++turn;
                }
            }
        }
        return faults;
    }
};

TEST_F(FaultSweep, EveryFileOperationOfEveryCreationFailsSafely)
{
    const char* mode = std::getenv("QX_FAULT_SWEEP");
#ifdef QX_SWEEP_SAMPLE
    const bool full = mode && std::string(mode) == "full";
#else
    const bool full = !mode || std::string(mode) != "sample";
#endif
    for (const SweepPath& path : Paths()) {
        SCOPED_TRACE(path.name);
        std::map<std::string, std::string> keptBytes;
        for (const std::string& file : path.kept)
            keptBytes[file] = qxtest::ReadFile(file);

        Reset(path);
        const Outcome clean = RunChild(path, nullptr);
        ASSERT_TRUE(clean.exited && clean.status == 0) << "the clean run fails:\n" << clean.err;
        ASSERT_TRUE(qxtest::Exists(target));
        const std::string created = qxtest::ReadFile(target);
        int points = 0;
        std::string counts;
        for (std::size_t op = 0; op < kOperations.size(); ++op) {
            points += clean.calls[op];
            counts += std::string(op ? ", " : "") + kOperationNames[op] + " " + std::to_string(clean.calls[op]);
        }
        ASSERT_GT(points, 0);

        const std::vector<Fault> faults = Faults(clean.calls, full, 24);
        int failed = 0;
        for (const Fault& fault : faults) {
            Reset(path);
            const Outcome outcome = RunChild(path, &fault);
            failed += outcome.status != 0;
            Check(path, fault, outcome, created, keptBytes);
            if (HasFatalFailure())
                return;
        }
        std::printf("fault sweep: %s: %d fault points (%s); %zu runs (%s), %d of them failed safely\n", path.name.c_str(),
                    points, counts.c_str(), faults.size(), full ? "every point, error and mode" : "a sample", failed);
    }
}

// Every installation file a creation reads, damaged: cut in the middle, empty, not XML.
// A damaged file is never quieter than a missing one: the creation either fails with a
// message that names the file, or warns naming it, or makes the very project the whole
// file gives (the file did not matter to it). Never a project silently without what the
// file holds.
TEST_F(FaultSweep, EveryDamagedInstallationFileIsNamed)
{
    const std::string home = root.file("home");
    fs::copy(Product(), home, fs::copy_options::recursive);
    corvid::HostPaths::Configure(home, user);
    struct Damage {
        const char* name;
        std::function<std::string(const std::string&)> make;
    };
    const Damage damages[] = {
        {"cut", [](const std::string& bytes) { return bytes.substr(0, bytes.size() / 2); }},
        {"empty", [](const std::string&) { return std::string(); }},
        {"not xml", [](const std::string&) { return std::string("这不是 XML 文件\n"); }},
    };
    for (const SweepPath& path : Paths()) {
        if (path.name == "user-template creation")
            continue; // reads no installation file
        SCOPED_TRACE(path.name);
        Reset(path);
        const Outcome clean = RunChild(path, nullptr);
        ASSERT_TRUE(clean.exited && clean.status == 0) << "the clean run fails:\n" << clean.err;
        const std::string created = qxtest::ReadFile(target);
        std::vector<std::string> read;
        std::istringstream opened(qxtest::ReadFile(root.file("child.opened")));
        for (std::string line; std::getline(opened, line);)
            read.push_back(line);
        int files = 0, refused = 0, warned = 0, unaffected = 0;
        for (const std::string& file : read) {
            struct stat st {};
            if (file.rfind(home + "/", 0) != 0 || ::stat(file.c_str(), &st) != 0 || !S_ISREG(st.st_mode))
                continue;
            ++files;
            const std::string bytes = qxtest::ReadFile(file);
            const std::string name = fs::path(file).filename().string();
            for (const Damage& damage : damages) {
                SCOPED_TRACE(file + ", " + damage.name);
                Reset(path);
                qxtest::WriteFile(file, damage.make(bytes));
                const Outcome outcome = RunChild(path, nullptr);
                qxtest::WriteFile(file, bytes);
                ASSERT_TRUE(outcome.exited) << "crashed with signal " << outcome.status << "\n" << outcome.err;
                const bool named = outcome.err.find(name) != std::string::npos;
                if (outcome.status != 0) {
                    EXPECT_TRUE(named) << "refused without naming the file:\n" << outcome.err;
                    ++refused;
                } else if (named) {
                    ++warned;
                } else {
                    EXPECT_TRUE(ReadOrMissing(target) == created)
                        << "a project without what the file holds, and no word of it:\n"
                        << FirstDifference(ReadOrMissing(target), created);
                    ++unaffected;
                }
            }
        }
        EXPECT_GT(files, 10);
        std::printf("damaged-file sweep: %s: %d installation files read, %d runs: %d refused naming the file, %d "
                    "warned naming it, %d made the same project\n",
                    path.name.c_str(), files, files * 3, refused, warned, unaffected);
    }
}

} // namespace
