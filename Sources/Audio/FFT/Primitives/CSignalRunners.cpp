/*
 * Decides which instruction-set variant runs for each family of signal routines. The processor is
 * asked once, and its answer, masked by what a family has built, gives the widest runner as the
 * default; a timed trial can replace that default, and force overrides both until release. The
 * choice in use is kept in s_current, the trial's winner in s_best and the override flag in
 * s_forced. probe fills s_current once, before a trial, force or release touches it.
 */
#include "Audio/FFT/Primitives/CSignalRunners.h"

#include <chrono>

namespace zul {

namespace {

using Runners = CSignalRunners;

constexpr uint32_t bit(Runners::Runner r)
{
    // Runner r takes bit r, so sets of runners combine with | and intersect with &.
    return 1u << r;
}

#if defined(__SSE2__)
// Without SSE2 in the build this bit is 0, which removes the runner from the family table and from
// the processor's set alike.
constexpr uint32_t kSse2Built = bit(Runners::kSse2);
#else
constexpr uint32_t kSse2Built = 0;
#endif

// What each family has built, and which of those its unforced choice may take.
struct FamilyRow {
    const char* name;
    const char* plain;
    uint32_t built;
    uint32_t bestOf;
};

// Rows are indexed by Family, so their order must match the enumeration. Where the plain name is
// "none", the plain bit is absent from both masks.
const FamilyRow kFamilies[Runners::kFamilyCount] = {
    {"real FFT", "scalar", bit(Runners::kPlain) | kSse2Built | bit(Runners::kAvx),
     bit(Runners::kPlain) | kSse2Built | bit(Runners::kAvx)},
    {"complex vectors", "none", kSse2Built | bit(Runners::kAvx), kSse2Built | bit(Runners::kAvx)},
    {"rectify, leveler, blend, noise and conversion lanes", "two samples at a time",
     bit(Runners::kPlain) | bit(Runners::kAvx), bit(Runners::kPlain) | bit(Runners::kAvx)},
    {"biquad cascades", "none", kSse2Built | bit(Runners::kAvx) | bit(Runners::kAvx512),
     kSse2Built | bit(Runners::kAvx) | bit(Runners::kAvx512)},
    {"half-band pairs", "one job at a time", bit(Runners::kPlain) | bit(Runners::kAvx),
     bit(Runners::kPlain) | bit(Runners::kAvx)},
    {"resampler stages", "stage by stage",
     bit(Runners::kPlain) | kSse2Built | bit(Runners::kAvx) | bit(Runners::kAvx512),
     bit(Runners::kPlain) | kSse2Built | bit(Runners::kAvx) | bit(Runners::kAvx512)},
    {"envelope", "sample by sample", bit(Runners::kPlain) | kSse2Built | bit(Runners::kAvx),
     bit(Runners::kPlain) | kSse2Built | bit(Runners::kAvx)},
    {"dynamic band lanes", "job by job", bit(Runners::kPlain) | kSse2Built | bit(Runners::kAvx) | bit(Runners::kAvx512),
     bit(Runners::kPlain) | kSse2Built | bit(Runners::kAvx) | bit(Runners::kAvx512)},
};

// What the machine can run, and what follows from it for each family: the built runners it can
// run, and the widest one open to an unforced choice.
struct Processor {
    uint32_t runs;
    uint32_t available[Runners::kFamilyCount];
    Runners::Runner best[Runners::kFamilyCount];
};

uint32_t askProcessor()
{
    uint32_t runs = bit(Runners::kPlain) | kSse2Built;
#if defined(__x86_64__) || defined(__i386__)
    // Needed in case this runs from a static initialiser, before the runtime has filled in the
    // processor data.
    __builtin_cpu_init();
    // Both answers include whether the operating system saves the wider registers.
    if (__builtin_cpu_supports("avx")) {
        runs |= bit(Runners::kAvx);
        // Asked only once AVX is confirmed, so the AVX-512 bit never appears without the AVX bit.
        if (__builtin_cpu_supports("avx512f"))
            runs |= bit(Runners::kAvx512);
    }
#endif
    return runs;
}

Runners::Runner widestOf(uint32_t runners)
{
    // Scans from the widest bit down. With plain, SSE2 and AVX set (binary 0111), bit 3 fails and
    // bit 2 returns AVX.
    for (int r = Runners::kRunnerCount - 1; r > Runners::kPlain; --r)
        if (runners >> r & 1u)
            return static_cast<Runners::Runner>(r);
    // An empty mask ends here too, so plain can be returned for a family that has no plain code.
    return Runners::kPlain;
}

Processor makeProcessor()
{
    Processor p{};
    p.runs = askProcessor();
    for (int f = 0; f < Runners::kFamilyCount; ++f) {
        p.available[f] = kFamilies[f].built & p.runs;
        p.best[f] = widestOf(kFamilies[f].bestOf & p.available[f]);
    }
    return p;
}

const Processor& processor()
{
    // A local static is built on first use, once even with several threads, so static initialisers
    // elsewhere may call this.
    static const Processor p = makeProcessor();
    return p;
}

} // namespace

std::atomic<int8_t> CSignalRunners::s_current[kFamilyCount] = {{-1}, {-1}, {-1}, {-1}, {-1}, {-1}, {-1}, {-1}};
std::atomic<bool> CSignalRunners::s_forced[kFamilyCount] = {};
// Each family needs its -1 written out: an omitted entry would start at 0, which best takes for a
// trial that chose plain.
std::atomic<int8_t> CSignalRunners::s_best[kFamilyCount] = {{-1}, {-1}, {-1}, {-1}, {-1}, {-1}, {-1}, {-1}};
std::atomic<bool> CSignalRunners::s_timed[kFamilyCount] = {};

void CSignalRunners::probe()
{
    // The static's initialiser does the work, so it runs once and concurrent callers wait for it.
    // Later calls leave s_current alone.
    static const bool chosen = [] {
        for (int f = 0; f < kFamilyCount; ++f)
            if (!s_forced[f].load(std::memory_order_relaxed))
                s_current[f].store(best(static_cast<Family>(f)), std::memory_order_relaxed);
        return true;
    }();
    (void)chosen;
}

CSignalRunners::Runner CSignalRunners::probed(Family family)
{
    probe();
    return static_cast<Runner>(s_current[family].load(std::memory_order_relaxed));
}

bool CSignalRunners::processorHas(Runner runner)
{
    return (processor().runs >> runner & 1u) != 0;
}

uint32_t CSignalRunners::available(Family family)
{
    return processor().available[family];
}

CSignalRunners::Runner CSignalRunners::best(Family family)
{
    const int8_t timed = s_best[family].load(std::memory_order_relaxed);
    // A trial's winner goes before the widest runner; a negative value means no trial has stored
    // one.
    return timed >= 0 ? static_cast<Runner>(timed) : processor().best[family];
}

namespace {

// Rounds of the trial, each running every candidate once in a turning order;
// a candidate's figure is its fastest run, the one least disturbed by
// whatever else the machine runs. The rounds stop early once the runs have
// taken the budget.
constexpr int kTrialRounds = 9;
constexpr double kTrialBudgetSeconds = 0.004;

double secondsOf(Runners::Trial trial, Runners::Runner runner)
{
    using TrialClock = std::chrono::steady_clock;
    // A steady clock cannot jump when the system time is adjusted during a run.
    const TrialClock::time_point start = TrialClock::now();
    trial(runner);
    return std::chrono::duration<double>(TrialClock::now() - start).count();
}

} // namespace

CSignalRunners::Runner CSignalRunners::chooseFastest(Family family, Trial trial, TrialTimer timer)
{
    probe();
    if (!timer)
        timer = secondsOf;
    Runner candidates[kRunnerCount];
    int count = 0;
    // The loop stops above plain, so plain never enters a trial, and it lists the candidates
    // widest first.
    for (int r = kRunnerCount - 1; r > kPlain; --r)
        if ((kFamilies[family].bestOf & available(family)) >> r & 1u)
            candidates[count++] = static_cast<Runner>(r);
    // With nothing to compare, no run is made and s_best and s_timed stay as they were.
    if (count < 2)
        return best(family);
    double fastest[kRunnerCount];
    double spent = 0.0;
    // An opening run of each candidate gives the minimum a starting value; its time counts towards
    // the budget.
    for (int k = 0; k < count; ++k) {
        fastest[k] = timer(trial, candidates[k]);
        spent += fastest[k];
    }
    for (int round = 0; round < kTrialRounds; ++round) {
        for (int k = 0; k < count; ++k) {
            // With three candidates, round 0 runs 0, 1, 2 and round 1 runs 1, 2, 0, so the first
            // place does not always fall to the same runner.
            const int at = (round + k) % count;
            const double seconds = timer(trial, candidates[at]);
            spent += seconds;
            if (seconds < fastest[at])
                fastest[at] = seconds;
        }
        // Tested only after a full round, so candidates have equal numbers of runs, at least two
        // each, even when the opening runs used up the budget.
        if (spent > kTrialBudgetSeconds)
            break;
    }
    // Widest first: a narrower runner must be faster to be taken.
    int chosen = 0;
    for (int k = 1; k < count; ++k)
        if (fastest[k] < fastest[chosen])
            chosen = k;
    s_best[family].store(candidates[chosen], std::memory_order_relaxed);
    s_timed[family].store(true, std::memory_order_relaxed);
    // A forced family keeps its runner; the winner waits in s_best until release picks it up.
    if (!s_forced[family].load(std::memory_order_relaxed))
        s_current[family].store(candidates[chosen], std::memory_order_relaxed);
    return candidates[chosen];
}

bool CSignalRunners::force(Family family, Runner runner)
{
    probe();
    // A refused runner changes nothing, so an earlier forced choice stays in place.
    if (!has(family, runner))
        return false;
    s_forced[family].store(true, std::memory_order_relaxed);
    s_current[family].store(runner, std::memory_order_relaxed);
    return true;
}

void CSignalRunners::release(Family family)
{
    probe();
    s_forced[family].store(false, std::memory_order_relaxed);
    // Goes back to the trial's winner if there is one, otherwise to the widest runner.
    s_current[family].store(best(family), std::memory_order_relaxed);
}

void CSignalRunners::releaseAll()
{
    for (int f = 0; f < kFamilyCount; ++f)
        release(static_cast<Family>(f));
}

const char* CSignalRunners::runnerName(Runner runner)
{
    // Indexed by Runner value, so the names must follow the enumeration's order.
    static const char* const kNames[kRunnerCount] = {"plain", "SSE2", "AVX", "AVX-512"};
    return runner >= 0 && runner < kRunnerCount ? kNames[runner] : "?";
}

const char* CSignalRunners::familyName(Family family)
{
    return family >= 0 && family < kFamilyCount ? kFamilies[family].name : "?";
}

const char* CSignalRunners::plainName(Family family)
{
    return family >= 0 && family < kFamilyCount ? kFamilies[family].plain : "?";
}

} // namespace zul
