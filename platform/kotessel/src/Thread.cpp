#include "tessel/Thread.h"

#include "tessel/LogSink.h"
#include "tessel/Utf8.h"

#include <atomic>
#include <condition_variable>
#include <exception>
#include <mutex>
#include <system_error>
#include <thread>

#include <unistd.h>

namespace tessel::commkit {

namespace {

enum class Gate { Closed, Open, Cancelled };

} // namespace

struct CThreadT::State {
    std::mutex mutex;
    std::condition_variable changed;
    Gate gate = Gate::Closed;
    bool created = false;
    unsigned long threadId = 0;
    std::thread::id id;   // of the thread, known once started
    bool started = false; // the thread has published its identifier
    std::atomic<bool> exited{false};
    std::atomic<unsigned long> exitCode{0};
    std::mutex joinMutex; // one joiner at a time
    std::thread thread;
};

CThreadT::CThreadT() : m_state(std::make_shared<State>()) {}

CThreadT::~CThreadT()
{
    bool own = false;
    {
        std::lock_guard lock(m_state->mutex);
        if (m_state->gate == Gate::Closed) m_state->gate = Gate::Cancelled;
        own = m_state->created && m_state->id == std::this_thread::get_id();
    }
    m_state->changed.notify_all();
    std::lock_guard join(m_state->joinMutex);
    if (!m_state->thread.joinable()) return;
    if (own)
        m_state->thread.detach(); // deleted by its own body: the thread ends on its own
    else
        m_state->thread.join();
}

bool CThreadT::Create()
{
    std::unique_lock lock(m_state->mutex);
    if (m_state->created) return false;
    try {
        m_state->thread = std::thread(&CThreadT::Main, m_state, this);
    } catch (const std::system_error&) {
        return false;
    }
    m_state->created = true;
    m_state->changed.wait(lock, [this] { return m_state->started; });
    return true;
}

bool CThreadT::Resume()
{
    // The body may delete this object as soon as the gate opens: hold the state and
    // touch nothing of the object from then on.
    const std::shared_ptr<State> state = m_state;
    {
        std::lock_guard lock(state->mutex);
        if (!state->created || state->gate != Gate::Closed) return false;
        state->gate = Gate::Open;
    }
    state->changed.notify_all();
    return true;
}

bool CThreadT::HasExit() const
{
    return m_state->exited.load(std::memory_order_acquire);
}

bool CThreadT::Wait()
{
    {
        std::lock_guard lock(m_state->mutex);
        if (!m_state->created || m_state->gate != Gate::Open) return false;
        if (m_state->id == std::this_thread::get_id()) return false; // a thread cannot wait for itself
    }
    std::lock_guard join(m_state->joinMutex);
    if (m_state->thread.joinable()) m_state->thread.join();
    return true;
}

bool CThreadT::IsCreated() const
{
    std::lock_guard lock(m_state->mutex);
    return m_state->created;
}

unsigned long CThreadT::GetThreadId() const
{
    std::lock_guard lock(m_state->mutex);
    return m_state->threadId;
}

unsigned long CThreadT::GetExitCode() const
{
    return m_state->exitCode.load(std::memory_order_acquire);
}

void CThreadT::Main(std::shared_ptr<State> state, CThreadT* self)
{
    {
        std::unique_lock lock(state->mutex);
        state->threadId = static_cast<unsigned long>(::gettid());
        state->id = std::this_thread::get_id();
        state->started = true;
        state->changed.notify_all();
        state->changed.wait(lock, [&] { return state->gate != Gate::Closed; });
        if (state->gate == Gate::Cancelled) return;
    }
    // From here on self may be deleted by its own body: only state is used after Execute.
    unsigned long code = 0;
    std::wstring failure;
    try {
        code = self->Execute();
    } catch (const std::exception& e) {
        code = kExitByException;
        failure = text::FromUtf8(e.what());
    } catch (...) {
        code = kExitByException;
        failure = L"unknown exception";
    }
    if (code == kExitByException && !failure.empty())
        log::Write(log::Level::Error, L"Thread",
                   L"thread " + std::to_wstring(state->threadId) + L" ended by an exception: " + failure);
    state->exitCode.store(code, std::memory_order_release);
    state->exited.store(true, std::memory_order_release);
}

} // namespace tessel::commkit
