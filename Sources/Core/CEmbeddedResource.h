#pragma once

#include <cstdint>

namespace zul {

// One entry of a table of resources compiled into the library. The record is
// a 32-bit little-endian byte count followed by that many bytes; a table ends
// with an entry whose record is null. Tables are generated at build time by
// the resource embedder (see cmake/ZulTools.cmake).
struct CEmbeddedResource {
    const uint8_t* record;
    const char* name; // zero-terminated, 8-bit
};

} // namespace zul
