// The one-time move of the old single-folder layout (corvid::MoveOldLayout,
// docs/host-folders.md) under the hazards of a first start: many starts at once, a start
// killed at every file operation of the move, and every file operation failing (a full
// disk, an I/O error), on one file system and across two (/dev/shm or a mounted tmpfs;
// an ext4 loop mount when root). After every run each file is whole under one of its
// names, never lost and never cut at its new name; what a run reports is what it did;
// and the next start finishes the move: every file at its new place, nothing at the old
// one, no cut copy anywhere, the note written.

#include "FileSystems.h"
#include "TestEnv.h"

#include "corvid/HostPaths.h"
#include "corvid/OldLayout.h"
#include "tessel/FaultInjection.h"
#include "tessel/ScratchFolders.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <regex>
#include <sstream>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {
namespace movesweep {

namespace fs = std::filesystem;
using tessel::fault::Operation;

const Operation kMoveOperations[] = {Operation::Open,   Operation::Read,   Operation::Write, Operation::Fsync,
                                     Operation::Rename, Operation::Remove, Operation::Mkdir};
const char* const kMoveOperationNames[] = {"open", "read", "write", "fsync", "rename", "remove", "mkdir"};

// The user's folders of one test: the old data folder on one file system, the new XDG
// folders and the documents folder below HOME, on the same or another one.
struct Layout {
    std::string data; // XDG_DATA_HOME
    std::string home; // HOME
    std::string Old() const { return data + "/qxhost"; }
    std::string Projects() const { return home + "/Documents/工程"; }
};

struct OldFile {
    std::string from; // below the old data folder
    std::string to;   // below HOME
    std::string bytes;
    mode_t mode;
    bool link; // a symbolic link whose text is bytes
};

std::vector<OldFile> Files()
{
    std::string large(300 * 1024, '\0');
    for (std::size_t i = 0; i < large.size(); ++i)
        large[i] = static_cast<char>('a' + i % 23);
    return {
        {"config/userconfig.xml", ".config/qxhost/userconfig.xml", "<UserConfig/>", 0644, false},
        {"log/qxhost.log", ".local/state/qxhost/qxhost.log.old", "old line\n", 0600, false},
        // Not of a working copy's name form: the start's clean-up leaves it.
        {"temp/其他.dat", ".cache/qxhost/temp/其他.dat", "scratch", 0600, false},
        {"projects/甲.xmd", "Documents/工程/甲.xmd", large, 0600, false},
        {"projects/空.xmd", "Documents/工程/空.xmd", "", 0644, false},
        {"projects/子目录/乙.xmd", "Documents/工程/子目录/乙.xmd", "b", 0644, false},
        {"projects/子目录/丙.xmd", "Documents/工程/子目录/丙.xmd", std::string(3000, 'c'), 0640, false},
        {"projects/链接.xmd", "Documents/工程/链接.xmd", "甲.xmd", 0777, true},
    };
}

void Write(const std::string& path, const OldFile& file)
{
    std::error_code error;
    fs::create_directories(fs::path(path).parent_path(), error);
    if (file.link) {
        ASSERT_EQ(::symlink(file.bytes.c_str(), path.c_str()), 0) << path;
        return;
    }
    qxtest::WriteFile(path, file.bytes);
    ASSERT_EQ(::chmod(path.c_str(), file.mode), 0);
}

// What stands at a path: "<missing>", the link's text, or the file's bytes.
std::string Content(const std::string& path, bool link)
{
    struct stat st {};
    if (::lstat(path.c_str(), &st) != 0)
        return "<missing>";
    if (link) {
        char text[4096];
        const ssize_t n = ::readlink(path.c_str(), text, sizeof text);
        return n < 0 ? std::string("<not a link>") : std::string(text, static_cast<std::size_t>(n));
    }
    return S_ISREG(st.st_mode) ? qxtest::ReadFile(path) : std::string("<not a file>");
}

mode_t Mode(const std::string& path)
{
    struct stat st {};
    return ::lstat(path.c_str(), &st) == 0 ? st.st_mode & 07777 : 0;
}

std::string Short(const std::string& text)
{
    return text.size() <= 40 ? text : text.substr(0, 40) + "…(" + std::to_string(text.size()) + " bytes)";
}

// Cut copies of a killed move: the atomic writer's temporary names, below the folder.
std::vector<std::string> CutCopies(const std::string& folder)
{
    static const std::regex form(R"(\..+\.[0-9a-f]{16}\.tmp)");
    std::vector<std::string> found;
    std::error_code error;
    for (auto it = fs::recursive_directory_iterator(folder, error); !error && it != fs::recursive_directory_iterator();
         it.increment(error))
        if (std::regex_match(it->path().filename().string(), form))
            found.push_back(it->path().string());
    return found;
}

// What one start reported, written by the child for the parent.
struct Report {
    std::vector<std::pair<std::string, std::string>> moved;
    std::vector<std::string> left;
    bool note = false;
    std::map<int, int> calls; // fault points of a counted run, by operation
};

void Save(const corvid::MovedFiles& files, const std::string& path)
{
    std::ofstream out(path);
    for (const auto& [from, to] : files.moved)
        out << "moved\n" << from << "\n" << to << "\n";
    for (const auto& [from, reason] : files.left)
        out << "left\n" << from << "\n-\n";
    out << "note\n" << (files.note.empty() ? "0" : "1") << "\n-\n";
    for (int i = 0; i < tessel::fault::kOperations; ++i)
        out << "calls\n" << i << "\n" << tessel::fault::Calls(kMoveOperations[i]) << "\n";
}

Report Load(const std::string& path)
{
    Report report;
    std::ifstream in(path);
    std::string kind, a, b;
    while (std::getline(in, kind) && std::getline(in, a) && std::getline(in, b)) {
        if (kind == "moved")
            report.moved.emplace_back(a, b);
        else if (kind == "left")
            report.left.push_back(a);
        else if (kind == "note")
            report.note = a == "1";
        else if (kind == "calls")
            report.calls[std::stoi(a)] = std::stoi(b);
    }
    return report;
}

// One start in a child process, as qxhost starts: the move, then the clean-up of the
// scratch folders. before() sets its faults. Answers how it ended: "exit 0", "killed".
std::string Start(const std::string& reportPath, const std::function<void()>& before = {})
{
    const pid_t child = ::fork();
    if (child == 0) {
        corvid::HostPaths::Reset();
        if (before)
            before();
        const corvid::MovedFiles files = corvid::MoveOldLayout();
        Save(files, reportPath);
        tessel::fault::ClearFaults();
        for (const std::string& folder : {corvid::HostPaths::TempFolder(), corvid::HostPaths::ShareDataFolder()})
            tessel::file::RemoveLeftovers(folder);
        std::_Exit(0);
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    if (WIFSIGNALED(status))
        return WTERMSIG(status) == SIGKILL ? "killed" : std::string("signal ") + ::strsignal(WTERMSIG(status));
    return "exit " + std::to_string(WEXITSTATUS(status));
}

class OldLayoutMove : public ::testing::Test {
protected:
    // Builds the old layout afresh; the new folders are empty.
    void Build(const Layout& layout)
    {
        std::error_code error;
        fs::remove_all(layout.Old(), error);
        fs::remove_all(layout.home, error);
        fs::create_directories(layout.home, error);
        for (const OldFile& file : Files())
            Write(layout.Old() + "/" + file.from, file);
    }

    // Every file whole under one of its names (both, when a move was killed after its
    // copy was in place); a file at its new name is never cut.
    static std::string Whole(const Layout& layout)
    {
        std::string faults;
        for (const OldFile& file : Files()) {
            const std::string from = Content(layout.Old() + "/" + file.from, file.link);
            const std::string to = Content(layout.home + "/" + file.to, file.link);
            if (from == "<missing>" && to == "<missing>")
                faults += file.from + ": lost\n";
            if (from != "<missing>" && from != file.bytes)
                faults += file.from + ": changed at the old place: " + Short(from) + "\n";
            if (to != "<missing>" && to != file.bytes)
                faults += file.to + ": cut or changed at the new place: " + Short(to) + "\n";
            if (!file.link && to != "<missing>" && Mode(layout.home + "/" + file.to) != file.mode)
                faults += file.to + ": mode " + std::to_string(Mode(layout.home + "/" + file.to)) + "\n";
        }
        return faults;
    }

    // The move done: every file at its new place only, no cut copy, the old folders gone
    // (and the note there: a start whose only fault was the note's write leaves nothing
    // to move, and so no note).
    static std::string Done(const Layout& layout, bool note = true)
    {
        std::string faults;
        for (const OldFile& file : Files()) {
            if (Content(layout.Old() + "/" + file.from, file.link) != "<missing>")
                faults += file.from + ": still at the old place\n";
            if (Content(layout.home + "/" + file.to, file.link) != file.bytes)
                faults += file.to + ": not whole at the new place\n";
        }
        for (const std::string& cut : CutCopies(layout.home))
            faults += cut + ": a cut copy is left\n";
        for (const char* folder : {"config", "log", "temp", "ShareData", "projects"})
            if (qxtest::Exists(layout.Old() + "/" + folder))
                faults += std::string(folder) + ": the old folder is left\n";
        if (note && !qxtest::Exists(layout.Old() + "/旧版文件已移动.txt"))
            faults += "no note\n";
        return faults;
    }

    // What a start reported is what it did: a file reported moved is at its new place and
    // gone from the old one; one reported left is still at the old place.
    static std::string Honest(const Report& report)
    {
        const auto there = [](const std::string& path) {
            struct stat st {};
            return ::lstat(path.c_str(), &st) == 0;
        };
        std::string faults;
        for (const auto& [from, to] : report.moved)
            if (there(from) || !there(to))
                faults += "reported moved, but not: " + from + "\n";
        for (const std::string& from : report.left)
            if (!there(from))
                faults += "reported left, but gone: " + from + "\n";
        return faults;
    }

    // The sweep: a counted clean run, then for every fault point of every operation a
    // start that meets the fault, checked, and a next start, checked.
    void Sweep(const Layout& layout, bool kill)
    {
        qxtest::XdgEnvironment environment(layout.home, layout.data);
        const std::string reportPath = root.file("report");
        Build(layout);
        ASSERT_EQ(Start(reportPath, [] { tessel::fault::StartCounting(); }), "exit 0");
        const Report clean = Load(reportPath);
        ASSERT_EQ(Done(layout), "");
        int runs = 0;
        int points = 0;
        std::string counts;
        for (int op = 0; op < tessel::fault::kOperations; ++op) {
            const int calls = clean.calls.count(op) ? clean.calls.at(op) : 0;
            points += calls;
            counts += std::string(counts.empty() ? "" : ", ") + std::to_string(calls) + " " + kMoveOperationNames[op];
            for (int nth = 1; nth <= calls; ++nth) {
                struct Variant {
                    int error;
                    bool persistent;
                };
                std::vector<Variant> variants = {{0, false}};
                // The sanitizer tree, three times slower, takes two of the four.
                if (!kill)
#ifdef QX_SWEEP_SAMPLE
                    variants = {{ENOSPC, true}, {EIO, false}};
#else
                    variants = {{ENOSPC, false}, {ENOSPC, true}, {EIO, false}, {EIO, true}};
#endif
                for (const Variant& variant : variants) {
                    const std::string what = std::string(kMoveOperationNames[op]) + " #" + std::to_string(nth) +
                                             (kill ? " killed" : std::string(" ") + ::strerrorname_np(variant.error) +
                                                                     (variant.persistent ? " from then on" : " once"));
                    SCOPED_TRACE(what);
                    Build(layout);
                    const Operation operation = kMoveOperations[op];
                    const std::string ended = Start(reportPath, [&] {
                        if (kill)
                            tessel::fault::KillAt(operation, nth);
                        else if (variant.persistent)
                            tessel::fault::FailFrom(operation, nth, variant.error);
                        else
                            tessel::fault::FailNth(operation, nth, variant.error);
                    });
                    ++runs;
                    ASSERT_TRUE(ended == (kill ? "killed" : "exit 0")) << ended;
                    ASSERT_EQ(Whole(layout), "");
                    if (!kill) {
                        ASSERT_EQ(Honest(Load(reportPath)), "");
                    }
                    ASSERT_EQ(Start(reportPath), "exit 0") << "the next start";
                    ASSERT_EQ(Done(layout, false), "") << "after the next start";
                }
            }
        }
        std::cout << "move " << (kill ? "kill" : "fault") << " sweep: " << points << " points (" << counts << "), "
                  << runs << " runs, each followed by a next start that finished the move\n";
    }

    // Many first starts at once over many files: every file moved once, by one of them.
    void Race(const Layout& layout, int starts, int files)
    {
        qxtest::XdgEnvironment environment(layout.home, layout.data);
        std::error_code error;
        fs::create_directories(layout.home, error);
        for (int i = 0; i < files; ++i)
            qxtest::WriteFile(layout.Old() + "/projects/p" + std::to_string(i) + ".xmd", "project " + std::to_string(i));
        int gate[2];
        ASSERT_EQ(::pipe(gate), 0);
        std::vector<pid_t> children;
        for (int s = 0; s < starts; ++s) {
            const pid_t child = ::fork();
            if (child == 0) {
                ::close(gate[1]);
                char c;
                while (::read(gate[0], &c, 1) < 0 && errno == EINTR) {
                }
                corvid::HostPaths::Reset();
                Save(corvid::MoveOldLayout(), root.file("race-" + std::to_string(s)));
                std::_Exit(0);
            }
            children.push_back(child);
        }
        ::close(gate[0]);
        ::close(gate[1]); // all start at once
        for (pid_t child : children) {
            int status = 0;
            ::waitpid(child, &status, 0);
            EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
        }
        int lost = 0;
        int reportedMoved = 0;
        int reportedLeft = 0;
        std::map<std::string, int> movedBy;
        for (int s = 0; s < starts; ++s) {
            const Report report = Load(root.file("race-" + std::to_string(s)));
            reportedLeft += static_cast<int>(report.left.size());
            for (const auto& moved : report.moved)
                ++movedBy[moved.first];
            reportedMoved += static_cast<int>(report.moved.size());
        }
        for (int i = 0; i < files; ++i) {
            const std::string name = "p" + std::to_string(i) + ".xmd";
            if (Content(layout.Projects() + "/" + name, false) != "project " + std::to_string(i))
                ++lost;
            EXPECT_FALSE(qxtest::Exists(layout.Old() + "/projects/" + name)) << name;
            EXPECT_EQ(movedBy[layout.Old() + "/projects/" + name], 1) << name << " reported moved by one start";
        }
        EXPECT_EQ(lost, 0) << "of " << files;
        EXPECT_EQ(reportedLeft, 0);
        EXPECT_EQ(reportedMoved, files);
        EXPECT_TRUE(qxtest::Exists(layout.Old() + "/旧版文件已移动.txt"));
        EXPECT_TRUE(CutCopies(layout.home).empty());
    }

    qxtest::TempDir root;
};

TEST_F(OldLayoutMove, ManyFirstStartsAtOnceMoveEveryFileOnceOnOneFileSystem)
{
    Race(Layout{root.file("data"), root.file("home")}, 8, 1000);
}

TEST_F(OldLayoutMove, ManyFirstStartsAtOnceMoveEveryFileOnceAcrossFileSystems)
{
    qxtest::OtherFileSystemFolder other;
    if (other.path().empty())
        GTEST_SKIP() << other.reason();
    Race(Layout{root.file("data"), other.path() + "/home"}, 8, 1000);
}

TEST_F(OldLayoutMove, AStartKilledAtAnyFileOperationLosesNothingOnOneFileSystem)
{
    Sweep(Layout{root.file("data"), root.file("home")}, true);
}

TEST_F(OldLayoutMove, AStartKilledAtAnyFileOperationLosesNothingAcrossFileSystems)
{
    qxtest::OtherFileSystemFolder other;
    if (other.path().empty())
        GTEST_SKIP() << other.reason();
    Sweep(Layout{root.file("data"), other.path() + "/home"}, true);
}

TEST_F(OldLayoutMove, AFailingFileOperationLosesNothingAndIsReportedAsItIsAcrossFileSystems)
{
    qxtest::OtherFileSystemFolder other;
    if (other.path().empty())
        GTEST_SKIP() << other.reason();
    Sweep(Layout{root.file("data"), other.path() + "/home"}, false);
}

TEST_F(OldLayoutMove, AFailingFileOperationLosesNothingOnOneFileSystem)
{
    Sweep(Layout{root.file("data"), root.file("home")}, false);
}

// An ext4 file system of its own on a loop device (root only): another kind of file
// system than tmpfs, with its own flushes.
TEST_F(OldLayoutMove, AStartKilledAtAnyFileOperationLosesNothingOntoALoopMount)
{
    qxtest::MountedFileSystem loop("loop", 64ull << 20);
    if (loop.path().empty())
        GTEST_SKIP() << loop.reason();
    Sweep(Layout{root.file("data"), loop.path() + "/home"}, true);
    Race(Layout{root.file("data2"), loop.path() + "/home2"}, 8, 300);
}

} // namespace movesweep
} // namespace
