// corvid_rc --embed as the build runs it: the generated source, compiled with the
// build's own compiler, must give back every script's file name and bytes exactly,
// whatever bytes the name holds.

#include "TestEnv.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <vector>

extern char** environ;

namespace {

const char* const kScript = "#pragma code_page(65001)\n"
                            "700 DIALOGEX 0, 0, 100, 40\n"
                            "STYLE DS_SETFONT | WS_SYSMENU\n"
                            "FONT 8, \"MS Shell Dlg\"\n"
                            "BEGIN\n"
                            "    LTEXT \"名称\\\"\", 1, 5, 5, 80, 10\n"
                            "END\n";

// Runs a program with its output to a file; answers the exit code (-1: not run).
int RunProgram(const std::vector<std::string>& args, const std::string& outputFile)
{
    std::vector<char*> argv;
    for (const std::string& a : args)
        argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, outputFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    posix_spawn_file_actions_adddup2(&actions, 1, 2);
    pid_t pid = 0;
    int rc = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (rc != 0)
        return -1;
    int status = 0;
    if (::waitpid(pid, &status, 0) != pid || !WIFEXITED(status))
        return -1;
    return WEXITSTATUS(status);
}

std::string CorvidRc()
{
    return qxtest::BinaryDir() + "/bin/corvid_rc";
}

TEST(CorvidRc, EmbeddedNamesAndBytesCompileBackExactly)
{
    // One script per name, in one folder and one run, each a distinct dialog.
    const std::vector<std::string> names = {
        "Plain121.rc",
        "a\"b\\c.rc",                             // quote and backslash
        "x?\?=y?\?(.rc",                           // trigraphs
        "two\nlines\t.rc",                          // line break and tab
        std::string("\x01\x1b[31m\x7f\xff") + ".rc", // control and high bytes
        "\"012.rc",                                 // digits right after an escape
        "对话框模板.rc",
    };
    qxtest::TempDir dir;
    std::vector<std::string> args = {CorvidRc(), "--embed", dir.file("Embedded.cpp"), "--function", "QxEmbeddedScripts"};
    std::vector<std::string> scripts;
    for (std::size_t i = 0; i < names.size(); ++i) {
        std::string text = kScript;
        text.replace(text.find("700"), 3, std::to_string(700 + i));
        qxtest::WriteFile(dir.file(names[i]), text);
        scripts.push_back(text);
        args.push_back(dir.file(names[i]));
    }
    ASSERT_EQ(RunProgram(args, dir.file("rc.log")), 0) << qxtest::ReadFile(dir.file("rc.log"));

    qxtest::WriteFile(dir.file("main.cpp"), "#include \"rcp/dialogs/ModuleResources.h\"\n"
                                            "#include <cstdio>\n#include <cstring>\n#include <string>\n"
                                            "const rcp::ResourceScript* QxEmbeddedScripts(std::size_t&);\n"
                                            "int main(int, char** argv) {\n"
                                            "    std::size_t count = 0;\n"
                                            "    const rcp::ResourceScript* s = QxEmbeddedScripts(count);\n"
                                            "    for (std::size_t i = 0; i < count; ++i) {\n"
                                            "        std::string base = argv[1] + std::to_string(i);\n"
                                            "        std::FILE* f = std::fopen((base + \".name\").c_str(), \"wb\");\n"
                                            "        std::fwrite(s[i].name, 1, std::strlen(s[i].name), f);\n"
                                            "        std::fclose(f);\n"
                                            "        f = std::fopen((base + \".text\").c_str(), \"wb\");\n"
                                            "        std::fwrite(s[i].text, 1, s[i].size, f);\n"
                                            "        std::fclose(f);\n"
                                            "    }\n"
                                            "    return 0;\n}\n");
    const std::string program = dir.file("embedded");
    ASSERT_EQ(RunProgram({QX_CXX_COMPILER, "-std=c++20", "-Werror", "-I" + qxtest::SourceDir() + "/host",
                          dir.file("main.cpp"), dir.file("Embedded.cpp"), "-o", program},
                         dir.file("cc.log")),
              0)
        << qxtest::ReadFile(dir.file("cc.log"));
    ASSERT_EQ(RunProgram({program, dir.file("out")}, dir.file("run.log")), 0);
    for (std::size_t i = 0; i < names.size(); ++i) {
        const std::string base = dir.file("out" + std::to_string(i));
        ASSERT_TRUE(qxtest::Exists(base + ".name")) << "script " << i << " was not embedded";
        EXPECT_EQ(qxtest::ReadFile(base + ".name"), names[i]) << "script " << i;
        EXPECT_EQ(qxtest::ReadFile(base + ".text"), scripts[i]) << names[i];
    }
}

TEST(CorvidRc, RefusesAFunctionNameThatIsNoIdentifierAndWritesNothing)
{
    const char* const names[] = {"", "1abc", "f(); int g", "ns::f", "a b", "a-b", "名字"};
    for (const char* name : names) {
        qxtest::TempDir dir;
        qxtest::WriteFile(dir.file("t.rc"), kScript);
        EXPECT_EQ(RunProgram({CorvidRc(), "--embed", dir.file("out.cpp"), "--function", name, dir.file("t.rc")},
                      dir.file("rc.log")),
                  2)
            << name;
        EXPECT_FALSE(qxtest::Exists(dir.file("out.cpp"))) << name;
    }
}

} // namespace
