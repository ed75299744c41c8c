#pragma once

// What the benchmarks measure of processes.

#include <string>
#include <vector>

namespace benchproc {

// The peak resident memory (VmHWM) of this process in KiB since exec; -1 when unknown.
long OwnPeakKiB();

// Runs this program again with the arguments (argv[1] on) in a fresh process, which
// shares no memory with this one; true when it exits with 0.
bool RunSelf(const std::vector<std::string>& args);

// Runs the program args[0] with the arguments args[1] on, standard output and error
// together into output; true when it exits with 0.
bool RunCapture(const std::vector<std::string>& args, std::string& output);

// The instructions the program args[0] runs with the arguments args[1] on, counted by
// callgrind (valgrind), the process's start included; -1 when valgrind is not installed
// or the run fails. Instructions do not depend on the machine's load: they repeat to a
// fraction of a percent for the same binary and inputs.
long long CountInstructions(const std::vector<std::string>& args);

// This program's path (for a bench that runs itself or a program beside it).
std::string OwnPath();

} // namespace benchproc
