#pragma once

// Makes the file layer's system calls fail on demand, for tests (permission bits do
// not stop root). Counted calls: Open (every file or folder the file layer opens:
// sources, temporary files, folders opened to flush), Read, Write, Fsync (files and
// folders) and Rename, made by the file toolkit, the atomic writer and the XML loader.
// Process-wide and thread-safe.

#include "tessel/Export.h"

#include <functional>

namespace tessel::fault {

enum class Operation { Open, Read, Write, Fsync, Rename };

// The nth call of the operation from now on (counted from 1) fails with errorNumber.
// Replaces an earlier fault on the same operation.
TESSEL_API void FailNth(Operation operation, int nth, int errorNumber);
// Removes every fault and every seam, and resets the counters.
TESSEL_API void ClearFaults();
// Counts one call; answers the errno it must fail with, or 0.
TESSEL_API int NextFault(Operation operation);

// Points in the file layer where a test can stop a save or a lock from another thread
// or process: BeforeLock is reached by the model's file lock after it opened the file
// and before it locks it; BeforeRename by the atomic writer when the temporary file is
// complete and locked, before it is renamed over the target.
enum class Seam { BeforeLock, BeforeRename };

// Calls action each time the seam is reached (an empty action removes it). The action
// runs on the thread that reached the seam, with no lock of the registry held.
TESSEL_API void SetSeam(Seam seam, std::function<void()> action);
// Runs the seam's action, if one is set.
TESSEL_API void ReachSeam(Seam seam);

// Clears every fault when it goes out of scope.
class ScopedFaults {
public:
    ScopedFaults() = default;
    ~ScopedFaults() { ClearFaults(); }
    ScopedFaults(const ScopedFaults&) = delete;
    ScopedFaults& operator=(const ScopedFaults&) = delete;
    void FailNth(Operation operation, int nth, int errorNumber) { fault::FailNth(operation, nth, errorNumber); }
};

} // namespace tessel::fault
