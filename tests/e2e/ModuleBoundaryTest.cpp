#include "HostProcess.h"
#include "TestEnv.h"

#include <gtest/gtest.h>

#include <dirent.h>
#include <fstream>
#include <sstream>

namespace {

std::vector<std::string> DefinedDynamicSymbols(const std::string& library)
{
    qxtest::ProcessResult result = qxtest::RunProgram("nm", {"-D", "--defined-only", library});
    EXPECT_EQ(result.exitCode, 0) << result.err;
    std::vector<std::string> symbols;
    std::istringstream lines(result.out);
    for (std::string line; std::getline(lines, line);) {
        std::istringstream fields(line);
        std::string address, type, name;
        if (fields >> address >> type >> name)
            symbols.push_back(type + " " + name);
    }
    return symbols;
}

TEST(ModuleBoundary, TheModuleExportsExactlyCreateObjectWithCLinkage)
{
    EXPECT_EQ(DefinedDynamicSymbols(QX_MODULE_PATH), std::vector<std::string>{"T createObject"});
}

void CollectSources(const std::string& folder, std::vector<std::string>& files)
{
    DIR* dir = ::opendir(folder.c_str());
    if (!dir)
        return;
    while (dirent* entry = ::readdir(dir)) {
        std::string name = entry->d_name;
        if (name == "." || name == "..")
            continue;
        std::string path = folder + "/" + name;
        if (entry->d_type == DT_DIR)
            CollectSources(path, files);
        else if (name.ends_with(".h") || name.ends_with(".hpp") || name.ends_with(".cpp"))
            files.push_back(path);
    }
    ::closedir(dir);
}

// The header an #include line names, or "" for any other line.
std::string IncludedHeader(const std::string& line)
{
    std::size_t at = line.find_first_not_of(" \t");
    if (at == std::string::npos || line[at] != '#')
        return {};
    at = line.find_first_not_of(" \t", at + 1);
    if (at == std::string::npos || line.compare(at, 7, "include") != 0)
        return {};
    std::size_t open = line.find_first_of("<\"", at + 7);
    if (open == std::string::npos)
        return {};
    std::size_t close = line.find_first_of(">\"", open + 1);
    return close == std::string::npos ? std::string() : line.substr(open + 1, close - open - 1);
}

bool IsForbidden(const std::string& header)
{
    const char* const prefixes[] = {"Q", "pugi", "sodium", "sys/", "unistd.h", "dlfcn.h", "pthread.h",
                                    "fcntl.h", "dirent.h", "windows.h"};
    for (const char* prefix : prefixes)
        if (header.rfind(prefix, 0) == 0)
            return true;
    return false;
}

TEST(ModuleBoundary, IncludedHeaderReadsIncludeLines)
{
    EXPECT_EQ(IncludedHeader("#include <QWidget>"), "QWidget");
    EXPECT_EQ(IncludedHeader("  #  include \"sys/stat.h\""), "sys/stat.h");
    EXPECT_EQ(IncludedHeader("// #include <QWidget>"), "");
    EXPECT_TRUE(IsForbidden("QtWidgets/QLabel"));
    EXPECT_TRUE(IsForbidden("pugixml.hpp"));
    EXPECT_FALSE(IsForbidden("tessel/Xml.h"));
}

// The plug-in and the host's interfaces it compiles against.
TEST(ModuleBoundary, ModuleAndHostSourcesIncludeNoQtPugixmlSodiumOrPosixHeader)
{
    std::vector<std::string> files;
    for (const char* folder : {"/module", "/host"}) {
        const std::size_t before = files.size();
        CollectSources(qxtest::SourceDir() + folder, files);
        ASSERT_GT(files.size(), before) << folder;
    }
    for (const std::string& file : files) {
        std::ifstream in(file);
        int lineNumber = 0;
        for (std::string line; std::getline(in, line);) {
            ++lineNumber;
            EXPECT_FALSE(IsForbidden(IncludedHeader(line))) << file << ":" << lineNumber << ": " << line;
        }
    }
}

} // namespace
