// The whole equalizer against the peer equalizer, in the same run: stereo at
// 44.1 kHz with the peer's bell bands (PeerBandSettings.h), meters and
// spectrum off. The tables:
// - the main process through the instance wrapper's processing (the host
//   input queued, modMain and the output run, read back), 512-frame blocks,
//   1 to 32 bands, static and dynamic, 1x and 4x oversampling;
// - silence after a loud burst against noise, with the anti-denormal noise
//   on and off (per one-second window the ratio of median block times, the
//   worst window; an instance on noise against another as the control);
// - the host's processing call through the effect record at 16 static bands
//   with host blocks of 64, 512 and 4096 frames;
// - a project's tracks (TracksBench.h): many instances of each side in turn.
// Ours and the peer run in alternating batches (BatchTimer), so ratios are
// of the same moments of a shared machine: each round's pair gives one ratio,
// the tables their median and quartiles (q1, q3: the spread).

#include "BatchTimer.h"
#include "BenchRunners.h"
#include "RatioReporter.h"
#include "TracksBench.h"
#include "WrapperInstances.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string>
#include <utility>
#include <vector>

using namespace zul;
using namespace wrapper_bench;

namespace {

constexpr int kMainBlock = 512;
// Every batch runs about this many frames, whatever the block size.
constexpr int kBatchFrames = 4096;
constexpr int kRounds = 200;

// Ours through `run` against the peer, both on noise, block frames per call.
template <class Run> void raceThePeer(benchmark::State& state, Ours& ours, Peer& peer, int block, Run run)
{
    Signal a(block), b(block);
    const int calls = std::max(1, kBatchFrames / block);
    // Warm: every slot, record and pool taken once.
    for (int i = 0; i < 50; ++i) {
        run(ours, a, block);
        peer.process(b, block);
    }
    BatchTimer timer;
    timer.add(
        [&] {
            for (int i = 0; i < calls; ++i)
                run(ours, a, block);
        },
        calls);
    timer.add(
        [&] {
            for (int i = 0; i < calls; ++i)
                peer.process(b, block);
        },
        calls);
    for (auto _ : state)
        timer.round();
    setRatioCounters(state, timer, block);
}

void mainProcess(benchmark::State& state, bool dynamic, int oversampling)
{
    const int bands = static_cast<int>(state.range(0));
    EqualizerSettings settings{bands, dynamic, oversampling, true};
    Ours ours;
    Peer peer;
    std::string error;
    if (!ours.open(settings, kMainBlock, error) || !peer.open(bands, kMainBlock, error)) {
        state.SkipWithError(error.c_str());
        return;
    }
    if (!reachesBandRate(ours, oversampling, kMainBlock, error)) {
        state.SkipWithError(error.c_str());
        return;
    }
    state.counters["band_khz"] = ours.bandRate() / 1000;
    raceThePeer(state, ours, peer, kMainBlock, [](Ours& o, Signal& s, int n) { o.process(s, n); });
}

void processingCall(benchmark::State& state)
{
    const int block = static_cast<int>(state.range(0));
    Ours ours;
    Peer peer;
    std::string error;
    if (!ours.open(EqualizerSettings{16, false, 1, true}, block, error) || !peer.open(16, block, error)) {
        state.SkipWithError(error.c_str());
        return;
    }
    raceThePeer(state, ours, peer, block, [](Ours& o, Signal& s, int n) { o.call(s, n); });
}

double medianOf(std::vector<double> v)
{
    if (v.empty())
        return 0.0;
    std::nth_element(v.begin(), v.begin() + v.size() / 2, v.end());
    return v[v.size() / 2];
}

// Block times of several instances, one block of each in turn, the order
// rotating from block to block so that none always runs first after the
// others have filled the caches.
class BlockClock {
public:
    explicit BlockClock(int instances) : m_times(instances) {}
    template <class Run> void block(int index, Run run)
    {
        const int count = static_cast<int>(m_times.size());
        for (int k = 0; k < count; ++k) {
            const int which = (index + k) % count;
            const auto t0 = std::chrono::steady_clock::now();
            run(which);
            const std::chrono::duration<double, std::micro> elapsed = std::chrono::steady_clock::now() - t0;
            m_times[which].push_back(elapsed.count());
        }
    }
    // The median over blocks first .. first + count - 1 of instance a's block
    // time over instance b's in the same block: neighbours in time share the
    // machine's load, whatever else runs on it.
    double ratio(int a, int b, size_t first, size_t count) const
    {
        std::vector<double> ratios;
        for (size_t i = first; i < first + count && i < blocks(); ++i)
            ratios.push_back(m_times[a][i] / m_times[b][i]);
        return medianOf(ratios);
    }
    size_t blocks() const { return m_times[0].size(); }

private:
    std::vector<std::vector<double>> m_times;
};

// Three instances (16 bands, static or dynamic, 1x or 4x): two fed noise throughout, one a second of
// loud noise and then a minute of silence, a block of each in turn, the
// whole repeated a few times. Per one-second window of the minute the figure
// is the median over its blocks of silence time over noise time, its median over
// the repetitions (a slow-down that follows the burst comes back in every
// repetition at the same window, the load of a shared machine does not);
// worst_window is the largest over the minute, whole_minute the median
// ratio over all blocks. The same figures for the two noise instances
// (control_*) show what the machine's load alone makes of them.
void silenceAfterBurst(benchmark::State& state, bool denormalNoise)
{
    const int bands = static_cast<int>(state.range(0));
    EqualizerSettings settings{bands, state.range(1) != 0, static_cast<int>(state.range(2)), denormalNoise};
    Ours instances[3];
    std::string error;
    for (Ours& o : instances)
        if (!o.open(settings, kMainBlock, error)) {
            state.SkipWithError(error.c_str());
            return;
        }
    enum { kQuiet, kNoisy, kControl };
    const int perSecond = static_cast<int>(kPeerSampleRate) / kMainBlock;
    constexpr int kSeconds = 60, kRepetitions = 7;
    std::vector<std::vector<double>> windows(kSeconds), controls(kSeconds);
    double whole = 0, control = 0;
    for (auto _ : state) {
        std::vector<double> wholes, controlWholes;
        for (int r = 0; r < kRepetitions; ++r) {
            Signal noise(kMainBlock, 0.5f, 7 + r), loud(kMainBlock, 1.0f, 11 + r);
            for (int i = 0; i < perSecond; ++i)
                for (int k = 0; k < 3; ++k)
                    instances[k].process(k == kQuiet ? loud : noise, kMainBlock);
            loud.silence();
            BlockClock clock(3);
            for (int i = 0; i < kSeconds * perSecond; ++i)
                clock.block(i, [&](int k) { instances[k].process(k == kQuiet ? loud : noise, kMainBlock); });
            for (int w = 0; w < kSeconds; ++w) {
                windows[w].push_back(clock.ratio(kQuiet, kNoisy, size_t(w) * perSecond, perSecond));
                controls[w].push_back(clock.ratio(kControl, kNoisy, size_t(w) * perSecond, perSecond));
            }
            wholes.push_back(clock.ratio(kQuiet, kNoisy, 0, clock.blocks()));
            controlWholes.push_back(clock.ratio(kControl, kNoisy, 0, clock.blocks()));
        }
        whole = medianOf(wholes);
        control = medianOf(controlWholes);
    }
    double worst = 0, worstControl = 0;
    int worstAt = 0;
    for (int w = 0; w < kSeconds; ++w) {
        const double ratio = medianOf(windows[w]);
        if (ratio > worst) {
            worst = ratio;
            worstAt = w;
        }
        worstControl = std::max(worstControl, medianOf(controls[w]));
    }
    state.counters["worst_window"] = worst;
    state.counters["worst_second"] = worstAt;
    state.counters["first_window"] = medianOf(windows[0]);
    state.counters["whole_minute"] = whole;
    state.counters["control_worst"] = worstControl;
    state.counters["control_whole"] = control;
    state.SetLabel(std::string(settings.dynamic ? "dynamic " : "static ") + std::to_string(settings.oversampling) +
                   "x");
}

// The tables, headed by the processor and the runners they were timed on.
class WrapperReporter : public RatioReporter {
public:
    explicit WrapperReporter(std::string heading) : m_heading(std::move(heading)) {}
    void Finalize() override
    {
        std::printf("\n%s", m_heading.c_str());
        RatioReporter::Finalize();
    }

private:
    std::string m_heading;
};

} // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    std::string error;
    if (!chooseRunners(error)) {
        std::fprintf(stderr, "%s\n", error.c_str());
        return 1;
    }
    const std::string heading = "processor: " + processorModel() + "\n" + runnerSummary();
    benchmark::AddCustomContext("processor", processorModel());
    std::printf("%s", heading.c_str());
    WrapperReporter reporter(heading);
    const std::vector<RatioReporter::Column> columns = {
        {"ours us", "ours_us", "%12.2f"},   {"peer us", "peer_us", "%12.2f"},   {"ratio", "ratio", "%12.3f"},
        {"ratio q1", "ratio_q1", "%12.3f"}, {"ratio q3", "ratio_q3", "%12.3f"}, {"ours x rt", "ours_xrt", "%12.0f"}};
    for (const bool dynamic : {false, true})
        for (const int oversampling : {1, 4}) {
            const std::string name =
                std::string("main/") + (dynamic ? "dynamic" : "static") + "/x" + std::to_string(oversampling);
            benchmark::RegisterBenchmark(name.c_str(), mainProcess, dynamic, oversampling)
                ->ArgName("bands")
                ->Arg(1)
                ->Arg(8)
                ->Arg(16)
                ->Arg(32)
                ->Iterations(kRounds);
            reporter.addTable(name,
                              "modMain per 512-frame block, stereo 44.1 kHz, " +
                                  std::string(dynamic ? "dynamic" : "static") + " bands, " +
                                  std::to_string(oversampling) +
                                  "x oversampling (ratio = median of ours / peer per round, q1 and q3 its quartiles)",
                              columns);
        }
    for (const bool noise : {true, false}) {
        const std::string name = std::string("silence/noise-") + (noise ? "on" : "off");
        benchmark::RegisterBenchmark(name.c_str(), silenceAfterBurst, noise)
            ->ArgNames({"bands", "dynamic", "x"})
            ->Args({16, 0, 1})
            ->Args({16, 1, 1})
            ->Args({16, 0, 4})
            ->Iterations(1)
            ->Repetitions(1);
        reporter.addTable(name,
                          std::string("Silence after a loud burst against noise, anti-denormal noise ") +
                              (noise ? "on" : "off") + " (time ratios)",
                          {{"worst 1 s", "worst_window", "%12.3f"},
                           {"at second", "worst_second", "%12.0f"},
                           {"first 1 s", "first_window", "%12.3f"},
                           {"whole min", "whole_minute", "%12.3f"},
                           {"ctl worst", "control_worst", "%12.3f"},
                           {"ctl whole", "control_whole", "%12.3f"}},
                          true);
    }
    benchmark::RegisterBenchmark("call", processingCall)
        ->ArgName("block")
        ->Arg(64)
        ->Arg(512)
        ->Arg(4096)
        ->Iterations(kRounds);
    reporter.addTable("call",
                      "processReplacing per host block, 16 static bands, stereo 44.1 kHz (ratio = median of ours / "
                      "peer per round, q1 and q3 its quartiles)",
                      columns);
    registerTracks(reporter, columns);
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}
