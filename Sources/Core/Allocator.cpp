#include "Core/Allocator.h"

#include <cstdlib>

// Placeholder until the size-class pools land: plain C heap.
namespace zul {

void* allocBlock(uint32_t size) { return std::malloc(size ? size : 1); }

void freeBlock(void* block) { std::free(block); }

void* reallocBlock(void* block, uint32_t size) { return std::realloc(block, size ? size : 1); }

} // namespace zul
