// Creation, import and user templates through qxhost when the files around them are not
// what a careful user leaves: a file that appears while a wizard runs, a target that is
// the imported bill itself, read-only inputs, a private umask, many commands of one user
// at once, runs killed half-way, an import path that is no file, an oversized bill, an
// overlong password. Each case checks the exit code, the message, and every file after.

#include "HostProcess.h"
#include "TestEnv.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <regex>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <csignal>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;

const char* const Entry = "qd.newwizard.tb";
const std::string UserTemplateName = "某220kV变电站新建工程.xmd";

std::string Product()
{
    return qxtest::SourceDir() + "/product";
}

std::string ShippedBill()
{
    return qxtest::SourceDir() + "/examples/某220kV变电站新建工程（工程量清单）.xmd";
}

std::string Request(const std::string& name)
{
    return qxtest::SourceDir() + "/examples/requests/某220kV变电站新建工程-" + name + ".xml";
}

// The host form of a POSIX path, as a request names files.
std::string HostForm(std::string path)
{
    std::replace(path.begin(), path.end(), '/', '\\');
    return path;
}

// The user-template entry of the shipped template, as `qxhost wizards` lists it.
std::string UserTemplateEntry(const std::string& home)
{
    return HostForm(home + "/Template/用户模板/工程模板/" + UserTemplateName);
}

// The folders of the user's data that hold working copies and the log.
std::string TempFolder(const std::string& user) { return user + "/temp"; }
std::string ShareDataFolder(const std::string& user) { return user + "/ShareData"; }
std::string LogText(const std::string& user)
{
    return qxtest::Exists(user + "/log/qxhost.log") ? qxtest::ReadFile(user + "/log/qxhost.log") : std::string();
}

bool Has(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

// The program's own working files anywhere below the folder: "<GUID>.trpt" and the
// atomic writer's ".<name>.<16 hex>.tmp".
std::vector<std::string> WorkingFiles(const std::string& folder)
{
    static const std::regex form(R"([0-9A-F]{8}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{12}\.trpt|\..+\.[0-9a-f]{16}\.tmp)");
    std::vector<std::string> found;
    std::error_code ec;
    for (auto it = fs::recursive_directory_iterator(folder, ec); !ec && it != fs::recursive_directory_iterator();
         it.increment(ec))
        if (std::regex_match(it->path().filename().string(), form))
            found.push_back(it->path().string());
    return found;
}

mode_t ModeOf(const std::string& path)
{
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 ? st.st_mode & 07777 : 0;
}

// qxhost with its arguments, under a watchdog, after a shell line (umask, ulimit).
qxtest::ProcessResult HostAfter(const std::string& shell, const std::vector<std::string>& args,
                                const std::string* input = nullptr)
{
    std::vector<std::string> words = {"-c", shell + "; exec timeout 60 \"$0\" \"$@\"", QXHOST_PATH};
    words.insert(words.end(), args.begin(), args.end());
    return qxtest::RunProgram("sh", words, {}, input);
}

qxtest::ProcessResult Host(const std::vector<std::string>& args, const std::string* input = nullptr)
{
    return HostAfter("true", args, input);
}

// Several qxhost commands started at once; their results in order.
std::vector<qxtest::ProcessResult> HostTogether(const std::vector<std::vector<std::string>>& commands)
{
    qxtest::TempDir runs;
    std::string script;
    for (std::size_t i = 0; i < commands.size(); ++i) {
        const std::string base = runs.file(std::to_string(i));
        script += "( \"$0\"";
        for (const std::string& arg : commands[i]) {
            std::string quoted = "'";
            for (char c : arg)
                quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
            script += " " + quoted + "'";
        }
        script += " >'" + base + ".out' 2>'" + base + ".err' </dev/null; echo $? >'" + base + ".rc' ) &\n";
    }
    script += "wait\n";
    qxtest::RunProgram("sh", {"-c", script, QXHOST_PATH});
    std::vector<qxtest::ProcessResult> results;
    for (std::size_t i = 0; i < commands.size(); ++i) {
        const std::string base = runs.file(std::to_string(i));
        qxtest::ProcessResult result;
        result.exitCode = std::stoi(qxtest::ReadFile(base + ".rc"));
        result.out = qxtest::ReadFile(base + ".out");
        result.err = qxtest::ReadFile(base + ".err");
        results.push_back(result);
    }
    return results;
}

// A request of the shipped sample with the stage, the bill of quantities and the target.
std::string ImportRequest(const qxtest::TempDir& dir, const std::string& bill, const std::string& target)
{
    std::string text = qxtest::ReadFile(Request("工程量清单导招标"));
    text = std::regex_replace(text, std::regex("名称=\"工程量清单文件\" 值=\"[^\"]*\""),
                              "名称=\"工程量清单文件\" 值=\"" + HostForm(bill) + "\"");
    text = std::regex_replace(text, std::regex("名称=\"工程文件路径\" 值=\"[^\"]*\""),
                              "名称=\"工程文件路径\" 值=\"" + HostForm(target) + "\"");
    const std::string file = dir.file("requests/" + std::to_string(std::hash<std::string>()(bill + target)) + ".xml");
    qxtest::WriteFile(file, text);
    return file;
}

// A whole project: qxhost reads it.
bool OpensAsProject(const std::string& user, const std::string& file)
{
    return Host({"--user", user, "inspect", file, "--json"}).exitCode == 0;
}

class QxhostNothingLost : public ::testing::Test {
protected:
    qxtest::TempDir dir;
    std::string user = dir.file("user");
    std::string projects = dir.file("工程");

    void SetUp() override { fs::create_directories(projects); }
};

// Eight runs onto one name: the check before the wizard passes for all of them, and
// only the final step can tell. One project, created once; the others say it exists.
TEST_F(QxhostNothingLost, NewWithoutForceNeverReplacesAFileThatAppearedWhileItRan)
{
    for (const std::string& entry : {std::string(Entry), UserTemplateEntry(Product())}) {
        SCOPED_TRACE(entry);
        const std::string target = projects + "/同名.xmd";
        fs::remove(target);
        std::vector<std::vector<std::string>> runs;
        for (int i = 0; i < 8; ++i) {
            std::vector<std::string> run = {"--user", user, "new", "--wizard", entry, "--name", "同名", "--dir", projects};
            if (entry == Entry)
                run.insert(run.end(), {"--stage", "招标控制价"});
            runs.push_back(run);
        }
        int created = 0;
        for (const auto& result : HostTogether(runs)) {
            if (result.exitCode == 0) {
                ++created;
                EXPECT_EQ(result.out, target + "\n");
            } else {
                EXPECT_EQ(result.exitCode, 1) << result.err;
                EXPECT_TRUE(Has(result.err, "qxhost: 工程文件已存在：" + target + "（要替换它请加 --force）\n")) << result.err;
            }
        }
        EXPECT_EQ(created, 1);
        EXPECT_TRUE(OpensAsProject(user, target));
        EXPECT_TRUE(WorkingFiles(user).empty());
    }
}

// The bill named by its own path, by a hard link, by a symbolic link: the target is the
// bill itself, which the conversion would replace.
TEST_F(QxhostNothingLost, ATargetThatIsTheImportedBillIsRefusedAndTheBillStaysAsItWas)
{
    const std::string bill = projects + "/清单.xmd";
    fs::copy_file(ShippedBill(), bill);
    const std::string before = qxtest::ReadFile(bill);
    ASSERT_EQ(::link(bill.c_str(), (projects + "/硬链接.xmd").c_str()), 0);
    ASSERT_EQ(::symlink("清单.xmd", (projects + "/符号链接.xmd").c_str()), 0);
    for (const std::string& target : {bill, projects + "/硬链接.xmd", projects + "/符号链接.xmd"}) {
        SCOPED_TRACE(target);
        const auto result = Host({"--user", user, "create", ImportRequest(dir, bill, target), "--target", target});
        EXPECT_EQ(result.exitCode, 1);
        EXPECT_TRUE(Has(result.err, "新建工程: 新建工程文件不能是要导入的工程量清单文件本身：")) << result.err;
        EXPECT_EQ(qxtest::ReadFile(bill), before);
    }
    const auto forced = Host({"--user", user, "new", "--wizard", Entry, "--name", "清单", "--dir", projects, "--stage",
                              "工程量清单导招标", "--import", bill, "--force"});
    EXPECT_EQ(forced.exitCode, 1);
    EXPECT_TRUE(Has(forced.err, "新建工程文件不能是要导入的工程量清单文件本身")) << forced.err;
    EXPECT_EQ(qxtest::ReadFile(bill), before);
    EXPECT_TRUE(WorkingFiles(user).empty());
}

// An installation, a user template and a bill that are all read-only: the working
// copies are the program's own and can be saved.
TEST_F(QxhostNothingLost, ReadOnlyInputsCanBeUsed)
{
    const std::string home = dir.file("home");
    fs::copy(Product(), home, fs::copy_options::recursive);
    const std::string bill = dir.file("清单.xmd");
    fs::copy_file(ShippedBill(), bill);
    ASSERT_EQ(Host({"--home", home, "--user", user, "plugins"}).exitCode, 0); // the user's templates are seeded
    const auto readOnly = [](const fs::path& path) {
        fs::permissions(path, fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
    };
    for (const std::string& folder : {home, user + "/Template"})
        for (const auto& entry : fs::recursive_directory_iterator(folder))
            if (entry.is_regular_file())
                readOnly(entry.path());
    readOnly(bill);

    struct Row {
        const char* name;
        std::vector<std::string> args;
    };
    const Row rows[] = {
        {"template", {"create", Request("招标控制价"), "--target", projects + "/模板.xmd"}},
        {"bill", {"create", ImportRequest(dir, bill, projects + "/导入.xmd"), "--target", projects + "/导入.xmd"}},
        {"user template", {"new", "--wizard", UserTemplateEntry(home), "--name", "用户模板", "--dir", projects}},
        {"import check", {"new", "--wizard", Entry, "--name", "导入检查", "--dir", projects, "--stage", "工程量清单导招标",
                          "--import", bill}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        std::vector<std::string> args = {"--home", home, "--user", user};
        args.insert(args.end(), row.args.begin(), row.args.end());
        const auto result = Host(args);
        EXPECT_EQ(result.exitCode, 0) << result.err;
        EXPECT_EQ(result.err, "");
    }
    EXPECT_EQ(qxtest::ReadFile(bill), qxtest::ReadFile(ShippedBill()));
    EXPECT_TRUE(WorkingFiles(user).empty());
}

// Under umask 077 every new project is the user's alone; a replaced project keeps its
// mode, owner and group.
TEST_F(QxhostNothingLost, NewFilesFollowTheUmaskAndReplacedOnesKeepModeOwnerAndGroup)
{
    struct Row {
        const char* name;
        std::vector<std::string> args;
        std::string target;
    };
    const std::vector<Row> rows = {
        {"create", {"create", Request("招标控制价"), "--target", projects + "/a.xmd"}, projects + "/a.xmd"},
        {"new", {"new", "--wizard", Entry, "--name", "b", "--dir", projects, "--stage", "招标控制价", "--force"},
         projects + "/b.xmd"},
        {"user template", {"new", "--wizard", UserTemplateEntry(Product()), "--name", "c", "--dir", projects, "--force"},
         projects + "/c.xmd"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        std::vector<std::string> args = {"--user", user};
        args.insert(args.end(), row.args.begin(), row.args.end());
        auto result = HostAfter("umask 077", args);
        ASSERT_EQ(result.exitCode, 0) << result.err;
        EXPECT_EQ(ModeOf(row.target), 0600u);

        ASSERT_EQ(::chmod(row.target.c_str(), 0640), 0);
        const bool root = ::geteuid() == 0;
        if (root) {
            ASSERT_EQ(::chown(row.target.c_str(), 65534, 65534), 0);
        }
        result = HostAfter("umask 022", args);
        ASSERT_EQ(result.exitCode, 0) << result.err;
        EXPECT_EQ(ModeOf(row.target), 0640u);
        struct stat st {};
        ASSERT_EQ(::stat(row.target.c_str(), &st), 0);
        if (root) {
            EXPECT_EQ(st.st_uid, 65534u);
            EXPECT_EQ(st.st_gid, 65534u);
        }
    }
}

// Eight commands of one user at once, each with work of its own: all succeed, and the
// choices each remembered are in the configuration. Creations change no configuration
// and never write it.
TEST_F(QxhostNothingLost, ConcurrentCommandsOfOneUserSucceedAndTheirChoicesAreKept)
{
    std::vector<std::vector<std::string>> news;
    const char* const locations[] = {"上海", "江苏", "浙江", "安徽", "福建", "江西", "湖北", "湖南"};
    for (int i = 0; i < 8; ++i)
        news.push_back({"--user", user, "new", "--wizard", Entry, "--name", "站" + std::to_string(i), "--dir", projects,
                        "--stage", "招标控制价", "--set", std::string("工程所在地=") + locations[i]});
    for (const auto& result : HostTogether(news))
        EXPECT_EQ(result.exitCode, 0) << result.err;
    const std::string config = qxtest::ReadFile(user + "/config/userconfig.xml");
    EXPECT_TRUE(Has(config, "key=\"变电新建工程阶段\" value=\"招标控制价\"")) << config;

    const std::string other = dir.file("other");
    std::vector<std::vector<std::string>> creates;
    for (int i = 0; i < 8; ++i)
        creates.push_back({"--user", other, "create", Request("招标控制价"), "--target", projects + "/c" + std::to_string(i) + ".xmd"});
    for (const auto& result : HostTogether(creates)) {
        EXPECT_EQ(result.exitCode, 0) << result.err;
        EXPECT_EQ(result.err, "");
    }
    EXPECT_FALSE(qxtest::Exists(other + "/config/userconfig.xml")) << "nothing to remember, nothing written";
}

// A configuration whose folder is a file cannot be written: the command says so when it
// starts, goes on with the defaults, and makes the project.
TEST_F(QxhostNothingLost, AConfigurationThatCannotBeWrittenIsSaidAtTheStart)
{
    qxtest::WriteFile(user + "/config", "a file where the folder belongs");
    const auto result = Host({"--user", user, "new", "--wizard", Entry, "--name", "站", "--dir", projects, "--stage", "招标控制价"});
    EXPECT_EQ(result.exitCode, 0) << result.err;
    EXPECT_EQ(result.out, projects + "/站.xmd\n");
    EXPECT_TRUE(Has(result.err, "qxhost: 警告：配置文件夹 " + user + "/config 不是文件夹，不能使用；本次按默认设置运行，本次的选择不会保存"))
        << result.err;
    EXPECT_EQ(qxtest::ReadFile(user + "/config"), "a file where the folder belongs");
    EXPECT_TRUE(OpensAsProject(user, projects + "/站.xmd"));
}

// A write that fails at the end (the disk filled meanwhile) still fails the command.
TEST_F(QxhostNothingLost, AChangedConfigurationThatCannotBeWrittenAtTheEndFailsTheCommand)
{
    const std::string config = user + "/config/userconfig.xml";
    qxtest::WriteFile(config, "<UserConfig/>");
    // The folder's lock held by another writer for longer than the save waits.
    const pid_t holder = ::fork();
    if (holder == 0) {
        const int fd = ::open((user + "/config").c_str(), O_RDONLY | O_DIRECTORY);
        ::flock(fd, LOCK_EX);
        ::sleep(30);
        ::_exit(0);
    }
    ::usleep(200 * 1000);
    const auto result = Host({"--user", user, "new", "--wizard", Entry, "--name", "站", "--dir", projects, "--stage", "招标控制价"});
    ::kill(holder, SIGKILL);
    ::waitpid(holder, nullptr, 0);
    EXPECT_EQ(result.exitCode, 1);
    EXPECT_EQ(result.out, projects + "/站.xmd\n");
    EXPECT_TRUE(Has(result.err, "qxhost: 无法保存用户配置 " + config + "（")) << result.err;
    EXPECT_EQ(qxtest::ReadFile(config), "<UserConfig/>");
    EXPECT_TRUE(OpensAsProject(user, projects + "/站.xmd"));
}

// A run killed while its working copies exist (SIGKILL at the first delete) leaves them;
// the next start of any command removes them, in the temporary and the share data
// folder, and nothing else. A run stopped by the file size limit is no killed run: it
// says "文件太大" and removes its own copy.
TEST_F(QxhostNothingLost, LeftoversOfKilledRunsAreRemovedAtTheNextStart)
{
    const std::string bill = dir.file("清单.xmd");
    fs::copy_file(ShippedBill(), bill);
    const std::string target = projects + "/导入.xmd";
    const std::vector<std::string> create = {"--user", user, "create", ImportRequest(dir, bill, target), "--target", target};
    std::vector<std::string> killed = {"-f", "-o", "/dev/null", "-e", "trace=unlink,unlinkat", "-e",
                                       "inject=unlink,unlinkat:signal=SIGKILL:when=1", QXHOST_PATH};
    killed.insert(killed.end(), create.begin(), create.end());
    qxtest::RunProgram("strace", killed);
    ASSERT_FALSE(WorkingFiles(user).empty()) << "the killed run left its working copy";
    // The next run's start removes that one; its own copy outgrows the file size limit
    // (32 KiB: the bill is larger): the run fails saying so and leaves nothing.
    const auto limited = HostAfter("ulimit -f 64", create);
    EXPECT_EQ(limited.exitCode, 1) << "ended by a signal instead of a message: " << limited.err;
    EXPECT_TRUE(Has(limited.err, "文件太大")) << limited.err;
    EXPECT_TRUE(WorkingFiles(user).empty());
    EXPECT_FALSE(qxtest::Exists(target));

    qxtest::WriteFile(ShareDataFolder(user) + "/0A1B2C3D-4E5F-4A6B-8C7D-8E9F0A1B2C3D.trpt", "an import check's copy");
    qxtest::WriteFile(ShareDataFolder(user) + "/说明.txt", "the user's own");
    qxtest::WriteFile(TempFolder(user) + "/0a1b2c3d-4e5f-4a6b-8c7d-8e9f0a1b2c3d.trpt", "not of the program's form");
    const auto started = Host({"--user", user, "plugins"});
    ASSERT_EQ(started.exitCode, 0) << started.err;
    EXPECT_TRUE(WorkingFiles(user).empty());
    EXPECT_EQ(qxtest::ReadFile(ShareDataFolder(user) + "/说明.txt"), "the user's own");
    EXPECT_TRUE(qxtest::Exists(TempFolder(user) + "/0a1b2c3d-4e5f-4a6b-8c7d-8e9f0a1b2c3d.trpt"));
    EXPECT_TRUE(Has(LogText(user), "已删除此前中断的运行留下的")) << "the log says what was removed";
    EXPECT_EQ(qxtest::ReadFile(bill), qxtest::ReadFile(ShippedBill()));
}

// Only a path where nothing is keeps the plain creation; whatever else is not a regular
// file fails with what it is, and nothing is created.
TEST_F(QxhostNothingLost, AnImportPathThatIsNoRegularFileFailsSayingWhatItIs)
{
    fs::create_directories(dir.file("文件夹.xmd"));
    ASSERT_EQ(::mkfifo(dir.file("管道.xmd").c_str(), 0644), 0);
    ASSERT_EQ(::symlink("/dev/zero", dir.file("零.xmd").c_str()), 0);
    ASSERT_EQ(::symlink("环.xmd", dir.file("环.xmd").c_str()), 0);
    const std::pair<const char*, const char*> rows[] = {
        {"文件夹.xmd", "这是文件夹"},
        {"管道.xmd", "这是命名管道"},
        {"零.xmd", "这是字符设备"},
        {"环.xmd", "这是循环的符号链接"},
    };
    const std::string target = projects + "/导入.xmd";
    for (const auto& [name, kind] : rows) {
        SCOPED_TRACE(name);
        const auto result = Host({"--user", user, "create", ImportRequest(dir, dir.file(name), target), "--target", target});
        EXPECT_EQ(result.exitCode, 1);
        EXPECT_TRUE(Has(result.err, std::string("qxhost: 要导入的工程量清单不是普通文件（") + kind + "）：" + dir.file(name)))
            << result.err;
        EXPECT_FALSE(Has(result.err, "警告")) << result.err;
        EXPECT_FALSE(qxtest::Exists(target));
    }
    // An import of nothing is no plain creation: refused as the wizard refuses it.
    const auto missing = Host({"--user", user, "create", ImportRequest(dir, dir.file("没有.xmd"), target), "--target", target});
    EXPECT_EQ(missing.exitCode, 1) << missing.err;
    EXPECT_TRUE(Has(missing.err, "qxhost: 要导入的工程量清单文件不存在：" + dir.file("没有.xmd"))) << missing.err;
    EXPECT_FALSE(qxtest::Exists(target));
}

// A bill larger than any project the model opens is refused before it is copied.
TEST_F(QxhostNothingLost, AnOversizedBillIsRefusedBeforeItIsCopied)
{
    const std::string bill = dir.file("大.xmd");
    qxtest::WriteFile(bill, "");
    ASSERT_EQ(::truncate(bill.c_str(), off_t{300} << 20), 0); // sparse
    const std::string target = projects + "/导入.xmd";
    const auto result = Host({"--user", user, "create", ImportRequest(dir, bill, target), "--target", target});
    EXPECT_EQ(result.exitCode, 1);
    EXPECT_TRUE(Has(result.err, "qxhost: 要导入的工程量清单文件太大（314572800 字节，工程文件最多 268435456 字节）：" + bill))
        << result.err;
    EXPECT_TRUE(WorkingFiles(user).empty());
    EXPECT_FALSE(qxtest::Exists(target));
}

// The reason the file layer refused the target reaches the log.
TEST_F(QxhostNothingLost, ATargetRefusalLogsTheFileLayersReason)
{
    fs::create_directories(projects + "/文件夹.xmd");
    const auto result = Host({"--user", user, "create", Request("招标控制价"), "--target", projects + "/文件夹.xmd"});
    EXPECT_EQ(result.exitCode, 1);
    EXPECT_TRUE(Has(result.err, "新建工程: 无法保存新建的工程：" + HostForm(projects + "/文件夹.xmd") + "（目标是文件夹）"))
        << result.err;
    EXPECT_TRUE(Has(LogText(user), "无法覆盖，该工程可能正在被另一人或程序使用，请关闭任何可能使用该文件的程序，重新试一次；（the target is a folder）"))
        << LogText(user);
}

// One length limit for passwords wherever one is set, the same the password dialog's
// field takes; a line read from standard input is read only up to a bound.
TEST_F(QxhostNothingLost, APasswordLongerThanTheDialogTakesIsRefusedWhereItIsSet)
{
    const std::string file = projects + "/清单.xmd";
    ASSERT_EQ(Host({"--user", user, "project", "new", file}).exitCode, 0);
    const std::string before = qxtest::ReadFile(file);
    const std::string longest(256, 'a');
    const std::string longer(257, 'a');
    std::string emoji;
    for (int i = 0; i < 129; ++i)
        emoji += "\xF0\x9F\x98\x80"; // U+1F600: 258 UTF-16 code units
    const std::string endless = std::string(10 << 20, 'a') + "\n";
    struct Row {
        const char* name;
        std::vector<std::string> args;
        std::string input;
        int exitCode;
        const char* message;
    };
    const Row rows[] = {
        {"argument", {"project", "password", file, "--readonly", longer}, "", 2, "密码过长：最多 256 个字符"},
        {"characters beyond U+FFFF", {"project", "password", file, "--project", emoji}, "", 2, "这个有 258 个"},
        {"standard input", {"project", "password", file, "--readonly", "-"}, longer + "\n", 1, "密码过长：最多 256 个字符"},
        {"a line without end", {"project", "password", file, "--readonly", "-"}, endless, 1, "一行超过 4096 字节"},
        {"new --password", {"new", "--wizard", Entry, "--name", "a", "--dir", projects, "--password", longer}, "", 2,
         "--password 的密码过长"},
        {"new --password -", {"new", "--wizard", Entry, "--name", "b", "--dir", projects, "--stage", "工程量清单导招标",
                              "--import", file, "--password", "-"}, endless, 1, "一行超过 4096 字节"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        std::vector<std::string> args = {"--user", user};
        args.insert(args.end(), row.args.begin(), row.args.end());
        const auto result = Host(args, &row.input);
        EXPECT_EQ(result.exitCode, row.exitCode) << result.err;
        EXPECT_TRUE(Has(result.err, row.message)) << result.err;
        EXPECT_EQ(qxtest::ReadFile(file), before);
    }
    EXPECT_EQ(qxtest::FolderNames(projects), std::vector<std::string>{"清单.xmd"});
    const std::string input = longest + "\n";
    const auto set = Host({"--user", user, "project", "password", file, "--readonly", "-"}, &input);
    EXPECT_EQ(set.exitCode, 0) << set.err;

    // --password TEXT is visible to every user of the machine: the help says so.
    const auto help = Host({"new", "--help"});
    EXPECT_TRUE(Has(help.out, "进程列表")) << help.out;
    EXPECT_TRUE(Has(help.out, "请用 --password -")) << help.out;
}

} // namespace
