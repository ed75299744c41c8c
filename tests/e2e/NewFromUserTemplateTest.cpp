// qxhost new with a user template's entry: the installation's shipped template, which a
// new user gets, becomes a stamped project; the template itself is never harmed.

#include "HostProcess.h"
#include "TestEnv.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <regex>

namespace {

const std::string TemplateName = "某220kV变电站新建工程.xmd";

std::string Home()
{
    return qxtest::SourceDir() + "/product";
}

// The entry's id: the template's path as the module sees it, below the installation.
std::string EntryId()
{
    std::string id = Home() + "/Template/用户模板/工程模板/" + TemplateName;
    std::replace(id.begin(), id.end(), '/', '\\');
    return id;
}

qxtest::ProcessResult Host(const qxtest::TempDir& dir, std::vector<std::string> words)
{
    words.insert(words.begin(), {"--home", Home()});
    return qxtest::RunHost(dir.file("user"), words);
}

bool IsEmptyFolder(const std::string& folder)
{
    std::error_code ec;
    return std::filesystem::is_empty(folder, ec) && !ec;
}

TEST(QxhostNewFromUserTemplate, CreatesAStampedCopyOfTheShippedTemplate)
{
    qxtest::TempDir dir;
    const std::string shipped = qxtest::ReadFile(Home() + "/Template/用户模板/工程模板/" + TemplateName);
    const std::string usersCopy = dir.file("user/Template/用户模板/工程模板/" + TemplateName);

    const auto created = Host(dir, {"new", "--wizard", EntryId(), "--name", "城东站", "--dir", dir.file("工程")});
    ASSERT_EQ(created.exitCode, 0) << created.err;
    const std::string target = dir.file("工程/城东站.xmd");
    EXPECT_EQ(created.out, target + "\n");

    const auto inspected = Host(dir, {"inspect", target, "--json"});
    ASSERT_EQ(inspected.exitCode, 0) << inspected.err;
    for (const char* expected : {"{\"key\": \"工程名称\", \"value\": \"城东站\"}", "\"itemType\": \"招标控制价\"",
                                 "{\"key\": \"电压等级\", \"value\": \"220kV\"}"})
        EXPECT_NE(inspected.out.find(expected), std::string::npos) << expected << "\n" << inspected.out;
    std::smatch date;
    ASSERT_TRUE(std::regex_search(inspected.out, date,
                                  std::regex("\\{\"key\": \"创建日期\", \"value\": \"([0-9]+)-([0-9]+)-([0-9]+)\"\\}")))
        << inspected.out;
    for (std::size_t part = 2; part <= 3; ++part)
        EXPECT_NE(date[part].str().front(), '0') << "no leading zeros: " << date[0];

    EXPECT_EQ(qxtest::ReadFile(usersCopy), shipped) << "the user's template is untouched";
    EXPECT_EQ(qxtest::ReadFile(Home() + "/Template/用户模板/工程模板/" + TemplateName), shipped);
    EXPECT_TRUE(IsEmptyFolder(dir.file("user/temp"))) << "no working copy left";
}

// A project from a user template is computed like every other new project: amounts a
// template holds that its own formulas do not give are not carried into the new project.
TEST(QxhostNewFromUserTemplate, TheNewProjectIsRecalculated)
{
    qxtest::TempDir dir;
    ASSERT_EQ(Host(dir, {"wizards"}).exitCode, 0);
    const std::string folder = dir.file("user/Template/用户模板/工程模板");
    std::string text = qxtest::ReadFile(folder + "/" + TemplateName);
    const std::string total = "<Row Code=\"HJ\" Serial=\"8\" Name=\"合计\" Formula=\"FBFX+CSXMF+QTXMF+GF+JC+SJ\" Amount=\"0\"";
    const std::size_t at = text.find(total);
    ASSERT_NE(at, std::string::npos) << "the template's total row";
    text.replace(at + total.size() - 2, 1, "1");
    qxtest::WriteFile(folder + "/改过的模板.xmd", text);
    const std::string id = folder + "/改过的模板.xmd"; // as qxhost wizards lists it

    const auto created = Host(dir, {"new", "--wizard", id, "--name", "城西站", "--dir", dir.file("工程")});
    ASSERT_EQ(created.exitCode, 0) << created.err;
    const auto summary = Host(dir, {"inspect", dir.file("工程/城西站.xmd"), "--summary"});
    ASSERT_EQ(summary.exitCode, 0) << summary.err;
    EXPECT_NE(summary.out.find("\n合计：未计价\n"), std::string::npos) << "the template's 1.00 元 is not kept\n" << summary.out;
}

TEST(QxhostNewFromUserTemplate, TheTemplateIsNeverReplacedByTheNewProject)
{
    qxtest::TempDir dir;
    ASSERT_EQ(Host(dir, {"wizards"}).exitCode, 0);
    const std::string folder = dir.file("user/Template/用户模板/工程模板");
    const std::string before = qxtest::ReadFile(folder + "/" + TemplateName);
    ASSERT_FALSE(before.empty());
    const std::vector<std::string> onTheTemplate = {"new", "--wizard", EntryId(), "--name", "某220kV变电站新建工程",
                                                    "--dir", folder};

    const auto refused = Host(dir, onTheTemplate);
    EXPECT_EQ(refused.exitCode, 1);
    EXPECT_NE(refused.err.find("工程文件已存在"), std::string::npos) << refused.err;

    // Forced, the module refuses: its copy goes over the template it holds.
    std::vector<std::string> forced = onTheTemplate;
    forced.push_back("--force");
    const auto failed = Host(dir, forced);
    EXPECT_EQ(failed.exitCode, 1);
    EXPECT_NE(failed.err.find("新建时拷贝用户工程模板发生错误。"), std::string::npos) << failed.err;
    EXPECT_EQ(failed.out, "");
    EXPECT_EQ(qxtest::ReadFile(folder + "/" + TemplateName), before);
    EXPECT_TRUE(IsEmptyFolder(dir.file("user/temp")));
}

TEST(QxhostNewFromUserTemplate, OptionsForPagesAreRefusedAndNothingIsCreated)
{
    qxtest::TempDir dir;
    const auto result = Host(dir, {"new", "--wizard", EntryId(), "--name", "A", "--dir", dir.file("工程"), "--stage",
                                   "招标控制价"});
    EXPECT_EQ(result.exitCode, 1);
    EXPECT_NE(result.err.find("不能用 --stage"), std::string::npos) << result.err;
    EXPECT_FALSE(qxtest::Exists(dir.file("工程/A.xmd")));
}

} // namespace

namespace {

// An installation whose System.xmd names no extension for user templates: every file of
// the folder is a template, and one saved without extension makes a name that ends in a dot. An existing file of
// that name is replaced only with --force.
TEST(QxhostNewFromUserTemplate, WithoutAnExtensionTheExistingTargetStillNeedsForce)
{
    qxtest::TempDir dir;
    const std::string home = dir.file("home");
    std::filesystem::copy(Home(), home, std::filesystem::copy_options::recursive);
    std::string system = qxtest::ReadFile(home + "/System.xmd");
    const std::string extension = "<用户工程模板>.xmd</用户工程模板>";
    ASSERT_NE(system.find(extension), std::string::npos);
    system.replace(system.find(extension), extension.size(), "<用户工程模板></用户工程模板>");
    qxtest::WriteFile(home + "/System.xmd", system);
    const auto run = [&](std::vector<std::string> words) {
        words.insert(words.begin(), {"--home", home});
        return qxtest::RunHost(dir.file("user"), words);
    };
    // A template saved without extension.
    qxtest::WriteFile(dir.file("user/Template/用户模板/工程模板/城西站"),
                      qxtest::ReadFile(Home() + "/Template/用户模板/工程模板/" + TemplateName));
    std::string id = home + "/Template/用户模板/工程模板/城西站";
    std::replace(id.begin(), id.end(), '/', '\\');
    const std::string target = dir.file("工程/城东站.");
    qxtest::WriteFile(target, "an earlier project");

    const auto refused = run({"new", "--wizard", id, "--name", "城东站", "--dir", dir.file("工程")});
    EXPECT_EQ(refused.exitCode, 1);
    EXPECT_NE(refused.err.find("工程文件已存在"), std::string::npos) << refused.err;
    EXPECT_EQ(qxtest::ReadFile(target), "an earlier project");

    const auto forced = run({"new", "--wizard", id, "--name", "城东站", "--dir", dir.file("工程"), "--force"});
    ASSERT_EQ(forced.exitCode, 0) << forced.err;
    EXPECT_EQ(forced.out, target + "\n");
    EXPECT_NE(qxtest::ReadFile(target), "an earlier project");
}

} // namespace
