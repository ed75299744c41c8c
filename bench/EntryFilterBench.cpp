// The new-project dialog's search (corvid/EntryFilter.h): one query over the entries, as
// each keystroke runs it. Reported: the first query of a process (the readings come from
// a table made at build time, so it waits for nothing), and warm queries over the shipped entries (10 and a user
// template) and over 1,000 and 8,000 user templates, with a query of initials, one of a
// whole syllable and digits, and a Chinese word.

#include "corvid/EntryFilter.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

namespace {

using Fields = std::vector<corvid::EntryField>;

std::shared_ptr<rcp::extensionpoint::CustomWizardDescriptor> Entry(const std::wstring& title, const std::wstring& subtitle,
                                                                    const std::wstring& profession, bool user)
{
    auto d = std::make_shared<rcp::extensionpoint::CustomWizardDescriptor>();
    d->SetProperty(L"wizardid", title);
    d->SetProperty(L"title", title);
    d->SetProperty(L"subtitle", subtitle);
    d->SetProperty(L"profession", profession);
    d->SetProperty(L"category", user ? L"00corvid.category.UserProject" : L"corvid.category.BillProject");
    d->SetProperty(L"details", L"变电站与换流站的清单计价工程：招标方与投标方的五种新建方式在一页上，也可导入已有的工程量清单。");
    return d;
}

// The shipped entries, and templates named as estimators name them.
std::vector<Fields> Entries(int templates)
{
    const wchar_t* const products[][3] = {
        {L"新建变电清单计价工程", L"工程量清单、招标控制价、投标报价", L"变电"},
        {L"新建变电招标工程", L"工程量清单、招标控制价", L"变电"},
        {L"新建变电投标工程", L"投标报价", L"变电"},
        {L"新建线路清单计价工程", L"工程量清单、招标控制价、投标报价", L"线路"},
        {L"新建线路招标工程", L"工程量清单、招标控制价", L"线路"},
        {L"新建线路投标工程", L"投标报价", L"线路"},
        {L"新建高海拔线路清单计价工程", L"工程量清单、招标控制价、投标报价（按海拔高度）", L"线路"},
        {L"新建发电清单计价工程", L"工程量清单、招标控制价、投标报价", L"发电"},
        {L"新建发电招标工程", L"工程量清单、招标控制价", L"发电"},
        {L"新建发电投标工程", L"投标报价", L"发电"},
    };
    std::vector<Fields> entries;
    for (const auto& p : products)
        entries.push_back(corvid::SearchedFields(*Entry(p[0], p[1], p[2], false)));
    const wchar_t* const places[] = {L"城东", L"城西", L"江北", L"滨湖", L"新港", L"石桥", L"龙山", L"河口"};
    for (int i = 0; i < templates; ++i)
        entries.push_back(corvid::SearchedFields(
            *Entry(L"某" + std::wstring(places[i % 8]) + std::to_wstring(110 + i % 3 * 110) + L"kV变电站新建工程（" +
                       std::to_wstring(i) + L"）",
                   L"新建 变电站工程 招标控制价（2014版） 220kV Ⅰ类地区", L"", true)));
    return entries;
}

void BM_Query(benchmark::State& state, const wchar_t* query)
{
    const std::vector<Fields> entries = Entries(static_cast<int>(state.range(0)));
    std::size_t found = 0;
    for (auto _ : state) {
        found = 0;
        for (const Fields& fields : entries)
            found += corvid::MatchEntry(fields, query) ? 1 : 0;
        benchmark::DoNotOptimize(found);
    }
    state.counters["entries"] = static_cast<double>(entries.size());
    state.counters["found"] = static_cast<double>(found);
}

BENCHMARK_CAPTURE(BM_Query, initials, L"fdq")->Arg(1)->Arg(1000)->Arg(8000)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Query, syllables, L"chengdong220")->Arg(1)->Arg(1000)->Arg(8000)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Query, chinese, L"江北")->Arg(1)->Arg(1000)->Arg(8000)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    // The first query of the process: nothing to build before it.
    const auto start = std::chrono::steady_clock::now();
    const bool found = corvid::MatchText(L"变电", L"bd").has_value();
    const double first = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    std::printf("first query of the process: %.3f ms%s\n", first, found ? "" : " (no reading!)");
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return found ? 0 : 1;
}
