#pragma once

#include "RatioReporter.h"

#include <vector>

// A project's tracks: N instances of ours against N of the peer, each with
// its own state and buffers, processed one after another per host block as a
// host's mixer does, so that each finds the caches holding the instances
// before it. Registers the "tracks" family and its tables (columns as the
// wrapper's other tables); under valgrind also the "footprint" blocks that
// bench/wrapper/footprint counts the cache lines of. With ZUL_BENCH_FOOTPRINT
// naming a file that footprint wrote, the tables show each side's KB touched.
void registerTracks(RatioReporter& reporter, std::vector<RatioReporter::Column> columns);
