#pragma once

// Runs qxhost (or another program) as a user would, with its output captured.

#include <string>
#include <vector>

namespace qxtest {

struct ProcessResult {
    int exitCode = -1;
    std::string out;
    std::string err;
};

// Runs the program with the arguments (each quoted for the shell) and extra
// environment assignments ("NAME=value"); standard input is empty, or the given bytes.
ProcessResult RunProgram(const std::string& program, const std::vector<std::string>& args,
                         const std::vector<std::string>& environment = {}, const std::string* input = nullptr);

// qxhost with --user pointing at a fresh folder of the caller's.
ProcessResult RunHost(const std::string& userFolder, const std::vector<std::string>& args,
                      const std::vector<std::string>& environment = {});

} // namespace qxtest
