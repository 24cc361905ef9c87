#include "Audio/Params/CAudioEnv.h"

#include "Core/CError.h"
#include "Platform/CSystemClock.h"

#include <atomic>

namespace zul {

namespace {

// Taken by modules on whichever thread creates them; atomic so that
// instances seeded at the same moment on different threads still get
// different seeds.
std::atomic<uint32_t> g_noiseSeed{CSystemClock::tickCount()};

} // namespace

uint32_t CAudioEnv::takeNoiseSeed()
{
    return g_noiseSeed.fetch_add(1, std::memory_order_relaxed);
}

void CAudioEnv::setNextNoiseSeed(uint32_t seed)
{
    g_noiseSeed.store(seed, std::memory_order_relaxed);
}

CError* CAudioEnv::init()
{
    if (CError* error = CObject::init())
        return ZUL_ERROR_PASS(error, fullName());
    vizFps = getAttrDouble(CString("viz-fps"), 0.0);
    return nullptr;
}

} // namespace zul
