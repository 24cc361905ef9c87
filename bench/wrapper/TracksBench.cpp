#include "TracksBench.h"

#include "BatchTimer.h"
#include "PageTouchTrace.h"
#include "WrapperInstances.h"

#include <benchmark/benchmark.h>

// The footprint blocks dump callgrind's counts; without its header they are never registered.
#if __has_include(<valgrind/callgrind.h>)
#include <valgrind/callgrind.h>
#else
#define RUNNING_ON_VALGRIND 0
#define CALLGRIND_ZERO_STATS
#define CALLGRIND_DUMP_STATS_AT(name) (void)(name)
#endif

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

using namespace wrapper_bench;

namespace {

// Every batch runs about this many frames of each instance, at least one host block.
constexpr int kBatchFrames = 4096;
constexpr int kRounds = 200;

// What the tracks are set to: 16 static bands, 8 dynamic bands, 16 static bands at 4x.
struct TrackCase {
    const char* name;
    bool dynamic;
    int oversampling;
    int bands;
};
constexpr TrackCase kCases[] = {{"static/x1", false, 1, 16}, {"dynamic/x1", true, 1, 8}, {"static/x4", false, 4, 16}};

// One instance of each side with its own noise and output buffers.
struct Track {
    Ours ours;
    Peer peer;
    std::unique_ptr<Signal> ourSignal, peerSignal;
};

using Tracks = std::vector<std::unique_ptr<Track>>;

// count tracks opened for the case; false with the reason.
bool openTracks(Tracks& tracks, const TrackCase& c, int count, int block, std::string& error)
{
    const EqualizerSettings settings{c.bands, c.dynamic, c.oversampling, true};
    for (int i = 0; i < count; ++i) {
        auto track = std::make_unique<Track>();
        if (!track->ours.open(settings, block, error) || !track->peer.open(c.bands, block, error) ||
            !reachesBandRate(track->ours, c.oversampling, block, error))
            return false;
        track->ourSignal = std::make_unique<Signal>(block, 0.5f, 7 + i);
        track->peerSignal = std::make_unique<Signal>(block, 0.5f, 7 + i);
        tracks.push_back(std::move(track));
    }
    return true;
}

// host blocks of every track of one side in turn, through the host's call.
void mixOurs(Tracks& tracks, int blocks, int frames)
{
    for (int b = 0; b < blocks; ++b)
        for (auto& track : tracks)
            track->ours.call(*track->ourSignal, frames);
}

void mixPeer(Tracks& tracks, int blocks, int frames)
{
    for (int b = 0; b < blocks; ++b)
        for (auto& track : tracks)
            track->peer.process(*track->peerSignal, frames);
}

// What one block of each side touches (KB of distinct lines, data and code), by case as
// bench/wrapper/footprint names it ("static/x1/bands:16/block:512").
struct Touched {
    double ours = 0, peer = 0;
};
using TouchedByCase = std::map<std::string, Touched>;

// ZUL_BENCH_FOOTPRINT names a file bench/wrapper/footprint wrote; empty without one.
TouchedByCase readTouched()
{
    TouchedByCase touched;
    const char* path = std::getenv("ZUL_BENCH_FOOTPRINT");
    std::ifstream file(path ? path : "");
    std::string line;
    while (std::getline(file, line)) {
        std::istringstream fields(line);
        std::string side, name;
        double data = 0, code = 0, all = 0;
        if (!(fields >> side >> name >> data >> code >> all) || (side != "ours" && side != "peer"))
            continue;
        (side == "ours" ? touched[name].ours : touched[name].peer) = all;
    }
    return touched;
}

// Per instance and block: ours and the peer's time and the median ratio of
// the rounds' pairs; with a footprint, the KB each side's block touches.
void tracks(benchmark::State& state, TrackCase c, int block, Touched touched)
{
    const int count = static_cast<int>(state.range(0));
    Tracks all;
    std::string error;
    if (!openTracks(all, c, count, block, error)) {
        state.SkipWithError(error.c_str());
        return;
    }
    const int blocks = std::max(1, kBatchFrames / (block * count));
    // Warm: every slot, record and pool of every instance taken once.
    for (int i = 0; i < std::max(2, 50 / count); ++i) {
        mixOurs(all, 1, block);
        mixPeer(all, 1, block);
    }
    BatchTimer timer;
    timer.add([&] { mixOurs(all, blocks, block); }, blocks * count);
    timer.add([&] { mixPeer(all, blocks, block); }, blocks * count);
    for (auto _ : state)
        timer.round();
    setRatioCounters(state, timer, block);
    if (touched.ours > 0) {
        state.counters["ours_kb"] = touched.ours;
        state.counters["peer_kb"] = touched.peer;
    }
}

// Reads a buffer four times the simulated last-level cache (bench/wrapper/footprint
// sets 16 MB), so that the block after it finds none of its lines cached.
void evictCaches()
{
    static std::vector<char> sweep(size_t(64) << 20, 1);
    volatile char sink = 0;
    for (size_t i = 0; i < sweep.size(); i += 64)
        sink = static_cast<char>(sink + sweep[i]);
}

// One track of the case, both sides warmed by 50 blocks as in the tracks;
// false (the state told why) when it does not open.
bool openWarmTrack(benchmark::State& state, const TrackCase& c, int block, Tracks& one)
{
    std::string error;
    if (!openTracks(one, c, 1, block, error)) {
        state.SkipWithError(error.c_str());
        return false;
    }
    for (int i = 0; i < 50; ++i) {
        mixOurs(one, 1, block);
        mixPeer(one, 1, block);
    }
    return true;
}

// One block of each side from cold caches, its events alone dumped under the
// case's name: the last level's misses are the distinct lines the block touched.
void footprint(benchmark::State& state, TrackCase c)
{
    const int block = static_cast<int>(state.range(1));
    Tracks one;
    if (!openWarmTrack(state, c, block, one))
        return;
    Track& track = *one[0];
    const std::string name =
        std::string(c.name) + "/bands:" + std::to_string(c.bands) + "/block:" + std::to_string(block);
    // Named: the request reads the text after the statement that takes its address.
    const std::string ours = "ours " + name, peer = "peer " + name;
    for (auto _ : state) {
        evictCaches();
        CALLGRIND_ZERO_STATS;
        track.ours.call(*track.ourSignal, block);
        CALLGRIND_DUMP_STATS_AT(ours.c_str());
        evictCaches();
        CALLGRIND_ZERO_STATS;
        track.peer.process(*track.peerSignal, block);
        CALLGRIND_DUMP_STATS_AT(peer.c_str());
    }
}

// ZUL_PAGE_TRACE names the file bench/wrapper/pagemap reads; the page
// trace blocks are registered only with it.
const char* pageTracePath()
{
    return std::getenv("ZUL_PAGE_TRACE");
}

// Every data access of one block of ours, warm as in the tracks, appended to
// the page trace's file under the case's name.
void pageTrace(benchmark::State& state, TrackCase c)
{
    const int block = static_cast<int>(state.range(1));
    Tracks one;
    if (!openWarmTrack(state, c, block, one))
        return;
    Track& track = *one[0];
    FILE* out = std::fopen(pageTracePath(), "a");
    if (!out) {
        state.SkipWithError("cannot open ZUL_PAGE_TRACE");
        return;
    }
    for (auto _ : state) {
        std::fprintf(out, "case %s/bands:%d/block:%d\n", c.name, c.bands, block);
        if (!PageTouchTrace::start()) {
            state.SkipWithError("the page trace cannot start");
            break;
        }
        track.ours.call(*track.ourSignal, block);
        PageTouchTrace::stop();
        PageTouchTrace::write(out);
        const CAudioProcessHotLines& listed = track.ours.hotLines();
        for (int32_t i = 0; i < listed.count(); ++i)
            std::fprintf(out, "listed %lx\n", static_cast<unsigned long>(reinterpret_cast<uintptr_t>(listed.line(i))));
    }
    std::fclose(out);
}

} // namespace

void registerTracks(RatioReporter& reporter, std::vector<RatioReporter::Column> columns)
{
    const TouchedByCase touched = readTouched();
    if (!touched.empty()) {
        columns.push_back({"ours KB", "ours_kb", "%12.1f"});
        columns.push_back({"peer KB", "peer_kb", "%12.1f"});
    }
    for (const TrackCase& c : kCases) {
        const std::string name = std::string(c.name) + "/bands:" + std::to_string(c.bands);
        for (const int block : {512, 64}) {
            const std::string footprintName = name + "/block:" + std::to_string(block);
            const auto found = touched.find(footprintName);
            const std::string table = "tracks/" + footprintName;
            benchmark::RegisterBenchmark(table.c_str(), tracks, c, block,
                                         found == touched.end() ? Touched{} : found->second)
                ->ArgName("N")
                ->Arg(1)
                ->Arg(8)
                ->Arg(32)
                ->Arg(64)
                ->Iterations(kRounds);
            reporter.addTable(table,
                              "processReplacing per instance and host block of " + std::to_string(block) +
                                  " frames, N instances in turn, stereo 44.1 kHz, " + std::to_string(c.bands) +
                                  (c.dynamic ? " dynamic" : " static") + " bands, " + std::to_string(c.oversampling) +
                                  "x oversampling, against N peers at 1x with the same bands (ratio = median of ours "
                                  "/ peer per round, q1 and q3 its quartiles; KB: distinct lines one block touches, "
                                  "bench/wrapper/footprint)",
                              columns);
        }
        if (RUNNING_ON_VALGRIND)
            benchmark::RegisterBenchmark(("footprint/" + std::string(c.name)).c_str(), footprint, c)
                ->ArgNames({"bands", "block"})
                ->Args({c.bands, 512})
                ->Args({c.bands, 64})
                ->Iterations(1);
        if (pageTracePath())
            benchmark::RegisterBenchmark(("pages/" + std::string(c.name)).c_str(), pageTrace, c)
                ->ArgNames({"bands", "block"})
                ->Args({c.bands, 512})
                ->Args({c.bands, 64})
                ->Iterations(1);
    }
}
