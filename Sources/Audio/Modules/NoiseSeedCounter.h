#pragma once

#include <cstdint>

namespace zul {

// The counter every anti-denormal noise generator of the process takes its
// seed from: it starts at the system tick count when the library is loaded,
// and instances seeded at the same moment on different threads still get
// different seeds.
uint32_t takeNoiseSeed();
// The seed the next takeNoiseSeed gives (tests start from known seeds).
void setNextNoiseSeed(uint32_t seed);

} // namespace zul
