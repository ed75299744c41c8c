#pragma once

// The floor of the benchmarks that read and write projects: what a program built on
// pugixml alone has to do for the same files, independent of the platform (it uses
// pugixml and POSIX only). It parses every input once and writes the one output with the
// durable replace the model's save does: the text goes to a file beside the target,
// which is flushed (fsync), renamed over the target, and the folder flushed. A creation
// writes its working copies to the temporary folder without flushing them, so the floor
// writes only the target.

#include <string>
#include <vector>

namespace pugifloor {

struct Job {
    // Parsed, and dropped: the configuration files, rule files and whatever else the
    // work reads.
    std::vector<std::string> inputs;
    // Parsed into the output document: its document element is the output's.
    std::string base;
    // Parsed as children of the output's document element (pugixml's append_buffer),
    // as the work puts the template data into the project.
    std::vector<std::string> grafts;
    // Where the output goes (replaced durably).
    std::string target;
};

// False, with a line on standard error, when a file does not parse or the write fails.
bool Run(const Job& job);

// The bytes the last Run wrote.
std::size_t LastOutputBytes();

// The command line of the pugixml_floor program (beside this one) doing the job.
std::vector<std::string> CommandLine(const Job& job);

} // namespace pugifloor
