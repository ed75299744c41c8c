#include "tessel/Log.h"

#include "TempDir.h"
#include "tessel/LogSink.h"

#include <gtest/gtest.h>

#include <functional>
#include <sstream>
#include <thread>
#include <vector>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

using kotessel_test::ReadBytes;
using kotessel_test::TempDir;

std::vector<std::string> Lines(const std::string& text)
{
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

// A line "YYYY-MM-DDTHH:MM:SS.mmm+hh:mm [pid] LEVEL source: message" (the level padded to
// five), split into its level, source and message; the pid must be this process's.
// (std::regex trips a false warning of g++ 12 in the sanitizer build.)
struct LogLine {
    std::string level, source, message;
};
bool ParseLine(const std::string& line, LogLine& parsed)
{
    const std::string shape = "dddd-dd-ddTdd:dd:dd.ddd+dd:dd [";
    if (line.size() < shape.size()) return false;
    for (std::size_t i = 0; i < shape.size(); ++i) {
        const char c = line[i];
        const bool ok = shape[i] == 'd' ? (c >= '0' && c <= '9') : shape[i] == '+' ? (c == '+' || c == '-') : c == shape[i];
        if (!ok) return false;
    }
    const std::string pid = std::to_string(::getpid()) + "] ";
    if (line.compare(shape.size(), pid.size(), pid) != 0) return false;
    const std::size_t level = shape.size() + pid.size();
    if (line.size() < level + 6 || line[level + 5] != ' ') return false;
    parsed.level = line.substr(level, 5);
    while (!parsed.level.empty() && parsed.level.back() == ' ') parsed.level.pop_back();
    const std::size_t colon = line.find(": ", level + 6);
    if (colon == std::string::npos) return false;
    parsed.source = line.substr(level + 6, colon - level - 6);
    parsed.message = line.substr(colon + 2);
    return true;
}

class LogTest : public testing::Test {
protected:
    void TearDown() override
    {
        tessel::log::ClearCapture();
        tessel::log::SetLogFile("");
        tessel::log::SetDebug(false);
        tessel::log::SetRotation(tessel::log::kDefaultRotationBytes, tessel::log::kDefaultKeptFiles);
    }
};

TEST_F(LogTest, EveryLineHasTimeProcessLevelAndSource)
{
    TempDir dir;
    const std::string path = dir.Posix("log/子目录/host.log"); // the folders are created
    ASSERT_TRUE(tessel::log::SetLogFile(path));
    EXPECT_EQ(tessel::log::GetLogFile(), path);
    tessel::commkit::CBLog::WriteLog(0, L"\\模板\\a.xml文件不存在！");
    tessel::commkit::CBLog::WriteLog(1, L"two\nlines\r\n");
    tessel::commkit::CBLog::WriteLog(2, L"warned");
    tessel::log::Write(tessel::log::Level::Error, L"UserConfig", L"cannot");

    const auto lines = Lines(ReadBytes(path));
    ASSERT_EQ(lines.size(), 4u);
    const struct {
        const char* level;
        const char* source;
        const char* message;
    } expected[] = {{"INFO", "CBLog", "\\模板\\a.xml文件不存在！"},
                    {"ERROR", "CBLog", "two lines  "},
                    {"WARN", "CBLog", "warned"},
                    {"ERROR", "UserConfig", "cannot"}};
    for (std::size_t i = 0; i < lines.size(); ++i) {
        LogLine parsed;
        ASSERT_TRUE(ParseLine(lines[i], parsed)) << lines[i];
        EXPECT_EQ(parsed.level, expected[i].level) << lines[i];
        EXPECT_EQ(parsed.source, expected[i].source) << lines[i];
        EXPECT_EQ(parsed.message, expected[i].message) << lines[i];
    }

    // Reopening appends.
    ASSERT_TRUE(tessel::log::SetLogFile(path));
    tessel::log::Write(tessel::log::Level::Info, L"X", L"third");
    EXPECT_NE(Lines(ReadBytes(path)).back().find("INFO  X: third"), std::string::npos);
}

TEST_F(LogTest, DebugLinesOnlyWhenAskedFor)
{
    TempDir dir;
    const std::string path = dir.Posix("host.log");
    ASSERT_TRUE(tessel::log::SetLogFile(path));
    tessel::commkit::CBLog::WriteLog(3, L"hidden");
    EXPECT_FALSE(tessel::log::Wanted(tessel::log::Level::Debug));
    tessel::log::SetDebug(true);
    EXPECT_TRUE(tessel::log::Wanted(tessel::log::Level::Debug));
    tessel::commkit::CBLog::WriteLog(3, L"shown");
    const auto lines = Lines(ReadBytes(path));
    ASSERT_EQ(lines.size(), 1u);
    LogLine parsed;
    ASSERT_TRUE(ParseLine(lines[0], parsed)) << lines[0];
    EXPECT_EQ(parsed.level, "DEBUG");
    EXPECT_EQ(parsed.message, "shown");
}

TEST_F(LogTest, TheLogIsTheUsersOnly)
{
    TempDir dir;
    const std::string fresh = dir.Posix("new/host.log");
    const std::string old = dir.Posix("old.log");
    kotessel_test::WriteBytes(old, "earlier\n");
    ASSERT_EQ(::chmod(old.c_str(), 0644), 0);
    const mode_t mask = ::umask(0);
    const bool opened = tessel::log::SetLogFile(fresh);
    ::umask(mask);
    ASSERT_TRUE(opened);
    ASSERT_TRUE(tessel::log::SetLogFile(old));
    struct stat st{};
    ASSERT_EQ(::stat(fresh.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0600u);
    ASSERT_EQ(::stat(dir.Posix("new").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0700u);
    ASSERT_EQ(::stat(old.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0600u);
    EXPECT_EQ(ReadBytes(old), "earlier\n");
}

TEST_F(LogTest, RotatesAtTheSizeLimitKeepingTheNewestFiles)
{
    TempDir dir;
    const std::string path = dir.Posix("host.log");
    tessel::log::SetRotation(1000, 2);
    ASSERT_TRUE(tessel::log::SetLogFile(path));
    // Each line is about 100 bytes: nine fit below the limit, the tenth starts a new file.
    const std::wstring payload(50, L'x');
    for (int i = 0; i < 35; ++i)
        tessel::log::Write(tessel::log::Level::Info, L"Rotation", std::to_wstring(100 + i) + payload);
    const auto current = Lines(ReadBytes(path));
    const auto first = Lines(ReadBytes(path + ".1"));
    const auto second = Lines(ReadBytes(path + ".2"));
    EXPECT_NE(::access((path + ".3").c_str(), F_OK), 0) << "only two old files are kept";
    ASSERT_FALSE(current.empty());
    ASSERT_FALSE(first.empty());
    ASSERT_FALSE(second.empty());
    // No line lost or split between the files that are kept; the newest last.
    std::vector<std::string> all = second;
    all.insert(all.end(), first.begin(), first.end());
    all.insert(all.end(), current.begin(), current.end());
    LogLine last;
    ASSERT_TRUE(ParseLine(all.back(), last)) << all.back();
    EXPECT_EQ(last.message, "134" + std::string(50, 'x'));
    for (std::size_t i = 0; i < all.size(); ++i) {
        LogLine parsed;
        ASSERT_TRUE(ParseLine(all[i], parsed)) << all[i];
        EXPECT_EQ(parsed.message, std::to_string(135 - all.size() + i) + std::string(50, 'x'));
    }
    for (const std::string& name : {path, path + ".1", path + ".2"}) {
        struct stat st{};
        ASSERT_EQ(::stat(name.c_str(), &st), 0);
        EXPECT_LE(st.st_size, 1000) << name;
        EXPECT_EQ(st.st_mode & 07777, 0600u) << name;
    }
}

TEST_F(LogTest, ProcessesSharingTheLogRotateOnce)
{
    TempDir dir;
    const std::string path = dir.Posix("host.log");
    tessel::log::SetRotation(4000, 3);
    constexpr int kProcesses = 4;
    constexpr int kLines = 20;
    std::vector<pid_t> children;
    for (int p = 0; p < kProcesses; ++p) {
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            bool ok = tessel::log::SetLogFile(path);
            for (int i = 0; ok && i < kLines; ++i)
                tessel::log::Write(tessel::log::Level::Info, L"P" + std::to_wstring(p), std::wstring(80, L'a' + p));
            ::_exit(ok ? 0 : 1);
        }
        children.push_back(child);
    }
    for (pid_t child : children) {
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    }
    // 80 lines of about 130 bytes: about 10 KiB in files of at most 4000 bytes, so every
    // line is in one of the four files, and each whole.
    std::size_t lines = 0;
    for (const std::string suffix : {"", ".1", ".2", ".3"}) {
        if (::access((path + suffix).c_str(), F_OK) != 0) continue;
        for (const std::string& line : Lines(ReadBytes(path + suffix))) {
            const std::size_t colon = line.find(": ");
            ASSERT_NE(colon, std::string::npos) << line;
            ASSERT_GE(colon, 2u) << line;
            const int p = line[colon - 1] - '0';
            EXPECT_EQ(line.substr(colon + 2), std::string(80, static_cast<char>('a' + p))) << line;
            ++lines;
        }
    }
    EXPECT_EQ(lines, static_cast<std::size_t>(kProcesses * kLines)) << "a line was lost or split";
}

TEST_F(LogTest, CaptureTakesEveryLineInsteadOfTheFile)
{
    TempDir dir;
    const std::string path = dir.Posix("host.log");
    ASSERT_TRUE(tessel::log::SetLogFile(path));
    std::vector<std::wstring> captured;
    tessel::log::SetCapture([&](const std::wstring& line) { captured.push_back(line); });
    tessel::log::Write(tessel::log::Level::Warning, L"Source", L"captured\nline");
    tessel::commkit::CBLog::WriteLog(3, L"debug lines too");
    tessel::log::ClearCapture();
    tessel::log::Write(tessel::log::Level::Info, L"Source", L"to the file");
    EXPECT_EQ(captured, (std::vector<std::wstring>{L"WARN Source: captured line", L"DEBUG CBLog: debug lines too"}));
    const auto lines = Lines(ReadBytes(path));
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_NE(lines[0].find("Source: to the file"), std::string::npos);
}

TEST_F(LogTest, BadLogFileKeepsThePreviousOne)
{
    TempDir dir;
    const std::string path = dir.Posix("host.log");
    ASSERT_TRUE(tessel::log::SetLogFile(path));
    kotessel_test::WriteBytes(dir.Posix("file"), "");
    EXPECT_FALSE(tessel::log::SetLogFile(dir.Posix("file/sub/x.log")));
    EXPECT_FALSE(tessel::log::SetLogFile(dir.posix()));
    EXPECT_EQ(tessel::log::GetLogFile(), path);
    tessel::log::Write(tessel::log::Level::Info, L"S", L"kept");
    const auto lines = Lines(ReadBytes(path));
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_NE(lines[0].find("S: kept"), std::string::npos);
}

TEST_F(LogTest, ConcurrentWritersKeepLinesWhole)
{
    TempDir dir;
    const std::string path = dir.Posix("host.log");
    ASSERT_TRUE(tessel::log::SetLogFile(path));
    constexpr int kThreads = 8;
    constexpr int kLines = 200;
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t)
        threads.emplace_back([t] {
            for (int i = 0; i < kLines; ++i)
                tessel::log::Write(tessel::log::Level::Info, L"T" + std::to_wstring(t),
                                   L"线程" + std::wstring(100, static_cast<wchar_t>(L'a' + t)));
        });
    for (auto& t : threads) t.join();
    const auto lines = Lines(ReadBytes(path));
    ASSERT_EQ(lines.size(), static_cast<std::size_t>(kThreads * kLines));
    for (const auto& l : lines) {
        LogLine parsed;
        ASSERT_TRUE(ParseLine(l, parsed)) << l;
        ASSERT_EQ(parsed.source.size(), 2u) << l;
        const int t = parsed.source[1] - '0';
        ASSERT_TRUE(t >= 0 && t < kThreads) << l;
        EXPECT_EQ(parsed.message, "线程" + std::string(100, static_cast<char>('a' + t)));
    }
}

// The log's name in a folder someone else may write: a link or a hard link put there is
// never followed, its target neither written nor given another mode.
TEST_F(LogTest, ALinkInTheLogsPlaceIsNeverFollowed)
{
    TempDir dir;
    const std::string other = dir.Posix("others.txt");
    kotessel_test::WriteBytes(other, "theirs\n");
    ASSERT_EQ(::chmod(other.c_str(), 0644), 0);
    struct Row {
        const char* name;
        std::function<void(const std::string& log)> plant;
        const wchar_t* said;
    };
    const Row rows[] = {
        {"symbolic link", [&](const std::string& log) { ASSERT_EQ(::symlink(other.c_str(), log.c_str()), 0); }, L"符号链接"},
        {"hard link", [&](const std::string& log) { ASSERT_EQ(::link(other.c_str(), log.c_str()), 0); }, L"硬链接"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const std::string log = dir.Posix(std::string(row.name) + ".log");
        row.plant(log);
        EXPECT_FALSE(tessel::log::SetLogFile(log));
        tessel::log::Write(tessel::log::Level::Info, L"S", L"line");
        EXPECT_NE(tessel::log::LogFileNote().find(row.said), std::wstring::npos);
        EXPECT_FALSE(tessel::log::LogWritable());
        EXPECT_EQ(ReadBytes(other), "theirs\n");
        struct stat st {};
        ASSERT_EQ(::stat(other.c_str(), &st), 0);
        EXPECT_EQ(st.st_mode & 07777, 0644u);
    }
}

// The log's folder is the user's alone: one others may write is made private and said
// so; a shared sticky folder (/tmp) is left as it is; another user's is not used.
TEST_F(LogTest, TheLogsFolderIsMadePrivateOrRefused)
{
    TempDir dir;
    const std::string open = dir.Posix("open");
    ASSERT_EQ(::mkdir(open.c_str(), 0777), 0);
    ASSERT_EQ(::chmod(open.c_str(), 0777), 0);
    ASSERT_TRUE(tessel::log::SetLogFile(open + "/host.log"));
    struct stat st {};
    ASSERT_EQ(::stat(open.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0700u);
    EXPECT_NE(tessel::log::LogFileNote().find(L"已改为只有你能访问"), std::wstring::npos);

    const std::string shared = dir.Posix("shared");
    ASSERT_EQ(::mkdir(shared.c_str(), 0777), 0);
    ASSERT_EQ(::chmod(shared.c_str(), 01777), 0);
    ASSERT_TRUE(tessel::log::SetLogFile(shared + "/host.log"));
    ASSERT_EQ(::stat(shared.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 01777u);
    EXPECT_EQ(tessel::log::LogFileNote(), L"");

    if (::geteuid() != 0) GTEST_SKIP() << "giving a folder to another user needs root";
    const std::string theirs = dir.Posix("theirs");
    ASSERT_EQ(::mkdir(theirs.c_str(), 0700), 0);
    ASSERT_EQ(::chown(theirs.c_str(), 5555, 5555), 0);
    EXPECT_FALSE(tessel::log::SetLogFile(theirs + "/host.log"));
    EXPECT_NE(tessel::log::LogFileNote().find(L"属于另一个用户"), std::wstring::npos);
    EXPECT_NE(::access((theirs + "/host.log").c_str(), F_OK), 0);
}

} // namespace
