#pragma once

#include <cstdint>

namespace zul {

// Blocks that the framework allocator handed out since the process started,
// small and large, on every thread, modulo 2^32: the steady-state checks
// count with it (a pool block takes no heap call, but is a block all the
// same).
uint32_t blocksTaken();

} // namespace zul
