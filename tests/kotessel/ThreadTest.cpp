#include "tessel/Thread.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include <unistd.h>

namespace {

using tessel::commkit::CThreadImpl;
using tessel::commkit::CThreadT;

// Records what its body saw; the results are plain fields, read after HasExit or Wait.
class Worker : public CThreadImpl<Worker> {
public:
    explicit Worker(std::atomic<int>* runs = nullptr) : m_runs(runs) {}
    ~Worker() override { Wait(); }

    unsigned long ThreadRun() override
    {
        order += "run";
        if (m_runs) ++*m_runs;
        tid = static_cast<unsigned long>(::gettid());
        if (fail) throw std::runtime_error("body failed");
        if (waitFromInside) waitAnswer = Wait() ? 1 : 0;
        return result;
    }

    std::string order;
    unsigned long tid = 0;
    unsigned long result = 7;
    bool fail = false;
    bool waitFromInside = false;
    int waitAnswer = -1;

protected:
    void OnThreadStart() override { order += "start,"; }

private:
    std::atomic<int>* m_runs;
};

class Plain : public CThreadImpl<Plain> {
public:
    ~Plain() override { Wait(); }
};

TEST(Thread, BodyRunsOnlyAfterResume)
{
    std::atomic<int> runs{0};
    Worker w(&runs);
    EXPECT_FALSE(w.Resume());
    EXPECT_FALSE(w.Wait());
    EXPECT_EQ(w.GetThreadId(), 0u);
    ASSERT_TRUE(w.Create());
    EXPECT_FALSE(w.Create());
    EXPECT_TRUE(w.IsCreated());
    EXPECT_NE(w.GetThreadId(), 0u);
    EXPECT_NE(w.GetThreadId(), static_cast<unsigned long>(::gettid()));
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_EQ(runs.load(), 0);
    EXPECT_FALSE(w.HasExit());
    EXPECT_FALSE(w.Wait()); // not resumed: nothing to wait for

    ASSERT_TRUE(w.Resume());
    EXPECT_FALSE(w.Resume());
    EXPECT_TRUE(w.Wait());
    EXPECT_TRUE(w.Wait());
    EXPECT_TRUE(w.HasExit());
    EXPECT_EQ(runs.load(), 1);
    EXPECT_EQ(w.order, "start,run");
    EXPECT_EQ(w.tid, w.GetThreadId());
    EXPECT_EQ(w.GetExitCode(), 7u);
}

TEST(Thread, PollingHasExitPublishesTheBodysResults)
{
    Worker w;
    w.result = 42;
    ASSERT_TRUE(w.Create());
    ASSERT_TRUE(w.Resume());
    while (!w.HasExit()) std::this_thread::yield();
    EXPECT_EQ(w.order, "start,run"); // no race: HasExit orders the body before this read
    EXPECT_EQ(w.GetExitCode(), 42u);
}

TEST(Thread, NeverResumedThreadIsReleasedWithoutRunning)
{
    std::atomic<int> runs{0};
    {
        Worker w(&runs);
        ASSERT_TRUE(w.Create());
    }
    {
        Worker notCreated(&runs);
    }
    EXPECT_EQ(runs.load(), 0);
}

TEST(Thread, DestroyingARunningThreadWaitsForItsBody)
{
    // The body has started and no longer uses its object, so the object may go while
    // it runs: the base destructor still waits for it.
    struct Slow : CThreadImpl<Slow> {
        std::atomic<bool>* started = nullptr;
        std::atomic<bool>* done = nullptr;
        unsigned long ThreadRun() override
        {
            std::atomic<bool>* finished = done;
            started->store(true);
            std::this_thread::sleep_for(std::chrono::milliseconds(30));
            finished->store(true);
            return 0;
        }
    };
    std::atomic<bool> started{false};
    std::atomic<bool> done{false};
    {
        auto slow = std::make_unique<Slow>();
        slow->started = &started;
        slow->done = &done;
        ASSERT_TRUE(slow->Create());
        ASSERT_TRUE(slow->Resume());
        while (!started.load()) std::this_thread::yield();
    }
    EXPECT_TRUE(done.load());
}

TEST(Thread, DefaultBodyReturnsZero)
{
    Plain p;
    ASSERT_TRUE(p.Create());
    ASSERT_TRUE(p.Resume());
    ASSERT_TRUE(p.Wait());
    EXPECT_EQ(p.GetExitCode(), 0u);
}

TEST(Thread, ExceptionEndsTheBodyWithTheExceptionCode)
{
    Worker w;
    w.fail = true;
    ASSERT_TRUE(w.Create());
    ASSERT_TRUE(w.Resume());
    ASSERT_TRUE(w.Wait());
    EXPECT_TRUE(w.HasExit());
    EXPECT_EQ(w.GetExitCode(), CThreadT::kExitByException);
}

TEST(Thread, WaitFromTheBodyItselfDoesNotDeadlock)
{
    Worker w;
    w.waitFromInside = true;
    ASSERT_TRUE(w.Create());
    ASSERT_TRUE(w.Resume());
    ASSERT_TRUE(w.Wait());
    EXPECT_EQ(w.waitAnswer, 0);
}

TEST(Thread, BodyMayDeleteItsOwnObject)
{
    struct SelfDeleting : CThreadImpl<SelfDeleting> {
        std::atomic<bool>* done = nullptr;
        unsigned long ThreadRun() override
        {
            std::atomic<bool>* flag = done;
            delete this;
            flag->store(true);
            return 0;
        }
    };
    std::atomic<bool> done{false};
    auto* t = new SelfDeleting;
    t->done = &done;
    ASSERT_TRUE(t->Create());
    ASSERT_TRUE(t->Resume());
    while (!done.load()) std::this_thread::yield();
    SUCCEED();
}

TEST(Thread, ManyThreadsAtOnce)
{
    std::atomic<int> runs{0};
    std::vector<std::unique_ptr<Worker>> workers;
    for (int i = 0; i < 32; ++i) {
        workers.push_back(std::make_unique<Worker>(&runs));
        workers.back()->result = static_cast<unsigned long>(i);
        ASSERT_TRUE(workers.back()->Create());
    }
    // Resume and wait from other threads than the creator.
    std::thread resumer([&] {
        for (auto& w : workers) w->Resume();
    });
    std::thread waiter([&] {
        for (auto& w : workers)
            while (!w->HasExit()) std::this_thread::yield();
    });
    resumer.join();
    waiter.join();
    for (std::size_t i = 0; i < workers.size(); ++i) {
        EXPECT_TRUE(workers[i]->Wait());
        EXPECT_EQ(workers[i]->GetExitCode(), i);
        EXPECT_EQ(workers[i]->order, "start,run");
    }
    EXPECT_EQ(runs.load(), 32);
}

} // namespace
