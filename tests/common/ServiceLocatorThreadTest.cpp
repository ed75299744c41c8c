// The service locator asked from several threads at once, as the creation's worker
// and the user-interface thread do.

#include "common/ServiceLocator.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <map>
#include <mutex>
#include <thread>
#include <vector>

namespace {

class LookedUpService : public sof::framework::IService {};

// Answers a new service object on every request and counts the requests per name;
// each answer takes a little time, so that requests of several threads overlap.
class CountingContext : public sof::framework::IBundleContext {
public:
    tessel::share_ptr<sof::framework::IServiceRegistration> registerService(const std::wstring&,
                                                                             tessel::share_ptr<sof::framework::IService>,
                                                                             const sof::framework::Properties&) override
    {
        return nullptr;
    }
    tessel::share_ptr<sof::framework::IService> getService(const std::wstring& name) override
    {
        std::this_thread::sleep_for(std::chrono::microseconds(200));
        std::lock_guard lock(m_mutex);
        ++m_requests[name];
        return name.starts_with(L"absent") ? nullptr : std::make_shared<LookedUpService>();
    }
    std::vector<std::wstring> getServiceNames() const override { return {}; }

    std::map<std::wstring, int> requests()
    {
        std::lock_guard lock(m_mutex);
        return m_requests;
    }

private:
    std::mutex m_mutex;
    std::map<std::wstring, int> m_requests;
};

TEST(CServiceLocatorThreads, ThreadsAskingAtOnceShareOneAnswerPerName)
{
    CountingContext context;
    CServiceLocator locator(&context);
    const std::vector<std::wstring> names = {L"a", L"b", L"c", L"absent1", L"d", L"absent2"};
    constexpr int Threads = 8;
    std::vector<std::vector<tessel::share_ptr<sof::framework::IService>>> answers(Threads);
    std::atomic<bool> go{false};
    std::vector<std::thread> threads;
    for (int t = 0; t < Threads; ++t) {
        threads.emplace_back([&, t] {
            while (!go)
                std::this_thread::yield();
            for (int round = 0; round < 3; ++round)
                for (const std::wstring& name : names)
                    answers[t].push_back(locator.GetService(name));
        });
    }
    go = true;
    for (std::thread& thread : threads)
        thread.join();

    for (const auto& [name, count] : context.requests())
        EXPECT_EQ(count, 1) << "asked once: " << std::string(name.begin(), name.end());
    EXPECT_EQ(context.requests().size(), names.size());
    for (int t = 1; t < Threads; ++t)
        EXPECT_EQ(answers[t], answers[0]) << "every thread sees the same cached answers";
    EXPECT_EQ(answers[0][3], nullptr);
    EXPECT_NE(answers[0][0], nullptr);
}

} // namespace
