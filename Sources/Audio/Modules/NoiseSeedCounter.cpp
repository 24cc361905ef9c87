#include "Audio/Modules/NoiseSeedCounter.h"

#include "Platform/CSystemClock.h"

#include <atomic>

namespace zul {

namespace {

std::atomic<uint32_t> g_noiseSeedCounter{CSystemClock::tickCount()};

} // namespace

uint32_t takeNoiseSeed()
{
    return g_noiseSeedCounter.fetch_add(1u, std::memory_order_relaxed);
}

void setNextNoiseSeed(uint32_t seed)
{
    g_noiseSeedCounter.store(seed, std::memory_order_relaxed);
}

} // namespace zul
