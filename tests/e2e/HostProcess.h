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
// environment assignments ("NAME=value").
ProcessResult RunProgram(const std::string& program, const std::vector<std::string>& args,
                         const std::vector<std::string>& environment = {});

// qxhost with --user pointing at a fresh folder of the caller's.
ProcessResult RunHost(const std::string& userFolder, const std::vector<std::string>& args,
                      const std::vector<std::string>& environment = {});

} // namespace qxtest
