#pragma once

// The main of the benchmarks that measure in child processes.

#include "BenchSummary.h"

#include <functional>
#include <initializer_list>
#include <string>
#include <vector>

namespace benchproc {

// The main of a benchmark whose figures come from child processes. `--prepare DIR` writes
// the data into DIR and ends (for a profiler's run of one child), `--child MODE ROWS DIR`
// runs one child. Without them the data goes to a fresh folder below /tmp (`name`
// names it), each of `modes` runs once in a child with `rows`, then the registered
// benchmarks run with the figures' summary (BenchSummary.h) and the instruction figures,
// and the folder is removed.
// `folder` is set before `prepare` or `runChild` is called.
struct ChildBench {
    const char* name;
    std::string& folder;
    std::function<void()> prepare;
    std::function<int(const char* mode, int rows)> runChild;
    std::initializer_list<const char*> modes;
    int rows;
    // The instruction figures (counted once each after the wall-time ones), made once the
    // data is in `folder`.
    std::function<std::vector<InstructionFigure>()> instructions = {};
};
int RunChildBenchMain(int argc, char** argv, const ChildBench& bench, const std::vector<Figure>& figures = {},
                      int repetitions = 10);

} // namespace benchproc
