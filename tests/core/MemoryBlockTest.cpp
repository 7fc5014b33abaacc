#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "io/MemoryBlock.h"

namespace {

constexpr size_t MiB = 1024 * 1024;

bool OnHugePageBoundary(const TMemoryBlock& block)
{
    return reinterpret_cast<uintptr_t>(block.Data()) % TMemoryBlock::HugePage == 0;
}

void Fill(TMemoryBlock& block, size_t from, size_t to)
{
    for (size_t k = from; k < to; ++k)
        block.Data()[k] = static_cast<uint8_t>(k * 31 + (k >> 12));
}

// The first `count` bytes hold what Fill wrote.
bool Holds(const TMemoryBlock& block, size_t count)
{
    for (size_t k = 0; k < count; ++k)
        if (block.Data()[k] != static_cast<uint8_t>(k * 31 + (k >> 12)))
            return false;
    return true;
}

// Growing the way a pipe's content grows: malloc's memory first, then a
// mapping on a huge page boundary, which stays on one as it moves.
TEST(MemoryBlock, GrowsKeepingItsContentAndLargeBlocksStayAligned)
{
    TMemoryBlock block = TMemoryBlock::Allocate(64 * 1024);
    EXPECT_FALSE(block.IsMapped());
    size_t filled = block.Capacity();
    Fill(block, 0, filled);

    for (const size_t capacity : {size_t{1} * MiB, 2 * MiB, 4 * MiB, 8 * MiB + 1, 32 * MiB}) {
        SCOPED_TRACE(capacity);
        block.Grow(capacity);
        ASSERT_GE(block.Capacity(), capacity);
        EXPECT_TRUE(Holds(block, filled));
        if (capacity >= TMemoryBlock::HugeThreshold) {
            EXPECT_TRUE(block.IsMapped());
            EXPECT_TRUE(OnHugePageBoundary(block));
            EXPECT_EQ(block.Capacity() % TMemoryBlock::HugePage, 0u);
        }
        Fill(block, filled, capacity);
        filled = capacity;
    }

    block.Grow(MiB); // never shrinks
    EXPECT_TRUE(Holds(block, filled));
}

} // namespace
