// make_sample_boq FILE: writes the shipped sample bill of quantities (SampleBoq.h) to
// FILE, from the qxhost of this build and the product of this source tree.
//   cmake --build build --target make_sample_boq
//   build/bin/make_sample_boq "examples/某220kV变电站新建工程（工程量清单）.xmd"

#include "SampleBoq.h"

#include <cstdio>
#include <string>

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: make_sample_boq FILE\n");
        return 2;
    }
    std::string error;
    if (!sampleboq::Make(QXHOST_PATH, QX_SOURCE_DIR, argv[1], error)) {
        std::fprintf(stderr, "make_sample_boq: %s\n", error.c_str());
        return 1;
    }
    return 0;
}
