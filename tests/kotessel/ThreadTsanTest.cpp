// Only in the ThreadSanitizer build: the log sink is written from many threads.

#include "tessel/LogSink.h"

#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

namespace {

TEST(ThreadTsan, LogSinkTakesLinesFromManyThreads)
{
    std::vector<std::wstring> captured; // guarded by the sink's lock
    tessel::log::SetCapture([&](const std::wstring& line) { captured.push_back(line); });
    std::vector<std::thread> threads;
    for (int t = 0; t < 8; ++t)
        threads.emplace_back([t] {
            for (int i = 0; i < 100; ++i)
                tessel::log::Write(tessel::log::Level::Info, L"T", L"line " + std::to_wstring(t));
        });
    for (auto& t : threads) t.join();
    tessel::log::ClearCapture();
    EXPECT_EQ(captured.size(), 800u);
}

} // namespace
