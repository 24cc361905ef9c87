#include "BenchRunners.h"

#include "Audio/FFT/Primitives/CSignalRunners.h"
#include "Audio/Kernels/CTRVEKRunnerTrials.h"

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>

#if defined(__x86_64__) || defined(__i386__)
#include <cpuid.h>
#endif

using namespace zul;

namespace {

// The brand string from the processor itself; empty where it has none.
std::string brandString()
{
#if defined(__x86_64__) || defined(__i386__)
    unsigned int top = 0, unused = 0;
    if (__get_cpuid(0x80000000u, &top, &unused, &unused, &unused) && top >= 0x80000004u) {
        unsigned int words[12] = {};
        for (unsigned int leaf = 0; leaf < 3; ++leaf)
            __get_cpuid(0x80000002u + leaf, &words[4 * leaf], &words[4 * leaf + 1], &words[4 * leaf + 2],
                        &words[4 * leaf + 3]);
        char brand[sizeof words + 1] = {};
        std::memcpy(brand, words, sizeof words);
        std::string model(brand);
        const size_t first = model.find_first_not_of(' ');
        const size_t last = model.find_last_not_of(' ');
        if (first != std::string::npos)
            return model.substr(first, last - first + 1);
    }
#endif
    return std::string();
}

// The processor's family and model as its identification gives them (the
// extended fields added, as both makers count them).
std::string familyAndModel()
{
#if defined(__x86_64__) || defined(__i386__)
    unsigned int eax = 0, ebx = 0, ecx = 0, edx = 0;
    if (__get_cpuid(1u, &eax, &ebx, &ecx, &edx)) {
        const unsigned int base = (eax >> 8) & 0xfu, model = (eax >> 4) & 0xfu;
        const unsigned int family = base == 0xfu ? base + ((eax >> 20) & 0xffu) : base;
        const unsigned int fullModel = base == 0xfu || base == 6u ? model | ((eax >> 12) & 0xf0u) : model;
        return "family " + std::to_string(family) + " model " + std::to_string(fullModel);
    }
#endif
    return std::string();
}

// The model name the operating system lists (Linux), which a virtual machine may give otherwise.
std::string listedModel()
{
    std::ifstream info("/proc/cpuinfo");
    std::string line;
    while (std::getline(info, line))
        if (line.rfind("model name", 0) == 0) {
            const size_t start = line.find_first_not_of(" \t", line.find(':') + 1);
            return line.find(':') == std::string::npos || start == std::string::npos ? std::string()
                                                                                     : line.substr(start);
        }
    return std::string();
}

} // namespace

std::string processorModel()
{
    const std::string brand = brandString(), listed = listedModel(), identified = familyAndModel();
    std::string model;
    if (brand.empty())
        model = listed.empty() ? "unknown" : listed;
    else
        model = listed.empty() || listed == brand ? brand : brand + " (listed as " + listed + ")";
    return identified.empty() ? model : model + ", " + identified;
}

namespace {

using Runners = CSignalRunners;

// ZUL_BENCH_RESAMPLER=stages runs the resamplers' stages one by one instead of in their fused loop.
bool resamplerStagesFused()
{
    const char* resampler = std::getenv("ZUL_BENCH_RESAMPLER");
    return !resampler || std::string(resampler) != "stages";
}

// The families ZUL_BENCH_LANES forces, each onto the widest runner it has at
// or below the one named ("jobs": the dynamic bands job by job alone).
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
        forceAtMost(Runners::kEnvelope, choice.runner);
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
