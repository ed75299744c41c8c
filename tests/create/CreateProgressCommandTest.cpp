// qxhost create --progress: the example requests created through the registered service
// on its worker thread, behind the progress dialog drawn offscreen.

#include "HostProcess.h"
#include "TestEnv.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace {

std::string Home()
{
    return qxtest::SourceDir() + "/tests/create/data/home";
}

qxtest::ProcessResult Create(const qxtest::TempDir& dir, std::vector<std::string> words)
{
    words.insert(words.begin(), {"--home", Home(), "create"});
    // No window system: the dialog is drawn offscreen and its progress is printed.
    return qxtest::RunHost(dir.file("user"), words, {"DISPLAY=", "WAYLAND_DISPLAY=", "QT_QPA_PLATFORM="});
}

TEST(QxhostCreateProgress, CreatesEveryExampleRequestsProjectBehindTheDialog)
{
    int requests = 0;
    for (const auto& entry : std::filesystem::directory_iterator(qxtest::SourceDir() + "/tests/create/data/requests")) {
        if (entry.path().extension() != ".xml")
            continue;
        ++requests;
        const std::string name = entry.path().stem().string();
        qxtest::TempDir dir;
        const std::string target = dir.file(name + ".xmd");
        qxtest::ProcessResult created = Create(dir, {entry.path().string(), "--progress", "--target", target});
        ASSERT_EQ(created.exitCode, 0) << name << "\n" << created.err;
        EXPECT_EQ(created.out, target + "\n") << name;
        EXPECT_TRUE(std::filesystem::is_regular_file(target)) << name;
        // The dialog closes as soon as the creation is done: its last state is still printed.
        EXPECT_NE(created.err.find("进度：正在新建工程，请稍候...（30/30）"), std::string::npos) << name << "\n" << created.err;
        EXPECT_EQ(created.err.find("qxhost:"), std::string::npos) << name << "\n" << created.err;

        qxtest::ProcessResult inspected = qxtest::RunHost(dir.file("user"), {"inspect", target, "--json"});
        ASSERT_EQ(inspected.exitCode, 0) << inspected.err;
        EXPECT_NE(inspected.out.find("{\"key\": \"工程名称\", \"value\": \"" + name + "\"}"), std::string::npos)
            << name << "\n" << inspected.out;
    }
    EXPECT_GT(requests, 0);
}

TEST(QxhostCreateProgress, AFailedCreationShowsItsMessageAndExitsOneWithoutATarget)
{
    qxtest::TempDir dir;
    qxtest::WriteFile(dir.file("请求.xml"), "<NewProjectInfo><Item 名称=\"TemplatePath\" 值=\"没有\\\"/></NewProjectInfo>");
    const std::string target = dir.file("不应存在.xmd");
    qxtest::ProcessResult created = Create(dir, {dir.file("请求.xml"), "--target", target, "--progress"});
    EXPECT_EQ(created.exitCode, 1);
    EXPECT_EQ(created.out, "");
    EXPECT_NE(created.err.find("新建工程: 工程模板不存在！"), std::string::npos) << created.err;
    EXPECT_NE(created.err.find("qxhost: 未能新建工程"), std::string::npos) << created.err;
    EXPECT_FALSE(std::filesystem::exists(target));
}

} // namespace
