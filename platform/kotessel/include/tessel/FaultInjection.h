#pragma once

// Makes the file layer's system calls fail on demand, for tests (permission bits do
// not stop root). Counted calls: Open (every file or folder the file layer opens:
// sources, temporary files, folders opened to flush), Read, Write, Fsync (files and
// folders), Rename, Remove (files the file layer deletes: DeleteFile, a temporary file
// that is not kept) and Mkdir (each folder CreateDirectory makes), made by the file
// toolkit, the atomic writer, the XML loader and the model's reads. Process-wide and
// thread-safe.

#include "tessel/Export.h"

#include <functional>
#include <string>
#include <vector>

namespace tessel::fault {

enum class Operation { Open, Read, Write, Fsync, Rename, Remove, Mkdir };
inline constexpr int kOperations = 7;

// The nth call of the operation from now on (counted from 1) fails with errorNumber.
// Replaces an earlier fault on the same operation.
TESSEL_API void FailNth(Operation operation, int nth, int errorNumber);
// The nth call of the operation from now on and every call after it fail with
// errorNumber (a disk that stays full). Replaces an earlier fault on the same operation.
TESSEL_API void FailFrom(Operation operation, int nth, int errorNumber);
// The nth call of the operation from now on ends the process with SIGKILL before it is
// made, as a kill at that moment would (a kill sweep runs each such process as a child).
TESSEL_API void KillAt(Operation operation, int nth);
// Removes every fault and every seam, and resets the counters.
TESSEL_API void ClearFaults();
// Counts one call; answers the errno it must fail with, or 0.
TESSEL_API int NextFault(Operation operation);

// Counting without failing: from StartCounting on, every call is counted, and Calls
// answers how many calls of the operation were made since (ClearFaults stops it). A
// fault sweep counts a clean run first to know its fault points.
TESSEL_API void StartCounting();
TESSEL_API int Calls(Operation operation);
// The files and folders the counted Open calls named since StartCounting, each once, in
// the order of their first open: what a run reads, for a sweep over damaged files.
TESSEL_API std::vector<std::string> OpenedPaths();
// Records one path an Open call names (the file layer calls it); nothing unless counting.
TESSEL_API void NoteOpenedPath(const char* path);

// Points in the file layer where a test can stop a save or a lock from another thread
// or process: BeforeLock is reached by the model's file lock after it opened the file
// and before it locks it; BeforeRename by the atomic writer when the temporary file is
// complete and locked, before it is renamed over the target; TempNamed by the atomic
// writer when the name of its temporary file has just appeared in the folder.
enum class Seam { BeforeLock, BeforeRename, TempNamed };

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
    void FailFrom(Operation operation, int nth, int errorNumber) { fault::FailFrom(operation, nth, errorNumber); }
};

} // namespace tessel::fault
