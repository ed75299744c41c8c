#pragma once

// A window for the progress dialog's working part, without a window system.

#include "create/CProjectProgressDialogThread.h"
#include "create/ProgressDialogCore.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace qxtest {

// Serialises every operation as the real window does (they all run on its thread, so
// a worker's request waits while a timer handler runs: hold the lock around a handler
// to play the window's thread).
class FakeWindow : public IProgressWindow {
public:
    template <class Fn>
    auto Locked(Fn fn) const -> decltype(fn())
    {
        std::lock_guard lock(mutex);
        return fn();
    }

    void SetText(const std::wstring& value) override { Locked([&] { text = value; texts.push_back(value); }); }
    void SetBarRange(int high) override
    {
        Locked([&] {
            max = high;
            pos = std::min(std::max(pos, 0), max);
        });
    }
    int GetBarPos() const override { return Locked([&] { return pos; }); }
    int GetBarMax() const override { return Locked([&] { return max; }); }
    void SetBarPos(int position) override
    {
        Locked([&] {
            pos = std::min(std::max(position, 0), max);
            highest = std::max(highest, pos);
            positions.push_back(pos);
        });
    }
    void StartTimer(int id, int ms) override { Locked([&] { timers[id] = ms; ++timerStarts[id]; }); }
    void StopTimer(int id) override { Locked([&] { timers.erase(id); }); }
    void Post(unsigned message) override { Locked([&] { ++posted[message]; }); }
    void End(int value) override
    {
        Locked([&] {
            if (result == -1)
                result = value;
        });
    }
    void PumpUntilMarker(unsigned message) override
    {
        Locked([&] {
            ++pumps;
            posted[message] = 0;
        });
    }
    bool IsVisible() const override { return Locked([&] { return visible; }); }
    void CenterOnOwner() override { Locked([&] { centred = true; }); }

    mutable std::recursive_mutex mutex;
    std::wstring text = L"进度...";
    std::vector<std::wstring> texts;
    int pos = 0;
    int max = 100;
    int highest = 0;
    std::vector<int> positions;
    std::map<int, int> timers;
    std::map<int, int> timerStarts;
    std::map<unsigned, int> posted;
    int pumps = 0;
    int result = -1;
    bool visible = true;
    bool centred = false;
};

inline void WaitForExit(const CProjectProgressDialogThread& thread)
{
    // Bounded: a body that never ends fails the test instead of hanging it.
    for (int i = 0; i < 20000 && !thread.HasExit(); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    ASSERT_TRUE(thread.HasExit());
}

} // namespace qxtest
