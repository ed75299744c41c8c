// The progress dialog's working part and its worker thread, without a window system:
// a fake window records what the dialog asks of it. Also built with ThreadSanitizer
// (progress_tsan_test), so it links nothing but the core, the thread and kotessel's
// thread support.

#include "create/CProjectProgressDialogThread.h"
#include "create/ProgressDialogCore.h"
#include "ProgressFakes.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace {

using qxtest::FakeWindow;
using qxtest::WaitForExit;

// A worker whose body waits at a gate the test opens, then reports as a creation does.
class GatedThread : public CProjectProgressDialogThread {
public:
    ~GatedThread() override
    {
        Open();
        Wait();
    }
    unsigned long ThreadRun() override
    {
        ProgressStart(L"正在新建工程，请稍候...", 30);
        ProgressStep(L"正在新建工程，请稍候...");
        StartStepTimer();
        {
            std::unique_lock lock(m_mutex);
            m_gate.wait(lock, [this] { return m_open; });
        }
        for (const std::wstring& error : errors)
            ReportError(error);
        StopStepTimer();
        ProgressFinish();
        return 7;
    }
    void Open()
    {
        {
            std::lock_guard lock(m_mutex);
            m_open = true;
        }
        m_gate.notify_all();
    }
    std::vector<std::wstring> errors;

private:
    std::mutex m_mutex;
    std::condition_variable m_gate;
    bool m_open = false;
};

constexpr unsigned kMarker = CProgressDialogCore::kMarkerMessage;

TEST(ProgressCore, TheBarStepsByOneAndStopsBelowItsEndUntilTheFinish)
{
    // After the start and the first step the bar is at 1; each tick adds one, up to 29.
    for (int ticks : {0, 1, 27, 28, 29, 100}) {
        FakeWindow window;
        CProgressDialogCore dialog(window);
        dialog.ProgressStart(L"正在新建工程，请稍候...", 30);
        dialog.ProgressStep(nullptr);
        for (int i = 0; i < ticks; ++i)
            dialog.HandleTimer(CProgressDialogCore::kStepTimer);
        EXPECT_EQ(window.pos, std::min(1 + ticks, 29)) << ticks << " ticks";
        EXPECT_EQ(window.highest, std::min(1 + ticks, 29)) << ticks << " ticks";
        EXPECT_EQ(window.max, 30);
        dialog.ProgressFinish();
        EXPECT_EQ(window.pos, 30) << ticks << " ticks";
        EXPECT_EQ(window.text, L"正在新建工程，请稍候...") << "a step without text keeps the text";
    }
}

TEST(ProgressCore, EveryProgressOperationPostsTheMarkerAndPumpsOnlyOutsideTimerHandlers)
{
    FakeWindow window;
    CProgressDialogCore dialog(window);
    dialog.ProgressStart(nullptr, 30);
    dialog.ProgressStep(L"a");
    dialog.ProgressFinish();
    EXPECT_EQ(window.pumps, 3) << "on the window's thread, outside a timer: pumped up to the marker";
    EXPECT_EQ(window.text, L"a");

    window.posted.clear();
    dialog.HandleTimer(CProgressDialogCore::kStepTimer);
    EXPECT_EQ(window.posted[kMarker], 1) << "the marker is posted also from a timer";
    EXPECT_EQ(window.pumps, 3) << "never pumped inside a timer handler: it could run another one inside it";

    std::thread other([&] { dialog.ProgressStep(nullptr); });
    other.join();
    EXPECT_EQ(window.posted[kMarker], 2);
    EXPECT_EQ(window.pumps, 3) << "another thread has no messages to pump";
}

TEST(ProgressCore, StartShowsTheWaitTextResumesTheWorkersAndWatchesThem)
{
    FakeWindow window;
    CProgressDialogCore dialog(window);
    GatedThread worker;
    dialog.AddWorker(&worker);
    dialog.HandleStart();
    EXPECT_EQ(window.Locked([&] { return window.texts.front(); }), L"请稍候...");
    EXPECT_TRUE(window.centred);
    EXPECT_EQ(worker.GetDialog(), &dialog);
    EXPECT_EQ(window.Locked([&] { return window.timers[CProgressDialogCore::kWatchTimer]; }), 500);

    // The worker asks for the step timer once it has started.
    for (int i = 0; i < 20000 && window.Locked([&] { return window.timerStarts[2]; }) == 0; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    EXPECT_EQ(window.Locked([&] { return window.timers[CProgressDialogCore::kStepTimer]; }), 100);

    dialog.HandleTimer(CProgressDialogCore::kWatchTimer);
    EXPECT_EQ(window.result, -1) << "the worker is still running";
    EXPECT_FALSE(dialog.ResumedWorkersExited());
    worker.Open();
    WaitForExit(worker);

    window.visible = false;
    dialog.HandleTimer(CProgressDialogCore::kWatchTimer);
    EXPECT_EQ(window.result, -1) << "the watch timer does nothing while the window is hidden";
    window.visible = true;
    dialog.HandleTimer(CProgressDialogCore::kWatchTimer);
    EXPECT_EQ(window.result, 1);
    EXPECT_TRUE(window.timers.empty()) << "both timers stopped";
    EXPECT_EQ(window.pos, 30);
    EXPECT_TRUE(dialog.ResumedWorkersExited());
    EXPECT_TRUE(dialog.GetErrorTexts().empty());
}

TEST(ProgressCore, AWorkersEndPostsTheCheckThatEndsTheDialogWithoutAWatchTick)
{
    struct Case {
        const char* name;
        std::vector<std::wstring> errors;
        int result;
    };
    for (const Case& c : {Case{"done", {}, 1}, Case{"an error reported", {L"失败"}, 2}}) {
        FakeWindow window;
        CProgressDialogCore dialog(window);
        GatedThread worker;
        worker.errors = c.errors;
        dialog.AddWorker(&worker);
        dialog.HandleStart();
        dialog.HandleMessage(CProgressDialogCore::kWorkerEndedMessage);
        EXPECT_EQ(window.result, -1) << c.name << ": the worker is still running";
        EXPECT_FALSE(worker.BodyEnded()) << c.name;

        worker.Open();
        // The message is the body's last step: it is queued before the thread ends.
        const auto ended = [&] { return window.Locked([&] { return window.posted[CProgressDialogCore::kWorkerEndedMessage]; }); };
        for (int i = 0; i < 20000 && ended() == 0; ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        ASSERT_EQ(ended(), 1) << c.name;
        EXPECT_TRUE(worker.BodyEnded()) << c.name;
        // The window delivers it: the dialog ends there, with no tick of the watch timer.
        dialog.HandleMessage(CProgressDialogCore::kWorkerEndedMessage);
        EXPECT_TRUE(worker.HasExit()) << c.name << ": joined before the check";
        EXPECT_EQ(window.result, c.result) << c.name;
        EXPECT_TRUE(window.timers.empty()) << c.name << ": both timers stopped";
        EXPECT_EQ(window.pos, 30) << c.name;
        // Another message, or the watch timer's next tick, changes nothing.
        dialog.HandleMessage(CProgressDialogCore::kWorkerEndedMessage);
        dialog.HandleTimer(CProgressDialogCore::kWatchTimer);
        EXPECT_EQ(window.result, c.result) << c.name;
    }
}

TEST(ProgressCore, NothingToWaitForEndsWithTwoAtOnce)
{
    struct Case {
        const char* name;
        std::vector<int> workers; // 1: a thread, 0: null, 2: a thread already run
    };
    for (const Case& c : {Case{"no workers", {}}, Case{"a null worker", {0}}, Case{"null after a thread", {1, 0}},
                          Case{"a thread that cannot be resumed", {2}}}) {
        FakeWindow window;
        CProgressDialogCore dialog(window);
        std::vector<std::unique_ptr<GatedThread>> threads;
        for (int kind : c.workers) {
            if (kind == 0) {
                dialog.AddWorker(nullptr);
                continue;
            }
            threads.push_back(std::make_unique<GatedThread>());
            if (kind == 2) {
                threads.back()->Resume();
                threads.back()->Open();
                WaitForExit(*threads.back());
            }
            dialog.AddWorker(threads.back().get());
        }
        dialog.HandleStart();
        EXPECT_EQ(window.result, 2) << c.name;
        EXPECT_EQ(window.timers.count(CProgressDialogCore::kWatchTimer), 0u) << c.name;
        for (auto& thread : threads)
            thread->Open();
        // What was resumed is still waited for before the workers go.
        for (int i = 0; i < 20000 && !dialog.ResumedWorkersExited(); ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        EXPECT_TRUE(dialog.ResumedWorkersExited()) << c.name;
    }
}

TEST(ProgressCore, EnterEscapeAndTheCloseBoxAreSwallowed)
{
    FakeWindow window;
    CProgressDialogCore dialog(window);
    EXPECT_TRUE(dialog.HandleCommand(1));
    EXPECT_TRUE(dialog.HandleCommand(2));
    EXPECT_FALSE(dialog.HandleCommand(1061));
    EXPECT_EQ(window.result, -1);
}

TEST(ProgressCore, ReportedErrorsEndWithTwoAndAreKeptInOrder)
{
    FakeWindow window;
    CProgressDialogCore dialog(window);
    GatedThread worker;
    worker.errors = {L"第一", L"第二"};
    dialog.AddWorker(&worker);
    dialog.HandleStart();
    worker.Open();
    WaitForExit(worker);
    dialog.HandleTimer(CProgressDialogCore::kWatchTimer);
    EXPECT_EQ(window.result, 2);
    EXPECT_EQ(dialog.GetErrorTexts(), (std::vector<std::wstring>{L"第一", L"第二"}));

    // A second run starts with no errors.
    FakeWindow again;
    CProgressDialogCore second(again);
    EXPECT_TRUE(second.GetErrorTexts().empty());
}

TEST(ProgressCore, AThreadWithoutADialogReportsNothingAndDoesNotFail)
{
    GatedThread worker;
    worker.errors = {L"x"};
    ASSERT_TRUE(worker.Resume());
    worker.Open();
    WaitForExit(worker);
    EXPECT_EQ(worker.GetExitCode(), 7u);
}

// The step timer and the worker report at the same time, from two threads, while the
// dialog watches: the bar never passes its end before the finish.
TEST(ProgressCore, StepsFromTheTimerAndTheWorkerTogetherNeverPassTheEnd)
{
    class Busy : public CProjectProgressDialogThread {
    public:
        FakeWindow* window = nullptr;
        std::size_t beforeFinish = 0;
        ~Busy() override { Wait(); }
        unsigned long ThreadRun() override
        {
            ProgressStart(L"正在新建工程，请稍候...", 30);
            StartStepTimer();
            for (int i = 0; i < 200; ++i)
                ProgressStep(i % 2 ? L"正在新建工程，请稍候..." : nullptr);
            ReportError(L"失败");
            StopStepTimer();
            beforeFinish = window->Locked([&] { return window->positions.size(); });
            ProgressFinish();
            return 0;
        }
    };
    FakeWindow window;
    CProgressDialogCore dialog(window);
    Busy worker;
    worker.window = &window;
    dialog.AddWorker(&worker);
    dialog.HandleStart();
    for (int round = 0; round < 200000 && window.Locked([&] { return window.result; }) == -1; ++round) {
        std::lock_guard windowThread(window.mutex);
        if (window.timers.count(CProgressDialogCore::kStepTimer))
            dialog.HandleTimer(CProgressDialogCore::kStepTimer);
        dialog.HandleTimer(CProgressDialogCore::kWatchTimer);
    }
    ASSERT_EQ(window.result, 2);
    ASSERT_FALSE(window.positions.empty());
    EXPECT_EQ(window.positions.back(), 30);
    ASSERT_GT(worker.beforeFinish, 0u);
    for (std::size_t i = 0; i < worker.beforeFinish; ++i)
        ASSERT_LE(window.positions[i], 29) << "position " << i << " before the finish";
    EXPECT_EQ(dialog.GetErrorTexts(), std::vector<std::wstring>{L"失败"});
}

} // namespace
