/*
 * Registers the closing tables with one reporter, then runs the benchmarks through it.
 */
#include "ListsTables.h"

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    addRebuildTable(reporter);
    addRoutingTables(reporter);
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}
