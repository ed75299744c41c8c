// make_sample_boq SAMPLE FILE: writes a shipped sample (SampleBoq.h: bill, bid or
// generation) to FILE, from the qxhost of this build and the product of this source tree.
//   cmake --build build --target make_sample_boq
//   build/bin/make_sample_boq bill "examples/某220kV变电站新建工程（工程量清单）.xmd"
//   build/bin/make_sample_boq bid "examples/某220kV变电站新建工程（投标报价）.xmd"
//   build/bin/make_sample_boq generation "examples/某2×350MW燃煤发电新建工程（工程量清单）.xmd"

#include "SampleBoq.h"

#include <cstdio>
#include <string>

int main(int argc, char** argv)
{
    const sampleboq::Sample* sample = nullptr;
    for (const sampleboq::Sample* candidate : sampleboq::All)
        if (argc == 3 && std::string(argv[1]) == candidate->name)
            sample = candidate;
    if (!sample) {
        std::fprintf(stderr, "usage: make_sample_boq bill|bid|generation FILE\n");
        return 2;
    }
    std::string error;
    if (!sampleboq::Make(*sample, QXHOST_PATH, QX_SOURCE_DIR, argv[2], error)) {
        std::fprintf(stderr, "make_sample_boq: %s\n", error.c_str());
        return 1;
    }
    return 0;
}
