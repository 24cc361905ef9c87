#pragma once

#include <map>
#include <string>

namespace zul::views_bench {

// The adjusted times of this run's benchmarks by name, in seconds.
struct RunTimes {
    std::map<std::string, double> real;
    std::map<std::string, double> cpu;
};
RunTimes& runTimes();

// The closing lines of the painting benchmarks.
void printPaintRatios();

} // namespace zul::views_bench
