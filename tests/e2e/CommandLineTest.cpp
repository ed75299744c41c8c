// The command-line conventions of qxhost (docs/cli.md) as a user meets them: one row
// per argument list, with the exit code, the line printed and the files afterwards.

#include "HostProcess.h"
#include "TestEnv.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <dirent.h>
#include <set>

namespace {

// In arguments, input and lines: {D} the row's folder, {F} an existing project in it,
// {N} a name free in it, {U} the user data folder, {R} the example requests.
struct Row {
    const char* name;
    std::vector<std::string> args;
    int exitCode;
    // Found in the first line of standard error; for exit 0, in standard output.
    std::string line;
    // Files of {D} afterwards besides the user folder (f.xmd is there before).
    std::set<std::string> files = {"f.xmd"};
    bool projectChanged = false;
    const char* input = nullptr;
};

void PrintTo(const Row& row, std::ostream* out)
{
    *out << row.name;
}

std::string Replace(std::string text, const std::string& dir)
{
    const std::pair<const char*, std::string> marks[] = {
        {"{F}", dir + "/f.xmd"}, {"{N}", dir + "/new.xmd"}, {"{U}", dir + "/user"}, {"{D}", dir},
        {"{R}", qxtest::SourceDir() + "/examples/requests"}};
    for (const auto& [mark, value] : marks)
        for (std::size_t at = text.find(mark); at != std::string::npos; at = text.find(mark, at + value.size()))
            text.replace(at, std::string(mark).size(), value);
    return text;
}

std::set<std::string> FilesIn(const std::string& dir)
{
    std::set<std::string> names;
    if (DIR* d = ::opendir(dir.c_str())) {
        while (dirent* entry = ::readdir(d))
            if (std::string name = entry->d_name; name != "." && name != ".." && name != "user")
                names.insert(name);
        ::closedir(d);
    }
    return names;
}

// The lines of standard error that are not warnings.
std::vector<std::string> ErrorLines(const std::string& text)
{
    std::vector<std::string> lines;
    for (std::size_t at = 0; at < text.size();) {
        const std::size_t end = std::min(text.find('\n', at), text.size());
        if (std::string line = text.substr(at, end - at); line.rfind("qxhost: 警告：", 0) != 0)
            lines.push_back(line);
        at = end + 1;
    }
    return lines;
}

const std::string kVerifierShaped = "$argon2id$v=19$m=65536,t=2,p=1$c29tZXNhbHRzb21lc2FsdA$aGFzaGhhc2hoYXNoaGFzaGhhc2hoYXNoaGFzaGhhc2g";

const Row kRows[] = {
    // Help answers on standard output, exits 0 and touches nothing.
    {"HostHelp", {"--help"}, 0, "用法：qxhost"},
    {"CommandHelp", {"inspect", "--help"}, 0, "inspect FILE [--json | --summary] [-v]"},
    {"SubcommandHelpCreatesNoProject", {"project", "new", "--help"}, 0, "project new FILE"},
    {"HelpAfterOtherWords", {"project", "set", "{F}", "a=b", "--help"}, 0, "project set FILE"},
    {"RenderHelp", {"render", "--help"}, 0, "TEMPLATE-ID OUT.png"},
    {"PluginsHelp", {"plugins", "--help"}, 0, "--check"},
    // The version answers on standard output and touches nothing.
    {"HostVersion", {"--version"}, 0, "qxhost 1.0.0\n"},
    {"HostVersionShort", {"-V"}, 0, "qxhost 1.0.0\n"},
    // Misuse: exit 2, the reason first, and no file touched.
    {"UnknownHostOption", {"--bogus"}, 2, "未知选项 --bogus"},
    {"UnknownCommand", {"bogus"}, 2, "未知命令 bogus"},
    {"HomeWithoutFolder", {"--home"}, 2, "选项 --home 需要一个目录"},
    {"ProjectAlone", {"project"}, 2, "缺少子命令"},
    {"UnknownSubcommand", {"project", "frob", "{F}"}, 2, "未知的子命令 frob"},
    {"NewWithoutFile", {"project", "new"}, 2, "缺少工程文件"},
    {"NewUnknownOption", {"project", "new", "{N}", "--colour"}, 2, "未知选项 --colour"},
    {"NewUnknownItemType", {"project", "new", "{N}", "--item-type", "报价单"}, 2, "未知的工程类型 报价单"},
    {"NewItemTypeWithoutValue", {"project", "new", "{N}", "--item-type"}, 2, "选项 --item-type 需要一个值"},
    {"NewWordWithoutEquals", {"project", "new", "{N}", "工程名称"}, 2, "信息项应写成 KEY=VALUE：工程名称"},
    {"NewPasswordAsItem", {"project", "new", "{N}", "工程密码=x"}, 2, "请用 qxhost project password"},
    {"SetWithoutPairs", {"project", "set", "{F}"}, 2, "没有要设置的信息项"},
    {"SetVersionAsItem", {"project", "set", "{F}", "保存软件版本=9.9"}, 2, "请用 qxhost project version"},
    {"SetBadPairAmongGood", {"project", "set", "{F}", "a=1", "=2"}, 2, "信息项应写成 KEY=VALUE：=2"},
    {"VersionNotANumber", {"project", "version", "{F}", "abc"}, 2, "版本号应为"},
    {"VersionOutOfRange", {"project", "version", "{F}", "2000.0.0"}, 2, "2000.0.0"},
    {"VersionTrailingDot", {"project", "version", "{F}", "2.0."}, 2, "版本号应为"},
    {"VersionMissing", {"project", "version", "{F}"}, 2, "缺少版本号"},
    {"VersionExtra", {"project", "version", "{F}", "2.0", "3.0"}, 2, "多了 1 个参数：3.0"},
    {"RestrictedNeitherOnNorOff", {"project", "restricted", "{F}", "yes"}, 2, "应为 on 或 off"},
    {"PasswordNothingToDo", {"project", "password", "{F}"}, 2, "没有要设置或去掉的密码"},
    {"PasswordEmpty", {"project", "password", "{F}", "--project", ""}, 2, "密码不能为空"},
    {"PasswordTwice", {"project", "password", "{F}", "--project", "a", "--remove-project"}, 2, "同一个密码只能给一次"},
    {"NewNameWithBackslash", {"project", "new", "{D}/a\\new.xmd"}, 2, "不能含反斜杠"},
    {"InspectNameWithBackslash", {"inspect", "{D}\\f.xmd"}, 2, "不能含反斜杠"},
    {"InspectWithoutFile", {"inspect"}, 2, "缺少工程文件"},
    {"InspectTwoFiles", {"inspect", "{F}", "{N}"}, 2, "多了 1 个参数：{N}"},
    {"InspectUnknownOption", {"inspect", "--bogus", "{F}"}, 2, "未知选项 --bogus"},
    {"RenderExtraArgument", {"render", "121", "{D}/a.png", "extra"}, 2, "多了 1 个参数：extra"},
    {"RenderWithoutOutput", {"render", "121"}, 2, "缺少输出文件"},
    {"RenderNotAnId", {"render", "x1", "{D}/a.png"}, 2, "模板编号应为十进制数字"},
    {"RenderJpeg", {"render", "121", "{D}/a.jpg"}, 2, "只能写 PNG 图片"},
    {"PluginsExtra", {"plugins", "extra"}, 2, "多余的参数 extra"},
    {"FlagWithAValue", {"project", "new", "{N}", "--force=yes"}, 2, "选项 --force 不带值"},
    {"GlobalOptionWithoutItsValue", {"--home="}, 2, "选项 --home 需要一个目录"},
    {"QuietAndVerbose", {"-q", "plugins", "--verbose"}, 2, "不能同用"},
    {"RenderListWithAnId", {"render", "--list", "121"}, 2, "--list 不带参数"},
    // Names: one set of rules, checked before anything starts (docs/cli.md, "Names").
    {"NewBlankName", {"new", "--wizard", "qd.newwizard.tb", "--name", " \u3000", "--dir", "{D}"}, 2, "工程名称不能为空白"},
    {"NewWindowsCharacter", {"new", "--wizard", "qd.newwizard.tb", "--name", "甲|乙", "--dir", "{D}"}, 2,
     "工程名称不能含有“|”（Windows 的文件名不允许"},
    {"NewControlCharacter", {"new", "--wizard", "qd.newwizard.tb", "--name", "a\x01" "b", "--dir", "{D}"}, 2,
     "控制字符或 XML 文件不能保存的字符（U+0001）"},
    {"NewEscape", {"new", "--wizard", "qd.newwizard.tb", "--name", "a\x1b" "b", "--dir", "{D}"}, 2, "（U+001B）"},
    {"NewNonCharacter", {"new", "--wizard", "qd.newwizard.tb", "--name", "a\xef\xbf\xbe", "--dir", "{D}"}, 2,
     "（U+FFFE）"},
    {"NewOnlyTheExtension", {"new", "--wizard", "qd.newwizard.tb", "--name", "甲.", "--dir", "{D}"}, 2,
     "不能以点或空白结尾"},
    {"CreateControlCharacterTarget", {"create", "{R}/某220kV变电站新建工程-招标控制价.xml", "--target", "{D}/x\x01" "y.xmd"},
     2, "（U+0001）"},
    {"CreateEscapeTarget", {"create", "{R}/某220kV变电站新建工程-招标控制价.xml", "--target=" "{D}/x\x1b" "y.xmd"}, 2,
     "（U+001B）"},
    // Failures: exit 1 with one line naming the path as typed.
    {"NewOverExisting", {"project", "new", "{F}"}, 1, "文件已存在：{F}（要替换它请加 --force）"},
    {"InspectMissing", {"inspect", "{N}"}, 1, "{N}"},
    {"SetMissing", {"project", "set", "{N}", "a=1"}, 1, "{N}"},
    {"InspectFolder", {"inspect", "{D}"}, 1, "{D}"},
    {"PasswordEmptyLine", {"project", "password", "{F}", "--project", "-"}, 1, "读到的工程密码为空", {"f.xmd"}, false, "\n"},
    {"PasswordFromEmptyInput", {"project", "password", "{F}", "--readonly", "-"}, 1, "没有从标准输入读到工程只读密码"},
    // A command that changed no configuration does not write it (NothingLostTest: one that did).
    {"UnchangedConfigurationIsNotWrittenAtExit", {"--user", "/dev/null", "plugins"}, 0, "插件 qxbillnewtbproject"},
    {"RenderUnknownId", {"render", "999", "{D}/a.png"}, 1, "没有编号为 999 的对话框模板（qxhost render --list 列出全部编号）"},
    {"NewFolderThatCannotBeMade", {"new", "--wizard", "qd.newwizard.tb", "--name", "甲", "--dir", "/proc/没有"}, 1,
     "无法创建文件夹 /proc/没有：上一级不存在，或不允许在其中创建文件夹"},
    {"NewFolderBelowAFile", {"new", "--wizard", "qd.newwizard.tb", "--name", "甲", "--dir", "{F}/子目录"}, 1,
     "无法创建文件夹 {F}/子目录：{F} 是文件，不是文件夹"},
    {"CreateFolderThatCannotBeMade", {"create", "{R}/某220kV变电站新建工程-招标控制价.xml", "--target", "/proc/没有/x.xmd"}, 1,
     "无法创建文件夹 /proc/没有："},
    {"NewImportThatIsNoProject",
     {"new", "--wizard", "qd.newwizard.tb", "--name", "甲", "--dir", "{D}", "--stage", "工程量清单导招标", "--import",
      "/etc/passwd"},
     1, "不是工程文件：/etc/passwd"},
    // What works.
    {"New", {"project", "new", "{N}", "--item-type", "招标控制价", "工程名称=甲"}, 0, "", {"f.xmd", "new.xmd"}},
    {"OptionValueAfterEquals", {"project", "new", "{N}", "--item-type=招标控制价", "-q"}, 0, "", {"f.xmd", "new.xmd"}},
    {"GlobalOptionValueAfterEquals", {"--user={D}/其他", "-v", "project", "new", "{N}"}, 0, "",
     {"f.xmd", "new.xmd", "其他"}},
    {"RenderList", {"render", "--list"}, 0, "121\tqxbillnewtbproject\t354×156\t"},
    {"NewAfterEndOfOptions", {"project", "new", "--", "{D}/-x.xmd"}, 0, "", {"f.xmd", "-x.xmd"}},
    {"NewForced", {"project", "new", "{F}", "--force", "工程名称=乙"}, 0, "", {"f.xmd"}, true},
    {"Set", {"project", "set", "{F}", "工程名称=丙"}, 0, "", {"f.xmd"}, true},
    {"Version", {"project", "version", "{F}", "2.0.3"}, 0, "", {"f.xmd"}, true},
    {"Restricted", {"project", "restricted", "{F}", "on"}, 0, "", {"f.xmd"}, true},
    {"PasswordFromInput", {"project", "password", "{F}", "--project", "-"}, 0, "", {"f.xmd"}, true, "口令\n"},
    {"PasswordShapedLikeAVerifier", {"project", "password", "{F}", "--project", kVerifierShaped}, 0, "", {"f.xmd"}, true},
    {"Inspect", {"inspect", "{F}"}, 0, "工程文件：{F}"},
    {"Render", {"render", "121", "{D}/pic.png"}, 0, "", {"f.xmd", "pic.png"}},
};

class CommandLine : public ::testing::TestWithParam<Row> {
protected:
    static void SetUpTestSuite()
    {
        qxtest::TempDir dir;
        ASSERT_EQ(qxtest::RunHost(dir.file("user"), {"project", "new", dir.file("f.xmd")}).exitCode, 0);
        *s_project = qxtest::ReadFile(dir.file("f.xmd"));
    }
    static inline std::string* s_project = new std::string;
};

TEST_P(CommandLine, ExitCodeLineAndFiles)
{
    const Row& row = GetParam();
    qxtest::TempDir dir;
    qxtest::WriteFile(dir.file("f.xmd"), *s_project);
    std::vector<std::string> args;
    if (row.args.empty() || row.args[0] != "--user")
        args = {"--user", dir.file("user")};
    for (const std::string& arg : row.args)
        args.push_back(Replace(arg, dir.path()));
    const std::string input = row.input ? row.input : "";
    const qxtest::ProcessResult result = qxtest::RunProgram(QXHOST_PATH, args, {}, row.input ? &input : nullptr);

    EXPECT_EQ(result.exitCode, row.exitCode) << result.err;
    const std::string line = Replace(row.line, dir.path());
    if (row.exitCode == 0) {
        EXPECT_NE(result.out.find(line), std::string::npos) << "wanted: " << line << "\n" << result.out;
    } else {
        const std::vector<std::string> lines = ErrorLines(result.err);
        ASSERT_FALSE(lines.empty());
        EXPECT_NE(lines[0].find(line), std::string::npos) << "wanted: " << line << "\n" << result.err;
        if (row.exitCode == 1) {
            EXPECT_EQ(lines.size(), 1u) << "one line: " << result.err;
        } else {
            ASSERT_EQ(lines.size(), 2u) << result.err;
            EXPECT_EQ(lines[1].rfind("用法：qxhost", 0), 0u) << result.err;
            EXPECT_EQ(result.out, "");
        }
    }
    // Help, the version and usage errors touch nothing: not even the user's folder.
    if (row.exitCode == 2 || result.out.find("用法：") == 0 || result.out.find("qxhost ") == 0) {
        EXPECT_FALSE(qxtest::Exists(dir.file("user"))) << "the user's folder was created";
    }

    EXPECT_EQ(FilesIn(dir.path()), row.files);
    EXPECT_EQ(qxtest::ReadFile(dir.file("f.xmd")) != *s_project, row.projectChanged);
}

INSTANTIATE_TEST_SUITE_P(Qxhost, CommandLine, ::testing::ValuesIn(kRows),
                         [](const ::testing::TestParamInfo<Row>& info) { return std::string(info.param.name); });

} // namespace
