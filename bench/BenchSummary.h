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

// The same figure in instructions: a process measured (its command line) beside a
// process of the floor, each counted by callgrind once (benchproc::CountInstructions).
struct InstructionFigure {
    std::string what;
    std::vector<std::string> measured;
    std::vector<std::string> floor;
    double aim; // at most; 0: the figure is shown beside a wall-time aim, with none of its own
    Figure::Kind kind = Figure::Kind::Ratio;
};

// Initializes Google Benchmark with the command line (adding --benchmark_repetitions=
// repetitions and --benchmark_enable_random_interleaving=true where it gives neither),
// runs the registered benchmarks and prints the summary; then, unless the command line
// says --no-instructions or valgrind is not installed, counts and prints the instruction
// figures. Answers the number of benchmarks run (0: none matched or they failed).
std::size_t RunWithSummary(int& argc, char** argv, const std::vector<Figure>& figures, int repetitions,
                           const std::vector<InstructionFigure>& instructions = {});

// Counts and prints the instruction figures (the summary's last part).
void PrintInstructionFigures(const std::vector<InstructionFigure>& figures);

} // namespace benchproc
