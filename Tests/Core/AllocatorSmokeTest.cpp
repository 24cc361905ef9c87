#include "Core/Allocator.h"

#include <gtest/gtest.h>

#include <cstdint>

namespace zul {

TEST(Allocator, blocksAreEightByteAligned)
{
    for (uint32_t size : {0u, 1u, 16u, 17u, 4080u, 4081u, 100000u}) {
        void* block = allocBlock(size);
        ASSERT_NE(block, nullptr);
        EXPECT_EQ(reinterpret_cast<uintptr_t>(block) % 8, 0u) << size;
        freeBlock(block);
    }
}

} // namespace zul
