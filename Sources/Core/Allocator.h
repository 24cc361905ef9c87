#pragma once

#include <cstdint>

namespace zul {

// The framework's memory functions. Blocks are 8-byte aligned; freeBlock and
// reallocBlock need no size because the block carries its class.
void* allocBlock(uint32_t size);
void freeBlock(void* block);
void* reallocBlock(void* block, uint32_t size);

} // namespace zul
