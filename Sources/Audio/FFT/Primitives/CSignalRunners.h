#pragma once

#include <atomic>
#include <cstdint>

namespace zul {

// Which instruction set each family of signal-processing primitives runs on.
// The processor and the operating system are asked once (probe: the library's
// entry at start-up, or the first use), and every family's runner is chosen
// from that answer in one table; kernels read their family's entry and ask the
// processor nothing themselves. Tests and benchmarks force a family onto one
// of the runners it has here to compare it with the plain one, to the bit.
class CSignalRunners {
public:
    // Narrowest first. Plain is a family's reference path: the scalar
    // transform, the sample-by-sample loop, every job or stage on its own.
    enum Runner : int8_t { kPlain, kSse2, kAvx, kAvx512, kRunnerCount };
    enum Family : int8_t {
        kRealFFT,
        kComplexVector,
        // The rectify, leveler, blend, noise and sample-conversion loops.
        kSignalLanes,
        kBiquadCascade,
        kHalfBandPairs,
        kResamplerChain,
        kEnvelope,
        kDynamicBandLanes,
        kFamilyCount
    };

    // Asks once; later calls return at once.
    static void probe();
    static bool processorHas(Runner runner);
    // The family's runners this machine runs, bit r for runner r.
    static uint32_t available(Family family);
    static bool has(Family family, Runner runner) { return (available(family) >> runner & 1u) != 0; }
    // The runner the family takes unless forced: the fastest here (the
    // widest it may take, until a trial has timed its runners).
    static Runner best(Family family);

    // A family's trial: one typical job of the family on the runner given.
    typedef void (*Trial)(Runner runner);
    // One run of the trial on the runner and its time in seconds; by default
    // the steady clock's, a test's own figures in its place.
    typedef double (*TrialTimer)(Trial trial, Runner runner);
    // Times the trial on every runner but Plain that the family may take
    // unforced here (its widths), in turns and for a bounded time (a few
    // milliseconds at most), and makes the fastest the family's unforced choice. At start-up, before any
    // processing: every runner of a family gives the same bits, so the choice
    // changes only the speed.
    static Runner chooseFastest(Family family, Trial trial, TrialTimer timer = nullptr);
    // Whether the family's unforced runner is the fastest of a trial, not the widest.
    static bool isTimed(Family family) { return s_timed[family].load(std::memory_order_relaxed); }

    // The runner the family uses now: where a family has several widths
    // (the cascades' lanes, the FFT's vectors) the widest it may use.
    static Runner of(Family family)
    {
        const int8_t r = s_current[family].load(std::memory_order_relaxed);
        return r >= 0 ? static_cast<Runner>(r) : probed(family);
    }
    static bool isForced(Family family) { return s_forced[family].load(std::memory_order_relaxed); }

    // For tests and benchmarks, on the processing thread between blocks:
    // false, and nothing changes, when the family has no such runner here.
    static bool force(Family family, Runner runner);
    static void release(Family family);
    static void releaseAll();

    static const char* runnerName(Runner runner);
    static const char* familyName(Family family);
    // What the family's Plain runner does ("scalar", "job by job"...).
    static const char* plainName(Family family);

private:
    static Runner probed(Family family);
    static std::atomic<int8_t> s_current[kFamilyCount];
    static std::atomic<bool> s_forced[kFamilyCount];
    static std::atomic<int8_t> s_best[kFamilyCount];
    static std::atomic<bool> s_timed[kFamilyCount];
};

} // namespace zul
