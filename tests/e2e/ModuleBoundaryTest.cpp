#include "HostProcess.h"
#include "TestEnv.h"

#include <gtest/gtest.h>

#include <algorithm>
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

// The floors of module/, the plug-in's entry on top and the ground at the bottom: a
// folder includes its own headers and those of lower floors only, never a folder on its
// own floor or above. -1 for a folder that has no floor yet.
int ModuleFloor(const std::string& folder)
{
    static const std::pair<const char*, int> floors[] = {
        {"plugin", 5},                              // activator, class registration, exported entry
        {"wizard", 4},    {"usertemplates", 4},     // the new-project dialog's entries
        {"create", 3},    {"check", 3},             // the creation, the import file's check
        {"templates", 2},                           // template data and paths
        {"common", 1},                              // locator, keys, host folders, shared helpers
        {"res", 0},                                 // the dialog templates
    };
    for (const auto& [name, floor] : floors)
        if (folder == name)
            return floor;
    return -1;
}

// The module folder an included header lies in ("create/CCreateBillProject.h" gives
// "create"), "" for a header outside module/ (the host's interfaces, the standard library).
std::string ModuleFolderOf(const std::string& header, const std::vector<std::string>& moduleFolders)
{
    const std::size_t slash = header.find('/');
    if (slash == std::string::npos)
        return {};
    const std::string first = header.substr(0, slash);
    return std::find(moduleFolders.begin(), moduleFolders.end(), first) != moduleFolders.end() ? first : std::string();
}

std::vector<std::string> ModuleFolders()
{
    std::vector<std::string> folders;
    const std::string root = qxtest::SourceDir() + "/module";
    if (DIR* dir = ::opendir(root.c_str())) {
        while (dirent* entry = ::readdir(dir)) {
            const std::string name = entry->d_name;
            if (entry->d_type == DT_DIR && name != "." && name != "..")
                folders.push_back(name);
        }
        ::closedir(dir);
    }
    return folders;
}

TEST(ModuleBoundary, AnIncludeNamesAModuleFolderByItsFirstComponent)
{
    const std::vector<std::string> folders = {"plugin", "wizard", "create", "templates", "common"};
    const struct {
        const char* header;
        const char* folder;
    } cases[] = {
        {"create/CCreateBillProject.h", "create"},
        {"common/Keys.h", "common"},
        {"services/ITemplateConfigService.h", ""},   // the host's interfaces
        {"CreationRoot.h", ""},
        {"createx/A.h", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ModuleFolderOf(c.header, folders), c.folder) << c.header;
    EXPECT_EQ(ModuleFloor("newfolder"), -1) << "a new folder is refused until it has a floor";
}

TEST(ModuleBoundary, EveryIncludeInsideTheModuleRunsDownAFloor)
{
    const std::vector<std::string> folders = ModuleFolders();
    ASSERT_FALSE(folders.empty());
    for (const std::string& folder : folders) {
        const int floor = ModuleFloor(folder);
        EXPECT_GE(floor, 0) << "module/" << folder << " has no floor in this test: give it one";
        std::vector<std::string> files;
        CollectSources(qxtest::SourceDir() + "/module/" + folder, files);
        for (const std::string& file : files) {
            std::ifstream in(file);
            int lineNumber = 0;
            for (std::string line; std::getline(in, line);) {
                ++lineNumber;
                const std::string included = ModuleFolderOf(IncludedHeader(line), folders);
                if (included.empty() || included == folder)
                    continue;
                EXPECT_GT(floor, ModuleFloor(included))
                    << file << ":" << lineNumber << ": module/" << folder << " includes module/" << included
                    << ", which is not below it: " << line;
            }
        }
    }
}

} // namespace
