// The template configuration service used from two threads at once while its rule
// file changes. Built into the service suite and, when the compiler has it, into a
// ThreadSanitizer program with the service's sources (no Qt, no test support library).

#include "qxservices/TemplateConfigService.h"

#include "tessel/HostPath.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <thread>
#include <unistd.h>

namespace {

using Bill_Rcp::Service_Rcp::ConditionMap;

void Write(const std::string& path, const std::string& second)
{
    const std::string temporary = path + ".tmp";
    {
        std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
        out << "<TemplateConfig><Item Code=\"G\" Name=\"企业管理费\">"
               "<Rule Condition=\"专业归属=安装\" Formula=\"A\" Second=\""
            << second
            << "\"/><Rule Condition=\"专业归属=建筑\" Formula=\"F\" Second=\"8\"/></Item>"
               "<Item Code=\"工程所在地\"><Rule Condition=\"地区类型=Ⅱ类地区\" Value=\"北京,天津\"/></Item>"
               "</TemplateConfig>";
    }
    ASSERT_EQ(std::rename(temporary.c_str(), path.c_str()), 0);
}

// recheck 0 goes through the shared cache at every lookup; 1 s mostly through each
// thread's memo of the set it used last.
class TemplateConfigThreads : public testing::TestWithParam<int> {};

TEST_P(TemplateConfigThreads, TwoThreadsLookUpWhileTheFileChanges)
{
    char folder[] = "/tmp/qx-tcs-XXXXXX";
    ASSERT_NE(::mkdtemp(folder), nullptr);
    const std::string file = std::string(folder) + "/规则.xmd";
    Write(file, "60");

    qxservices::CTemplateConfigService::Options options;
    options.recheck = std::chrono::milliseconds(GetParam());
    qxservices::CTemplateConfigService service(std::move(options));
    const std::wstring hostFile = tessel::path::FromPosix(file);

    std::atomic<bool> stop{false};
    std::atomic<int> wrong{0};
    auto lookups = [&](const std::wstring& profession) {
        ConditionMap conditions{{L"配置文件路径", hostFile}, {L"专业归属", profession}, {L"地区类型", L"Ⅱ类地区"}};
        std::wstring value, suffix;
        for (int i = 0; i < 2000; ++i) {
            if (!service.FindFormula(L"G", L"", conditions, value, suffix) ||
                value != (profession == L"安装" ? L"A" : L"F"))
                ++wrong;
            if (!service.FindSecondValue(L"G", L"", conditions, value) ||
                (profession == L"安装" ? value != L"60" && value != L"65" : value != L"8"))
                ++wrong;
            if (!service.FindFormula(L"工程所在地", L"", conditions, value, suffix) || value != L"北京,天津")
                ++wrong;
        }
    };
    std::thread writer([&] {
        for (int i = 0; !stop; ++i)
            Write(file, i % 2 ? "65" : "60");
    });
    std::thread ui(lookups, L"安装");
    std::thread worker(lookups, L"建筑");
    ui.join();
    worker.join();
    stop = true;
    writer.join();
    EXPECT_EQ(wrong, 0);
    EXPECT_GE(service.ParseCount(), 1u);
    std::remove(file.c_str());
    ::rmdir(folder);
}

INSTANTIATE_TEST_SUITE_P(Recheck, TemplateConfigThreads, testing::Values(0, 1000));

} // namespace
