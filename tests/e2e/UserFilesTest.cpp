// The files qxhost keeps in the user's folders when they are not what it left: a log
// that is a link to someone else's file, a log folder everyone may write, and a user
// configuration that is damaged, huge, a link, read-only or a folder. Every command goes
// on, the user hears once what was done, and no file is lost, followed or changed but
// the program's own.

#include "HostProcess.h"
#include "TestEnv.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>

#include <sys/stat.h>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;

const char* const UserFilesEntry = "qd.newwizard.tb";

bool Contains(const std::string& text, const std::string& part)
{
    return text.find(part) != std::string::npos;
}

struct stat StatNoFollow(const std::string& path)
{
    struct stat st {};
    ::lstat(path.c_str(), &st);
    return st;
}

std::vector<std::string> NewProject(const std::string& user, const std::string& folder, const std::string& name)
{
    return {"--user", user, "new", "--wizard", UserFilesEntry, "--name", name, "--dir", folder, "--stage", "招标控制价"};
}

// A log whose name is a link to another's file: the file keeps its mode and content,
// nothing is logged, the user hears why, and -v says no log was written.
TEST(QxhostUserFiles, ALinkInTheLogsPlaceIsNotFollowed)
{
    qxtest::TempDir dir;
    const std::string user = dir.file("user");
    const std::string theirs = dir.file("theirs.txt");
    qxtest::WriteFile(theirs, "someone's file\n");
    ASSERT_EQ(::chmod(theirs.c_str(), 0644), 0);
    fs::create_directories(user + "/log");
    ASSERT_EQ(::symlink(theirs.c_str(), (user + "/log/qxhost.log").c_str()), 0);

    const qxtest::ProcessResult result = qxtest::RunProgram(QXHOST_PATH, {"--user", user, "-v", "plugins"});
    EXPECT_EQ(result.exitCode, 0) << result.err;
    EXPECT_EQ(qxtest::ReadFile(theirs), "someone's file\n");
    EXPECT_EQ(StatNoFollow(theirs).st_mode & 07777, 0644u);
    EXPECT_TRUE(S_ISLNK(StatNoFollow(user + "/log/qxhost.log").st_mode));
    EXPECT_TRUE(Contains(result.err, "qxhost: 警告：日志文件 " + user + "/log/qxhost.log 是符号链接，不经由它写日志"))
        << result.err;
    EXPECT_TRUE(Contains(result.err, "qxhost: 没有写日志：")) << result.err;
    EXPECT_FALSE(Contains(result.err, "qxhost: 日志文件：")) << result.err;
}

// The program's own folders in the user's space are the user's alone: one everybody may
// write is made private, and said so once.
TEST(QxhostUserFiles, FoldersOthersMayWriteAreMadePrivate)
{
    qxtest::TempDir dir;
    const std::string user = dir.file("user");
    for (const char* folder : {"log", "temp", "ShareData", "config"}) {
        fs::create_directories(user + "/" + folder);
        ASSERT_EQ(::chmod((user + "/" + folder).c_str(), 0777), 0);
    }
    const qxtest::ProcessResult first = qxtest::RunHost(user, {"plugins"});
    EXPECT_EQ(first.exitCode, 0) << first.err;
    for (const char* folder : {"log", "temp", "ShareData", "config"}) {
        SCOPED_TRACE(folder);
        EXPECT_EQ(StatNoFollow(user + "/" + folder).st_mode & 07777, 0700u);
        EXPECT_TRUE(Contains(first.err, user + "/" + folder + " 原来其他用户也能写入，已改为只有你能访问")) << first.err;
    }
    const qxtest::ProcessResult second = qxtest::RunHost(user, {"plugins"});
    EXPECT_EQ(second.err, "") << "said once";
}

// Root running qxhost over another user's folders does not follow what that user put
// there: the working copies' folder of another user is refused before anything starts.
TEST(QxhostUserFiles, AnotherUsersWorkingCopyFolderIsRefused)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "giving a folder to another user needs root";
    qxtest::TempDir dir;
    const std::string user = dir.file("user");
    fs::create_directories(user + "/temp");
    ASSERT_EQ(::chown((user + "/temp").c_str(), 5555, 5555), 0);
    const qxtest::ProcessResult result = qxtest::RunHost(user, {"plugins"});
    EXPECT_EQ(result.exitCode, 1);
    EXPECT_TRUE(Contains(result.err, "qxhost: 临时文件夹 " + user + "/temp 属于另一个用户")) << result.err;
}

// The user configuration as a user may leave it. Each command goes on with what could be
// read (the defaults otherwise), the project is made, the user hears once what was done,
// and afterwards no byte of the user's is lost.
TEST(QxhostUserFiles, EveryCommandGoesOnWhateverTheConfigurationIs)
{
    struct Row {
        const char* name;
        std::function<void(const std::string& config, const std::string& elsewhere)> make;
        const char* said; // part of the one warning; "" for none
        std::function<void(const std::string& config, const std::string& elsewhere)> after;
    };
    const std::string cut = "<UserConfig><Entry key=\"变电电压等级\" value=\"220kV\"/><Entry key=\"变";
    const auto remembered = [](const std::string& file) {
        return qxtest::Exists(file) && Contains(qxtest::ReadFile(file), "新建工程阶段");
    };
    const Row rows[] = {
        {"cut",
         [&](const std::string& config, const std::string&) { qxtest::WriteFile(config, cut); },
         "无法读取：文件不完整",
         [&](const std::string& config, const std::string&) {
             const std::string aside = config.substr(0, config.size() - 4) + ".damaged.xml";
             EXPECT_EQ(qxtest::ReadFile(aside), cut) << "kept whole";
             EXPECT_TRUE(remembered(config)) << "a new configuration with this run's choices";
         }},
        {"huge",
         [&](const std::string& config, const std::string&) {
             qxtest::WriteFile(config, "<UserConfig>");
             ASSERT_EQ(::truncate(config.c_str(), 200ll << 20), 0);
         },
         "文件太大",
         [&](const std::string& config, const std::string&) {
             const std::string aside = config.substr(0, config.size() - 4) + ".damaged.xml";
             EXPECT_EQ(StatNoFollow(aside).st_size, 200ll << 20) << "renamed, not copied";
             EXPECT_LT(StatNoFollow(aside).st_blocks, 1024) << "still sparse: nothing was written";
             EXPECT_EQ(qxtest::FolderNames(fs::path(config).parent_path().string()),
                       (std::vector<std::string>{"userconfig.damaged.xml", "userconfig.xml"}))
                 << "no copy";
         }},
        {"a link to the user's dotfiles",
         [&](const std::string& config, const std::string& elsewhere) {
             qxtest::WriteFile(elsewhere, "<UserConfig><Entry key=\"变电电压等级\" value=\"500kV\"/></UserConfig>");
             fs::create_directories(fs::path(config).parent_path());
             ASSERT_EQ(::symlink(elsewhere.c_str(), config.c_str()), 0);
         },
         "",
         [&](const std::string& config, const std::string& elsewhere) {
             EXPECT_TRUE(S_ISLNK(StatNoFollow(config).st_mode)) << "the link stays";
             EXPECT_TRUE(remembered(elsewhere)) << "written in place of the file it names";
             EXPECT_TRUE(Contains(qxtest::ReadFile(elsewhere), "500kV"));
         }},
        {"a link to nothing",
         [&](const std::string& config, const std::string& elsewhere) {
             fs::create_directories(fs::path(config).parent_path());
             ASSERT_EQ(::symlink(elsewhere.c_str(), config.c_str()), 0);
         },
         "",
         [&](const std::string& config, const std::string& elsewhere) {
             EXPECT_TRUE(S_ISLNK(StatNoFollow(config).st_mode));
             EXPECT_TRUE(remembered(elsewhere)) << "the file the link names is made";
         }},
        {"read-only",
         [&](const std::string& config, const std::string&) {
             qxtest::WriteFile(config, "<UserConfig><Entry key=\"变电电压等级\" value=\"500kV\"/></UserConfig>");
             ASSERT_EQ(::chmod(config.c_str(), 0444), 0);
         },
         "是只读的",
         [&](const std::string& config, const std::string&) {
             EXPECT_EQ(qxtest::ReadFile(config), "<UserConfig><Entry key=\"变电电压等级\" value=\"500kV\"/></UserConfig>");
             EXPECT_EQ(StatNoFollow(config).st_mode & 07777, 0444u);
         }},
        {"a folder",
         [&](const std::string& config, const std::string&) { fs::create_directories(config); },
         "不是普通文件（这是文件夹）",
         [&](const std::string& config, const std::string&) { EXPECT_TRUE(fs::is_directory(config)); }},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        qxtest::TempDir dir;
        const std::string user = dir.file("user");
        const std::string config = user + "/config/userconfig.xml";
        const std::string elsewhere = dir.file("dotfiles/qxhost.xml");
        fs::create_directories(dir.file("dotfiles"));
        row.make(config, elsewhere);

        const qxtest::ProcessResult created = qxtest::RunProgram(QXHOST_PATH, NewProject(user, dir.file("工程"), "站"));
        EXPECT_EQ(created.exitCode, 0) << created.err;
        EXPECT_EQ(created.out, dir.file("工程") + "/站.xmd\n");
        if (*row.said) {
            EXPECT_TRUE(Contains(created.err, "qxhost: 警告：用户配置 " + config)) << created.err;
            EXPECT_TRUE(Contains(created.err, row.said)) << created.err;
        } else {
            EXPECT_FALSE(Contains(created.err, "用户配置")) << created.err;
        }
        row.after(config, elsewhere);
        // The other commands go on as well.
        for (const std::vector<std::string>& command : std::vector<std::vector<std::string>>{
                 {"--user", user, "wizards"},
                 {"--user", user, "plugins"},
                 {"--user", user, "render", "121", dir.file("121.png")},
                 {"--user", user, "create", qxtest::SourceDir() + "/examples/requests/某220kV变电站新建工程-招标控制价.xml",
                  "--target", dir.file("工程/请求.xmd")}}) {
            const qxtest::ProcessResult result = qxtest::RunProgram(QXHOST_PATH, command);
            EXPECT_EQ(result.exitCode, 0) << command[2] << ": " << result.err;
        }
    }
}

} // namespace
