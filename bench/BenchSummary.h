#pragma once

// How the benchmarks report a figure: the registered benchmarks run as repetitions in
// random interleaving (unless the command line says otherwise), and after Google
// Benchmark's own lines a summary gives each benchmark's median and spread over its
// repetitions and each figure, a measured benchmark beside its floor from the same run.
// Pin the program to cores of its own (taskset -c 4,5 ...): the machine is shared.

#include <string>
#include <vector>

namespace benchproc {

struct Figure {
    enum class Kind {
        Ratio,    // measured / floor
        Overhead, // (measured - floor) / floor: what the measured adds to the floor
    };
    std::string what;
    std::string measured; // benchmark names as Google Benchmark prints them
    std::string floor;
    double aim;           // at most
    Kind kind = Kind::Ratio;
};

// Initializes Google Benchmark with the command line (adding --benchmark_repetitions=
// repetitions and --benchmark_enable_random_interleaving=true where it gives neither),
// runs the registered benchmarks and prints the summary. Answers the number of
// benchmarks run (0: none matched or they failed).
std::size_t RunWithSummary(int& argc, char** argv, const std::vector<Figure>& figures, int repetitions);

} // namespace benchproc
