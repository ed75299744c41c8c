// What qxhost refuses, each through the command a user types: the real reason in one
// Chinese sentence (no space, no permission, not a folder, cut, nested too deep, not
// text, too large, not a project, in use, newer, not a bill, a password), no English
// word of a library in any message, and nothing created or changed. create refuses what
// new --import refuses.

#include "FileSystems.h"
#include "HostProcess.h"
#include "TestEnv.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <filesystem>
#include <functional>
#include <regex>
#include <iostream>
#include <set>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {
namespace refusals {

namespace fs = std::filesystem;

const char* const SubstationEntry = "qd.newwizard.tb";

std::string SampleBill()
{
    return qxtest::SourceDir() + "/examples/某220kV变电站新建工程（工程量清单）.xmd";
}

std::string HostForm(std::string path)
{
    std::replace(path.begin(), path.end(), '/', '\\');
    return path;
}

bool Contains(const std::string& text, const std::string& part)
{
    return text.find(part) != std::string::npos;
}

// The ASCII words of a message a user reads, leaving out what is no word of a library:
// paths (from a '/' or '\\' to the next blank or full-width sign), option and command
// names, and the units and names of formats.
std::vector<std::string> AsciiWords(const std::string& line)
{
    static const std::set<std::string> allowed = {"qxhost", "new", "import", "password", "create", "UTF", "XML",
                                                  "NUL",    "MiB", "KiB",    "GiB",      "kV",     "user", "dirs"};
    static const char* const ends[] = {" ", "\t", "（", "）", "：", "，", "；", "。"};
    std::string text;
    for (std::size_t i = 0; i < line.size();) {
        const bool path = line[i] == '/' || line[i] == '\\';
        const bool option = line.compare(i, 2, "--") == 0;
        if (!path && !option) {
            text += line[i++];
            continue;
        }
        // Up to the next end of a path or an option.
        std::size_t next = line.size();
        for (const char* end : ends)
            next = std::min(next, line.find(end, i));
        text += ' ';
        i = next;
    }
    std::vector<std::string> words;
    for (std::size_t i = 0; i < text.size();) {
        if (!std::isalpha(static_cast<unsigned char>(text[i]))) {
            ++i;
            continue;
        }
        std::size_t end = i;
        while (end < text.size() && std::isalpha(static_cast<unsigned char>(text[end])))
            ++end;
        const std::string word = text.substr(i, end - i);
        if (word.size() > 1 && !allowed.count(word))
            words.push_back(word);
        i = end;
    }
    return words;
}

// Every line of qxhost's standard error without English words.
void ExpectChinese(const std::string& err)
{
    std::size_t from = 0;
    while (from < err.size()) {
        const std::size_t end = err.find('\n', from);
        const std::string line = err.substr(from, end == std::string::npos ? std::string::npos : end - from);
        const std::vector<std::string> words = AsciiWords(line);
        EXPECT_TRUE(words.empty()) << "English in a message: " << words.front() << "\n  " << line;
        if (end == std::string::npos)
            break;
        from = end + 1;
    }
}

// The product's request of an import stage with the bill and the target named.
std::string ImportRequest(const qxtest::TempDir& dir, const std::string& bill, const std::string& target)
{
    std::string text =
        qxtest::ReadFile(qxtest::SourceDir() + "/examples/requests/某220kV变电站新建工程-工程量清单导招标.xml");
    text = std::regex_replace(text, std::regex("名称=\"工程量清单文件\" 值=\"[^\"]*\""),
                              "名称=\"工程量清单文件\" 值=\"" + HostForm(bill) + "\"");
    text = std::regex_replace(text, std::regex("名称=\"工程文件路径\" 值=\"[^\"]*\""),
                              "名称=\"工程文件路径\" 值=\"" + HostForm(target) + "\"");
    const std::string file = dir.file("请求-" + std::to_string(std::hash<std::string>()(bill + target)) + ".xml");
    qxtest::WriteFile(file, text);
    return file;
}

// Each way a bill offered for import is wrong: through create and through new --import
// both are refused, the bill stays byte for byte, nothing is made. A file the wizard's
// own check refuses says so on its page; create says the same reason itself.
TEST(QxhostRefusals, CreateRefusesWhatNewImportRefuses)
{
    qxtest::TempDir dir;
    const std::string user = dir.file("user");
    struct Row {
        const char* name;
        std::function<void(const std::string& bill)> make;
        const char* created; // create's sentence
        const char* wizard;  // what new --import says (the page's message or qxhost's)
    };
    const auto project = [&](const std::vector<std::string>& words) {
        const qxtest::ProcessResult result = qxtest::RunHost(user, words);
        ASSERT_EQ(result.exitCode, 0) << result.err;
    };
    const Row rows[] = {
        {"a tender control price",
         [&](const std::string& bill) { project({"project", "set", bill, "工程类型=招标控制价"}); },
         "不允许导入非工程量清单的工程：", "不允许导入非工程量清单的工程"},
        {"saved by a newer version", [&](const std::string& bill) { project({"project", "version", bill, "99.0.0"}); },
         "不能导入高于当前软件版本号的工程量清单：", "不能导入高于当前软件版本号的工程量清单"},
        {"of another profession", [&](const std::string& bill) { project({"project", "set", bill, "专业类型=线路"}); },
         "要导入的是线路专业的工程，新建的是变电专业的工程", "您选择的工程为：线路专业"},
        {"protected by a password",
         [&](const std::string& bill) { project({"project", "password", bill, "--project", "口令"}); },
         "要导入的工程量清单设有密码", "导入的文件要求输入密码"},
        {"cut", [](const std::string& bill) { qxtest::WriteFile(bill, qxtest::ReadFile(SampleBill()).substr(0, 5000)); },
         "工程文件已损坏", "工程文件已损坏"},
        {"not a project", [](const std::string& bill) { qxtest::WriteFile(bill, "root:x:0:0:root:/root:/bin/bash\n"); },
         "不是工程文件：", "不是工程文件："},
        {"larger than any project",
         [](const std::string& bill) { ASSERT_EQ(::truncate(bill.c_str(), 3ll << 30), 0); }, "文件太大", "文件太大"},
        {"missing", [](const std::string& bill) { fs::remove(bill); }, "要导入的工程量清单文件不存在：",
         "要导入的工程量清单文件不存在："},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const std::string bill = dir.file("清单" + std::to_string(&row - rows) + ".xmd");
        fs::copy_file(SampleBill(), bill, fs::copy_options::overwrite_existing);
        row.make(bill);
        const bool there = qxtest::Exists(bill);
        const std::string before = there && fs::file_size(bill) < (1u << 24) ? qxtest::ReadFile(bill) : std::string();
        const std::string target = dir.file("工程/导入.xmd");

        const qxtest::ProcessResult created = qxtest::RunHost(user, {"create", ImportRequest(dir, bill, target), "--target", target});
        EXPECT_EQ(created.exitCode, 1) << created.err;
        EXPECT_TRUE(Contains(created.err, row.created)) << created.err;
        EXPECT_FALSE(qxtest::Exists(target));
        ExpectChinese(created.err);

        const qxtest::ProcessResult imported =
            qxtest::RunHost(user, {"new", "--wizard", SubstationEntry, "--name", "导入", "--dir", dir.file("工程"), "--stage",
                                   "工程量清单导招标", "--import", bill});
        EXPECT_EQ(imported.exitCode, 1) << imported.err;
        EXPECT_TRUE(Contains(imported.err, row.wizard)) << imported.err;
        EXPECT_FALSE(qxtest::Exists(target));
        ExpectChinese(imported.err);
        if (!before.empty()) {
            EXPECT_EQ(qxtest::ReadFile(bill), before) << "the bill changed";
        }
    }
}

// A bill another program holds (an open project) is refused by both.
TEST(QxhostRefusals, ABillInUseIsRefusedByCreateAndByNewImport)
{
    qxtest::TempDir dir;
    const std::string bill = dir.file("清单.xmd");
    fs::copy_file(SampleBill(), bill);
    int ready[2];
    ASSERT_EQ(::pipe(ready), 0);
    const pid_t holder = ::fork();
    if (holder == 0) {
        const int fd = ::open(bill.c_str(), O_RDONLY);
        ::flock(fd, LOCK_EX);
        ::close(ready[0]);
        [[maybe_unused]] const ssize_t n = ::write(ready[1], "x", 1);
        ::sleep(60);
        ::_exit(0);
    }
    ::close(ready[1]);
    char c;
    ASSERT_EQ(::read(ready[0], &c, 1), 1);
    const std::string target = dir.file("工程/导入.xmd");
    const qxtest::ProcessResult created =
        qxtest::RunHost(dir.file("user"), {"create", ImportRequest(dir, bill, target), "--target", target});
    const qxtest::ProcessResult imported =
        qxtest::RunHost(dir.file("user"), {"new", "--wizard", SubstationEntry, "--name", "导入", "--dir", dir.file("工程"),
                                           "--stage", "工程量清单导招标", "--import", bill});
    ::kill(holder, SIGKILL);
    ::waitpid(holder, nullptr, 0);
    EXPECT_EQ(created.exitCode, 1);
    EXPECT_TRUE(Contains(created.err, "要导入的工程量清单文件正被另一程序占用")) << created.err;
    EXPECT_EQ(imported.exitCode, 1);
    EXPECT_TRUE(Contains(imported.err, "正被")) << imported.err;
    EXPECT_FALSE(qxtest::Exists(target));
    EXPECT_EQ(qxtest::ReadFile(bill), qxtest::ReadFile(SampleBill()));
}

// The reasons of files and folders: each refusal names the real one, in Chinese.
TEST(QxhostRefusals, EveryRefusalNamesItsRealReason)
{
    qxtest::TempDir dir;
    const std::string user = dir.file("user");
    const std::string request = qxtest::SourceDir() + "/examples/requests/某220kV变电站新建工程-招标控制价.xml";
    const auto newInto = [&](const std::string& folder) {
        return std::vector<std::string>{"new", "--wizard", SubstationEntry, "--name", "站", "--dir", folder, "--stage", "招标控制价"};
    };
    std::string deep = "<BillProject>";
    for (int i = 0; i < 300; ++i)
        deep += "<a>";
    qxtest::WriteFile(dir.file("深.xmd"), deep);
    qxtest::WriteFile(dir.file("非文本.xmd"), "<BillProject 名称=\"\xC0\xAF\"/>");
    qxtest::WriteFile(dir.file("空字符.xmd"), std::string("<BillProject>\0</BillProject>", 27));
    qxtest::WriteFile(dir.file("截断.xmd"), qxtest::ReadFile(SampleBill()).substr(0, 3000));
    struct Row {
        const char* name;
        std::vector<std::string> words;
        const char* said;
    };
    std::vector<Row> rows = {
        {"a file given as the folder", newInto("/etc/passwd"), "/etc/passwd 是文件，不是文件夹"},
        {"a file given as the target's folder", {"create", request, "--target", "/etc/passwd/站.xmd"}, "是文件，不是文件夹"},
        {"a cut project", {"inspect", dir.file("截断.xmd")}, "文件不完整"},
        {"nested too deep", {"inspect", dir.file("深.xmd")}, "元素嵌套超过 256 层"},
        {"not UTF-8", {"inspect", dir.file("非文本.xmd")}, "不是有效的 UTF-8 文本"},
        {"a NUL", {"inspect", dir.file("空字符.xmd")}, "含有 NUL 字符"},
        {"not a project", {"inspect", "/etc/passwd"}, "不是工程文件：/etc/passwd"},
    };
    // A folder nothing can be made in: a read-only file system for root, a folder
    // without write permission for anyone else.
    qxtest::MountedFileSystem readOnly("tmpfs", 1 << 20, true);
    std::string unwritable = readOnly.path();
    if (::geteuid() != 0) {
        unwritable = dir.file("只读");
        fs::create_directories(unwritable);
        ::chmod(unwritable.c_str(), 0555);
    }
    if (!unwritable.empty()) {
        rows.push_back({"a folder nothing can be made in (new)", newInto(unwritable), "中新建工程（"});
        rows.push_back({"a folder nothing can be made in (create)", {"create", request, "--target", unwritable + "/站.xmd"},
                        "中新建工程（"});
    }
    // A full disk: a small file system of its own (root only), filled but for a few KiB.
    qxtest::MountedFileSystem full("tmpfs", 1 << 20);
    if (!full.path().empty()) {
        struct statvfs space {};
        ASSERT_EQ(::statvfs(full.path().c_str(), &space), 0);
        const std::size_t left = static_cast<std::size_t>(space.f_bavail) * space.f_bsize;
        qxtest::WriteFile(full.path() + "/别的文件", std::string(left > 8192 ? left - 8192 : 0, 'x'));
        rows.push_back({"a full disk", {"create", request, "--target", full.path() + "/站.xmd"}, "磁盘空间已满"});
    }
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const qxtest::ProcessResult result = qxtest::RunHost(user, row.words);
        EXPECT_EQ(result.exitCode, 1) << result.err;
        EXPECT_TRUE(Contains(result.err, row.said)) << result.err;
        EXPECT_FALSE(Contains(result.err, "无法覆盖")) << "the in-use sentence for another reason:\n" << result.err;
        ExpectChinese(result.err);
    }
    if (!full.path().empty()) {
        EXPECT_EQ(qxtest::FolderNames(full.path()), std::vector<std::string>{"别的文件"}) << "nothing left on the full disk";
    }
    if (readOnly.path().empty() && ::geteuid() == 0)
        std::cout << "skipped the read-only folder: " << readOnly.reason() << "\n";
    if (full.path().empty())
        std::cout << "skipped the full disk: " << full.reason() << "\n";
}

} // namespace refusals
} // namespace
