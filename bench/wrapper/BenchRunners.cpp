#include "BenchRunners.h"

#include "Audio/FFT/Primitives/CRealFFT.h"
#include "Audio/Kernels/CTRVEKBiquadCascadeKernels.h"
#include "Audio/Kernels/CTRVEKDynamicBandChain.h"
#include "Audio/Kernels/CTRVEKEnvelopeKernels.h"
#include "Audio/Kernels/CTRVEKResamplerChain.h"

#include <cstdlib>
#include <cstring>
#include <fstream>

#if defined(__x86_64__) || defined(__i386__)
#include <cpuid.h>
#endif

using namespace zul;

namespace {

using Cascade = CTRVEKBiquadCascadeKernels;
using Envelope = CTRVEKEnvelopeKernels;

// What ZUL_BENCH_LANES forced; Best while nothing is.
Cascade::Variant g_cascade = Cascade::kVariantBest;
Envelope::Variant g_envelope = Envelope::kVariantBest;
CTRVEKDynamicBandChain::Variant g_chain = CTRVEKDynamicBandChain::kVariantBest;

bool hasAvx()
{
    return CRealFFT::isSupported(CRealFFT::kVariantAvx);
}

std::string cascadeRunner()
{
    switch (g_cascade) {
    case Cascade::kVariantSse2:
        return "SSE2 (forced)";
    case Cascade::kVariantAvx:
        return "AVX (forced)";
    case Cascade::kVariantAvx512:
        return "AVX-512 (forced)";
    default:
        break;
    }
    const char* widest = Cascade::isSupported(Cascade::kVariantAvx512) ? "AVX-512"
                         : Cascade::isSupported(Cascade::kVariantAvx)  ? "AVX"
                                                                       : "SSE2";
    return std::string(widest) + " (widest here; a job with few lanes takes a narrower one)";
}

std::string chainRunner()
{
    switch (g_chain) {
    case CTRVEKDynamicBandChain::kVariantOff:
        return "none, job by job (forced)";
    case CTRVEKDynamicBandChain::kVariantSse2:
        return "SSE2 (forced)";
    case CTRVEKDynamicBandChain::kVariantAvx:
        return "AVX (forced)";
    case CTRVEKDynamicBandChain::kVariantAvx512:
        return "AVX-512 (forced)";
    default:
        return hasAvx() ? "AVX" : "SSE2";
    }
}

std::string envelopeRunner()
{
    const bool avx = g_envelope == Envelope::kVariantAvx || (g_envelope == Envelope::kVariantBest && hasAvx());
    return std::string(avx ? "AVX" : "SSE2") + " pipeline" + (g_envelope == Envelope::kVariantBest ? "" : " (forced)");
}

} // namespace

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
    const std::string brand = brandString(), listed = listedModel();
    if (brand.empty())
        return listed.empty() ? "unknown" : listed;
    return listed.empty() || listed == brand ? brand : brand + " (listed as " + listed + ")";
}

// ZUL_BENCH_RESAMPLER=stages runs the resamplers' stages one by one instead of in their fused loop.
bool resamplerStagesFused()
{
    const char* resampler = std::getenv("ZUL_BENCH_RESAMPLER");
    return !resampler || std::string(resampler) != "stages";
}

bool chooseRunners(std::string& error)
{
    CTRVEKResamplerChain::setFused(resamplerStagesFused());
    const char* lanes = std::getenv("ZUL_BENCH_LANES");
    if (!lanes || !*lanes)
        return true;
    const std::string name(lanes);
    const struct {
        const char* name;
        Cascade::Variant cascade;
        Envelope::Variant envelope;
        CTRVEKDynamicBandChain::Variant chain;
    } choices[] = {{"sse2", Cascade::kVariantSse2, Envelope::kVariantSse2, CTRVEKDynamicBandChain::kVariantSse2},
                   {"avx", Cascade::kVariantAvx, Envelope::kVariantAvx, CTRVEKDynamicBandChain::kVariantAvx},
                   {"avx512", Cascade::kVariantAvx512, Envelope::kVariantAvx, CTRVEKDynamicBandChain::kVariantAvx512},
                   {"jobs", Cascade::kVariantBest, Envelope::kVariantBest, CTRVEKDynamicBandChain::kVariantOff}};
    for (const auto& choice : choices) {
        if (name != choice.name)
            continue;
        if (!Cascade::isSupported(choice.cascade) || !Envelope::isSupported(choice.envelope)) {
            error = "this processor has no " + name + " runner";
            return false;
        }
        g_cascade = choice.cascade;
        g_envelope = choice.envelope;
        Cascade::setVariant(g_cascade);
        Envelope::setVariant(g_envelope);
        g_chain = choice.chain;
        CTRVEKDynamicBandChain::setVariant(g_chain);
        return true;
    }
    error = "ZUL_BENCH_LANES is sse2, avx or avx512, not " + name;
    return false;
}

std::string runnerSummary()
{
    const std::string fixed = hasAvx() ? "AVX" : "SSE2";
    return "biquad cascades: " + cascadeRunner() + "\nenvelope: " + envelopeRunner() + "\nhalf-band pairs: " + fixed +
           "\nrectify, leveler and blend lanes: " + fixed + "\ndynamic band lanes: " + chainRunner() +
           "\nresampler stages: " + (hasAvx() && resamplerStagesFused() ? "AVX, fused" : "one by one") + "\n";
}
