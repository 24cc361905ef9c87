#pragma once

#include <cstdint>

namespace zul {

// Read position in the records of a compiled object tree, bounded by the end
// of the bytes it may read. Every read fails, leaving the position as it was,
// instead of passing the end.
struct CCompiledCursor {
    const uint8_t* position;
    const uint8_t* end;

    int64_t remaining() const { return end - position; }

    bool readU8(uint32_t& value)
    {
        if (remaining() < 1)
            return false;
        value = *position++;
        return true;
    }
    bool readU16(uint32_t& value)
    {
        if (remaining() < 2)
            return false;
        value = static_cast<uint32_t>(position[0]) | static_cast<uint32_t>(position[1]) << 8;
        position += 2;
        return true;
    }
    bool readU32(uint32_t& value)
    {
        if (remaining() < 4)
            return false;
        value = static_cast<uint32_t>(position[0]) | static_cast<uint32_t>(position[1]) << 8 |
                static_cast<uint32_t>(position[2]) << 16 | static_cast<uint32_t>(position[3]) << 24;
        position += 4;
        return true;
    }
    bool skip(int64_t count)
    {
        if (count < 0 || remaining() < count)
            return false;
        position += count;
        return true;
    }
};

} // namespace zul
