#include "BenchRunners.h"

#include "Audio/FFT/Primitives/CSignalRunners.h"
#include "Audio/Kernels/CTRVEKRunnerTrials.h"

#include <cstdlib>
#include <cstring>

using namespace zul;

namespace {

using Runners = CSignalRunners;

// ZUL_BENCH_RESAMPLER=stages runs the resamplers' stages one by one instead of in their fused loop.
bool resamplerStagesFused()
{
    const char* resampler = std::getenv("ZUL_BENCH_RESAMPLER");
    return !resampler || std::string(resampler) != "stages";
}

// The runner ZUL_BENCH_LANES names: the biquad cascades and the dynamic
// bands' lanes on it, every other family on the widest it has at or below it,
// as on a processor whose widest that runner is ("jobs": the dynamic bands
// job by job alone).
struct LaneChoice {
    const char* name;
    Runners::Runner runner;
};

bool forceAtMost(Runners::Family family, Runners::Runner widest)
{
    for (int r = widest; r >= Runners::kPlain; --r)
        if (Runners::force(family, Runners::Runner(r)))
            return true;
    return false;
}

std::string familyLine(Runners::Family family)
{
    const Runners::Runner runner = Runners::of(family);
    std::string line = std::string(Runners::familyName(family)) + ": ";
    line += runner == Runners::kPlain ? Runners::plainName(family) : Runners::runnerName(runner);
    if (Runners::isForced(family))
        line += " (forced)";
    else if (Runners::isTimed(family))
        line += " (fastest of the start-up trial)";
    else if (family == Runners::kBiquadCascade)
        line += " (widest here)";
    if (family == Runners::kBiquadCascade && runner > Runners::kSse2)
        line += "; a job with few lanes takes a narrower one";
    return line + "\n";
}

} // namespace

bool chooseRunners(std::string& error)
{
    // As the library's entry chooses them.
    Runners::probe();
    CTRVEKRunnerTrials::chooseFastest();
    if (!resamplerStagesFused())
        Runners::force(Runners::kResamplerChain, Runners::kPlain);
    const char* lanes = std::getenv("ZUL_BENCH_LANES");
    if (!lanes || !*lanes)
        return true;
    const std::string name(lanes);
    if (name == "jobs")
        return Runners::force(Runners::kDynamicBandLanes, Runners::kPlain);
    const LaneChoice choices[] = {{"sse2", Runners::kSse2}, {"avx", Runners::kAvx}, {"avx512", Runners::kAvx512}};
    for (const LaneChoice& choice : choices) {
        if (name != choice.name)
            continue;
        if (!Runners::processorHas(choice.runner)) {
            error = "this processor has no " + name + " runner";
            return false;
        }
        Runners::force(Runners::kBiquadCascade, choice.runner);
        Runners::force(Runners::kDynamicBandLanes, choice.runner);
        // Every other family as a processor whose widest is that runner runs it: the widest it has at or below.
        // Only a fused resampler loop that such a processor has: the upsampler's from SSE2 on (on SSE2 only where
        // the half-band pairs have no AVX, as there), the downsampler's from AVX on.
        for (int f = 0; f < Runners::kFamilyCount; ++f) {
            const auto family = Runners::Family(f);
            if (family == Runners::kBiquadCascade || family == Runners::kDynamicBandLanes)
                continue;
            if (family != Runners::kResamplerChain || resamplerStagesFused())
                forceAtMost(family, choice.runner);
        }
        return true;
    }
    error = "ZUL_BENCH_LANES is sse2, avx, avx512 or jobs, not " + name;
    return false;
}

std::string runnerSummary()
{
    std::string summary;
    for (int f = 0; f < Runners::kFamilyCount; ++f)
        summary += familyLine(Runners::Family(f));
    return summary;
}
