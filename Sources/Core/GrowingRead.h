#pragma once

#include <cstdint>

namespace zul {

class CError;
class CInputStream;

// Reads exactly size bytes from stream into a new framework-allocator block
// whose storage grows with the data that actually arrives (64 KiB first, then
// doubling), so a size field taken from the stream never buys memory that the
// stream does not hold. On success *result is the block (null for 0 bytes).
// A stream error is returned as it is. When memory runs out the return is
// null, *result stays null and *missingCapacity is the capacity that could not
// be had (0 otherwise), so each caller reports it in its own words.
CError* readGrowingBlock(CInputStream& stream, uint32_t size, uint8_t** result, uint32_t* missingCapacity);

} // namespace zul
