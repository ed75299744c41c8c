#pragma once

// An operating-system thread that is created suspended.
//
// Lifecycle: Create() starts the thread, which waits at a gate; Resume() opens the
// gate and the body runs once; HasExit() turns true when the body has returned;
// Wait() joins. Destroying a thread that was created but never resumed releases it
// without running the body; destroying a running thread waits for its body.
//
// The body runs on the object: a resumed thread must have ended before its object is
// destroyed, so the most-derived class calls Wait() in its destructor (the base class
// can only wait once the derived parts, which the body uses, are gone).

#include "tessel/Export.h"

#include <memory>

namespace tessel::commkit {

class TESSEL_API CThreadT {
public:
    // Exit code of a body that ended by an exception.
    static constexpr unsigned long kExitByException = 0xFFFFFFFFul;

    CThreadT();
    virtual ~CThreadT();
    CThreadT(const CThreadT&) = delete;
    CThreadT& operator=(const CThreadT&) = delete;

    // Starts the thread, suspended. False when already created or the system refused.
    bool Create();
    // Lets the body run. False when not created or already resumed.
    bool Resume();
    // True once the body has returned.
    bool HasExit() const;
    // Waits for the body to return. False, at once, when there is nothing to wait for:
    // not created, not resumed, or called from the thread itself.
    bool Wait();

    bool IsCreated() const;
    // The system's thread identifier; 0 before Create.
    unsigned long GetThreadId() const;
    // The body's result; 0 until it has returned.
    unsigned long GetExitCode() const;

protected:
    // The body, run on the thread once it is resumed. An exception escaping it ends
    // the body with kExitByException.
    virtual unsigned long Execute() = 0;

private:
    struct State;
    // The thread's own function; it holds the state so that a body may delete its object.
    static void Main(std::shared_ptr<State> state, CThreadT* self);
    std::shared_ptr<State> m_state;
};

// Thread whose body is OnThreadStart() and then T::ThreadRun().
template <class T>
class CThreadImpl : public CThreadT {
public:
    // The thread's body; the derived class overrides it.
    virtual unsigned long ThreadRun() { return 0; }

protected:
    // Runs on the thread just before ThreadRun.
    virtual void OnThreadStart() {}

    unsigned long Execute() override
    {
        OnThreadStart();
        return static_cast<T*>(this)->ThreadRun();
    }
};

} // namespace tessel::commkit
