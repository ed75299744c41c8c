// pugixml_floor: the floor of the benchmarks as a program of its own (for callgrind or a
// whole-process comparison).
//
//   pugixml_floor [--input FILE]... --base FILE [--graft FILE]... --target FILE
//
// parses each input, parses the base and grafts each graft into it, and writes it to
// the target with the model save's durable replace (PugixmlFloor.h).

#include "PugixmlFloor.h"

#include <cstdio>
#include <cstring>

int main(int argc, char** argv)
{
    pugifloor::Job job;
    for (int i = 1; i + 1 < argc; i += 2) {
        const char* option = argv[i];
        const char* value = argv[i + 1];
        if (std::strcmp(option, "--input") == 0)
            job.inputs.emplace_back(value);
        else if (std::strcmp(option, "--base") == 0)
            job.base = value;
        else if (std::strcmp(option, "--graft") == 0)
            job.grafts.emplace_back(value);
        else if (std::strcmp(option, "--target") == 0)
            job.target = value;
        else
            argc = 0;
    }
    if (argc % 2 == 0 || job.base.empty() || job.target.empty()) {
        std::fprintf(stderr, "usage: pugixml_floor [--input FILE]... --base FILE [--graft FILE]... --target FILE\n");
        return 2;
    }
    return pugifloor::Run(job) ? 0 : 1;
}
