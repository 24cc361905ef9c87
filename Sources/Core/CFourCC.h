#pragma once

#include <cstdint>

namespace zul {

// A four-character type code: the 32-bit value whose little-endian bytes spell
// the code in reading order ('aprs' is the bytes 61 70 72 73, 0x73727061).
constexpr uint32_t fourCC(const char (&code)[5])
{
    return static_cast<uint32_t>(static_cast<uint8_t>(code[0])) |
           static_cast<uint32_t>(static_cast<uint8_t>(code[1])) << 8 |
           static_cast<uint32_t>(static_cast<uint8_t>(code[2])) << 16 |
           static_cast<uint32_t>(static_cast<uint8_t>(code[3])) << 24;
}

} // namespace zul
