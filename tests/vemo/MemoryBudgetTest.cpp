// Memory: a file whose tree would exceed the budget is refused before a tree is built,
// and running out of memory while opening or saving is a failure with a reason.

#include "VemoTestUtil.h"

#include "tessel/HostPath.h"
#include "tessel/XmlSafety.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <string>

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// One cost table of count empty elements.
std::string DenseProject(std::size_t count, const std::string& element = "<Row/>")
{
    std::string text = "<BillProject FormatVersion=\"1\"><Tables><CostTable Kind=\"1\" Name=\"t\">";
    text.reserve(text.size() + count * element.size() + 64);
    for (std::size_t i = 0; i < count; ++i)
        text += element;
    return text + "</CostTable></Tables></BillProject>";
}

TEST(MemoryBudget, AFileWhoseTreeExceedsTheBudgetIsRefusedBeforeParsing)
{
    const std::size_t count = tessel::xml::kMaxXmlTreeBytes / tessel::xml::kXmlNodeBytes + 1;
    qxtest::TempDir dir;
    const std::string bytes = DenseProject(count, "<a/>");
    qxtest::WriteFile(dir.file("dense.xmd"), bytes);
    vemotest::ProjectPtr project = vemotest::NewProject();
    EXPECT_FALSE(project->LoadProject(dir.hostFile("dense.xmd"), L"", 1));
    const std::wstring error = project->GetLastError();
    EXPECT_NE(error.find(L"工程文件太大，无法打开"), std::wstring::npos) << testing::PrintToString(error);
    EXPECT_NE(error.find(std::to_wstring(count + 3) + L" 个元素"), std::wstring::npos) << testing::PrintToString(error);
    EXPECT_FALSE(project->IsOpen());
    EXPECT_EQ(qxtest::ReadFile(dir.file("dense.xmd")).size(), bytes.size());
}

#if defined(__SANITIZE_ADDRESS__)
constexpr bool kAddressLimitWorks = false; // the sanitizer reserves terabytes of address space
#else
constexpr bool kAddressLimitWorks = true;
#endif

// Lets this process's address space grow by at most extra bytes from now on.
bool LimitGrowth(std::size_t extra)
{
    std::size_t size = 0;
    if (FILE* status = std::fopen("/proc/self/statm", "r")) {
        unsigned long pages = 0;
        if (std::fscanf(status, "%lu", &pages) == 1)
            size = pages * static_cast<std::size_t>(::sysconf(_SC_PAGESIZE));
        std::fclose(status);
    }
    const rlimit limit{size + extra, size + extra};
    return size != 0 && ::setrlimit(RLIMIT_AS, &limit) == 0;
}

// Runs body in a child whose address space may grow by at most extra bytes (0: body
// sets its own limit); answers the child's exit status (body's result, 99 when it was
// killed or aborted).
int InChildWithLimit(std::size_t extra, int (*body)(const char*), const char* argument)
{
    const pid_t pid = ::fork();
    if (pid == 0) {
        if (extra != 0 && !LimitGrowth(extra))
            ::_exit(98);
        ::_exit(body(argument));
    }
    int status = 0;
    ::waitpid(pid, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : 99;
}

int OpenUnderLimit(const char* path)
{
    VemoProjectLib::IBillProject* project = VemoProjectLib::BILLAPI_NewBillProject();
    const bool opened = project->LoadProject(tessel::path::FromPosix(path), L"", 0);
    const std::wstring error = project->GetLastError();
    const bool closed = !project->IsOpen();
    project->Release();
    if (opened)
        return 2;
    return closed && error.find(L"内存不足，无法打开工程文件") != std::wstring::npos ? 0 : 3;
}

TEST(MemoryBudget, RunningOutOfMemoryWhileOpeningFailsWithAReason)
{
    if (!kAddressLimitWorks)
        GTEST_SKIP() << "an address-space limit cannot be set under the address sanitizer";
    qxtest::TempDir dir;
    // About 20 MB of text: far more than the 48 MiB the child may add once the tree is built.
    qxtest::WriteFile(dir.file("dense.xmd"), DenseProject(3'000'000));
    EXPECT_EQ(InChildWithLimit(std::size_t{48} << 20, &OpenUnderLimit, dir.file("dense.xmd").c_str()), 0);
    // The same file opens without the limit.
    EXPECT_EQ(InChildWithLimit(std::size_t{8} << 30, &OpenUnderLimit, dir.file("dense.xmd").c_str()), 2);
}

// Opens the file, then saves it elsewhere with too little memory left for the text.
int SaveUnderLimit(const char* path)
{
    VemoProjectLib::IBillProject* project = VemoProjectLib::BILLAPI_NewBillProject();
    // A save writes its text in pieces of about a MiB: less than that is left to it.
    if (!project->LoadProject(tessel::path::FromPosix(path), L"", 1) || !LimitGrowth(std::size_t{256} << 10))
        return 4;
    const std::string target = std::string(path) + ".saved";
    const bool saved = project->SaveAs(tessel::path::FromPosix(target));
    const std::wstring error = project->GetLastError();
    const bool stillOpen = project->IsOpen();
    project->Release();
    if (saved)
        return 2;
    return stillOpen && error.find(L"内存不足，无法保存工程") != std::wstring::npos && ::access(target.c_str(), F_OK) != 0 ? 0 : 3;
}

TEST(MemoryBudget, RunningOutOfMemoryWhileSavingFailsAndWritesNothing)
{
    if (!kAddressLimitWorks)
        GTEST_SKIP() << "an address-space limit cannot be set under the address sanitizer";
    qxtest::TempDir dir;
    qxtest::WriteFile(dir.file("dense.xmd"), DenseProject(3'000'000));
    EXPECT_EQ(InChildWithLimit(0, &SaveUnderLimit, dir.file("dense.xmd").c_str()), 0);
    std::size_t entries = 0;
    for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(dir.path()))
        ++entries;
    EXPECT_EQ(entries, 1u) << "no target and no temporary file";
}

} // namespace
