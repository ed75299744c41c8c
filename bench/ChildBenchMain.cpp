#include "ChildBenchMain.h"

#include "BenchProcess.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>

#include <unistd.h>

namespace benchproc {

int RunChildBenchMain(int argc, char** argv, const ChildBench& bench, const std::vector<Figure>& figures,
                      int repetitions)
{
    if (argc == 3 && std::strcmp(argv[1], "--prepare") == 0) {
        bench.folder = argv[2];
        bench.prepare();
        return 0;
    }
    if (argc == 5 && std::strcmp(argv[1], "--child") == 0) {
        bench.folder = argv[4];
        return bench.runChild(argv[2], std::atoi(argv[3]));
    }
    std::string pattern = std::string("/tmp/qx-") + bench.name + "-XXXXXX";
    if (!::mkdtemp(pattern.data()))
        return 1;
    bench.folder = pattern;
    bench.prepare();
    std::fflush(stdout);
    for (const char* mode : bench.modes)
        if (!RunSelf({"--child", mode, std::to_string(bench.rows), bench.folder}))
            std::fprintf(stderr, "the %s run failed\n", mode);
    std::fflush(stdout);

    const std::size_t run =
        RunWithSummary(argc, argv, figures, repetitions, bench.instructions ? bench.instructions() : std::vector<InstructionFigure>{});
    std::filesystem::remove_all(bench.folder);
    return run > 0 ? 0 : 1;
}

} // namespace benchproc
