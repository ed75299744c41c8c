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

} // namespace benchproc
