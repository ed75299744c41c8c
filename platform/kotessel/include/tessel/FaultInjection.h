#pragma once

// Makes the file layer's system calls fail on demand, for tests (permission bits do
// not stop root). Counted calls: Open (every file or folder the file layer opens:
// sources, temporary files, folders opened to flush), Read, Write, Fsync (files and
// folders) and Rename, made by the file toolkit, the atomic writer and the XML loader.
// Process-wide and thread-safe.

#include "tessel/Export.h"

namespace tessel::fault {

enum class Operation { Open, Read, Write, Fsync, Rename };

// The nth call of the operation from now on (counted from 1) fails with errorNumber.
// Replaces an earlier fault on the same operation.
TESSEL_API void FailNth(Operation operation, int nth, int errorNumber);
// Removes every fault and resets the counters.
TESSEL_API void ClearFaults();
// Counts one call; answers the errno it must fail with, or 0.
TESSEL_API int NextFault(Operation operation);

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
