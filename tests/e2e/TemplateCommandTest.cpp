/*
 * Drives the qxhost program from outside, through its template, wizards, project and new commands,
 * and judges it by exit code, printed text and the files left on disk. One test runs a table of
 * command lines in sequence over a single user folder, so each row sees what the earlier rows
 * saved, renamed or removed. The other saves one template, compares its text with the sample
 * project by counting and searching for substrings, then makes a project from it and checks that
 * too. Each test has its own temporary folders, and both read the same sample from the source
 * tree.
 */
#include "HostProcess.h"
#include "TestEnv.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

const std::string ProductHome = qxtest::SourceDir() + "/product";
const std::string SampleBid = qxtest::SourceDir() + "/examples/某220kV变电站新建工程（投标报价）.xmd";

// Counts non-overlapping matches: the search resumes after the whole match, so "aa" occurs once in
// "aaa". The part must not be empty, or the search would find the same position forever.
std::size_t Occurrences(const std::string& text, const std::string& part)
{
    std::size_t n = 0;
    for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + part.size()))
        ++n;
    return n;
}

// qxhost template as a user runs it, one step after the other on one user folder: what
// each says on standard output and standard error, and its exit code.
TEST(QxhostTemplate, SavesListsRenamesAndRemovesTemplatesAndRefusesWhatWouldLoseOrHarmAFile)
{
    qxtest::TempDir user;
    qxtest::TempDir work;
    const std::string folder = user.file("Template/用户模板/工程模板");
    const std::string locked = work.file("有密码.xmd");
    // The password goes on a copy, so the shared sample stays without one and can still be saved
    // as a template by the rows below.
    qxtest::WriteFile(locked, qxtest::ReadFile(SampleBid));
    ASSERT_EQ(qxtest::RunHost(user.path(), {"--home", ProductHome, "project", "password", locked, "--project", "口令"}).exitCode, 0);
    // Read after the password is set, so the comparison at the end covers only what the refused
    // save might do.
    const std::string lockedBytes = qxtest::ReadFile(locked);
    struct Step {
        std::vector<std::string> words;
        int exit;
        std::string out; // a part of standard output ("" for none expected)
        std::string err; // a part of standard error
    };
    // Order matters: 投标样板 is saved, refused as a duplicate, replaced with --force, renamed to 城东样板
    // and then removed by its path. No row saves 某220kV变电站新建工程, yet it must already be there for
    // the second rename to be refused. Exit code 1 goes with requests refused for the state of
    // files or templates, 2 with words the command line does not accept, such as a name of 61
    // characters where 60 are allowed.
    const Step steps[] = {
        {{"template", "save", SampleBid, "--name", "投标样板"}, 0,
         "已存为用户工程模板“投标样板”：" + folder + "/投标样板.xmd", ""},
        {{"template", "save", SampleBid, "--name", "投标样板"}, 1, "",
         "已有同名的用户工程模板：" + folder + "/投标样板.xmd（要替换它请加 --force）"},
        {{"template", "save", SampleBid, "--name", "投标样板.xmd", "--force"}, 0, "“投标样板”", ""},
        {{"template", "list"}, 0,
         "投标样板\t" + folder + "/投标样板.xmd\t新建 变电站工程 投标报价（2014版） 220kV Ⅰ类地区\n", ""},
        // An entry of the new-project dialog at once.
        {{"wizards", "--filter", "tbyb"}, 0, folder + "/投标样板.xmd\t用户工程模板\t投标样板\txmd\t", ""},
        {{"template", "rename", "投标样板", "城东样板"}, 0, "已把用户工程模板“投标样板”改名为“城东样板”", ""},
        {{"template", "rename", "城东样板", "某220kV变电站新建工程"}, 1, "", "已有同名的用户工程模板"},
        {{"template", "rename", "没有的", "甲"}, 1, "", "没有名为“没有的”的用户工程模板（qxhost template list 列出全部）"},
        {{"template", "remove", "/etc/passwd"}, 1, "", "不是用户工程模板：/etc/passwd（用户工程模板在 " + folder + " 中）"},
        {{"template", "remove", folder + "/城东样板.xmd"}, 0, "已删除用户工程模板“城东样板”", ""},
        {{"template", "list"}, 0, "某220kV变电站新建工程\t", ""},
        {{"template", "save", work.file("没有.xmd")}, 1, "", "工程文件不存在：" + work.file("没有.xmd")},
        {{"template", "save", work.path()}, 1, "", "不是工程文件（文件夹）"},
        {{"template", "save", "/etc/passwd", "--name", "口令表"}, 1, "", "不能存为用户工程模板"},
        {{"template", "save", locked}, 1, "", "工程设有工程密码，不能存为用户工程模板：" + locked},
        {{"template", "save", SampleBid, "--name", "甲/乙"}, 2, "", "用户工程模板的名称不能含有路径分隔符"},
        {{"template", "save", SampleBid, "--name", std::string(61, 'a')}, 2, "", "最多 60 个字符"},
        {{"template", "rename", "城东样板"}, 2, "", "缺少模板与它的新名称"},
        {{"template", "remove", "甲", "乙"}, 2, "", "多余的参数 乙"},
        {{"template", "list", "--force"}, 2, "", "template list 没有选项 --force"},
        {{"template", "copy"}, 2, "", "未知操作 copy"},
        {{"template"}, 2, "", "缺少操作"},
    };
    for (const Step& step : steps) {
        std::string shown;
        for (const std::string& word : step.words)
            shown += word + " ";
        SCOPED_TRACE(shown);
        std::vector<std::string> args = {"--home", ProductHome};
        args.insert(args.end(), step.words.begin(), step.words.end());
        const auto result = qxtest::RunHost(user.path(), args);
        EXPECT_EQ(result.exitCode, step.exit) << result.err;
        // An empty part leaves that stream unchecked.
        if (!step.out.empty()) {
            EXPECT_NE(result.out.find(step.out), std::string::npos) << result.out;
        }
        if (!step.err.empty()) {
            EXPECT_NE(result.err.find(step.err), std::string::npos) << result.err;
        }
    }
    EXPECT_EQ(qxtest::ReadFile(locked), lockedBytes) << "a refused project is left as it was";
    // The refused saves must leave no file behind either, whether the name would come from the
    // project file or from --name.
    EXPECT_FALSE(qxtest::Exists(folder + "/有密码.xmd"));
    EXPECT_FALSE(qxtest::Exists(folder + "/口令表.xmd"));
    EXPECT_TRUE(qxtest::Exists(folder + "/某220kV变电站新建工程.xmd")) << "the template of the refused rename stays";
}

// A template keeps the project's bill items and their quantities, and leaves out what was
// the project's own: its owner, its dates, the bill it was imported from and the marks of
// the imported items. The project stays as it was; a project made from the template is
// the template's under the new name.
TEST(QxhostTemplate, ASavedTemplateKeepsTheItemsAndLeavesTheProjectsOwnStampsOut)
{
    qxtest::TempDir user;
    qxtest::TempDir projects;
    const std::string before = qxtest::ReadFile(SampleBid);
    // Without import marks in the sample, the check below that they are gone would pass without
    // proving anything.
    ASSERT_GT(Occurrences(before, "BidImport=\"1\""), 0u);
    const auto saved = qxtest::RunHost(user.path(), {"--home", ProductHome, "template", "save", SampleBid, "--name", "样板"});
    ASSERT_EQ(saved.exitCode, 0) << saved.err;
    EXPECT_EQ(qxtest::ReadFile(SampleBid), before);
    const std::string file = user.file("Template/用户模板/工程模板/样板.xmd");
    const std::string made = qxtest::ReadFile(file);
    // The space after the tag name keeps longer tag names out of the count, as the one before
    // Quantity does for attributes that merely end in it.
    EXPECT_EQ(Occurrences(made, "<BillItem "), Occurrences(before, "<BillItem "));
    EXPECT_EQ(Occurrences(made, " Quantity=\""), Occurrences(before, " Quantity=\""));
    for (const char* gone : {"BidImport=\"1\"", "TenderImport=\"1\"", "Key=\"建设单位\"", "Key=\"创建日期\"",
                             "Key=\"工程量清单名称\"", "Key=\"工程量清单转换\""})
        EXPECT_EQ(made.find(gone), std::string::npos) << gone;
    // The name given to --name replaces the project's own name inside the file as well.
    EXPECT_NE(made.find("Key=\"工程名称\" Value=\"样板\""), std::string::npos);

    // The template is passed to --wizard by its file path.
    const auto created = qxtest::RunHost(
        user.path(), {"--home", ProductHome, "new", "--wizard", file, "--name", "城东站", "--dir", projects.path()});
    ASSERT_EQ(created.exitCode, 0) << created.err;
    const std::string project = qxtest::ReadFile(projects.file("城东站.xmd"));
    EXPECT_NE(project.find("Key=\"工程名称\" Value=\"城东站\""), std::string::npos);
    EXPECT_EQ(Occurrences(project, "<BillItem "), Occurrences(before, "<BillItem "));
}

} // namespace
