#pragma once

#include <cstdint>

#if defined(__SANITIZE_ADDRESS__)
#define ZUL_POISONS_FREE_BLOCKS 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define ZUL_POISONS_FREE_BLOCKS 1
#endif
#endif

#if defined(ZUL_POISONS_FREE_BLOCKS)
#include <sanitizer/asan_interface.h>
#endif

namespace zul {

// In the sanitizer build a free pool block is poisoned, so AddressSanitizer
// reports a use after free of framework memory as it does for the heap's.
// Elsewhere these do nothing.
#if defined(ZUL_POISONS_FREE_BLOCKS)
constexpr bool kPoisonsFreeBlocks = true;
#else
constexpr bool kPoisonsFreeBlocks = false;
#endif

inline void poisonFreeBlock(void* block, uint32_t size)
{
#if defined(ZUL_POISONS_FREE_BLOCKS)
    __asan_poison_memory_region(block, size);
#else
    (void)block;
    (void)size;
#endif
}

inline void unpoisonTakenBlock(void* block, uint32_t size)
{
#if defined(ZUL_POISONS_FREE_BLOCKS)
    __asan_unpoison_memory_region(block, size);
#else
    (void)block;
    (void)size;
#endif
}

} // namespace zul
