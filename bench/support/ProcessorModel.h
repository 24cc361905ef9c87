#pragma once

// The processor a figure was taken on, as the benchmarks head their tables
// with it.

#include <cstring>
#include <fstream>
#include <string>

#if defined(__x86_64__) || defined(__i386__)
#include <cpuid.h>
#endif

namespace bench_detail {

// The brand string from the processor itself; empty where it has none.
inline std::string brandString()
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
inline std::string listedModel()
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

// The processor's family and model as its identification gives them (the
// extended fields added, as both makers count them).
inline std::string familyAndModel()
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

} // namespace bench_detail

// The processor's brand string as it reports it ("unknown" where it has
// none), with the model the system lists where that differs, and its family
// and model numbers.
inline std::string processorModel()
{
    const std::string brand = bench_detail::brandString(), listed = bench_detail::listedModel();
    const std::string identified = bench_detail::familyAndModel();
    std::string model;
    if (brand.empty())
        model = listed.empty() ? "unknown" : listed;
    else
        model = listed.empty() || listed == brand ? brand : brand + " (listed as " + listed + ")";
    return identified.empty() ? model : model + ", " + identified;
}
