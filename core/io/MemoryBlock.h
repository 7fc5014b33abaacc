// The memory behind a memory stream's content.
#pragma once

#include <cstddef>
#include <cstdint>

// An owned block of memory. Small blocks come from malloc. Blocks of
// HugeThreshold bytes or more are private anonymous mappings aligned to
// 2 MiB that the kernel is asked to back with huge pages: filling a large
// block then costs one page fault per 2 MiB instead of one per 4 KiB. Where
// no such mapping can be had, malloc serves those too.
class TMemoryBlock {
public:
    static constexpr size_t HugePage = size_t{2} << 20;
    static constexpr size_t HugeThreshold = HugePage;

    TMemoryBlock() = default;
    TMemoryBlock(const TMemoryBlock&) = delete;
    TMemoryBlock& operator=(const TMemoryBlock&) = delete;
    TMemoryBlock(TMemoryBlock&& other) noexcept;
    TMemoryBlock& operator=(TMemoryBlock&& other) noexcept;
    ~TMemoryBlock() { Release(); }

    // A block of at least `capacity` bytes, not initialised. Throws
    // EMemoryStreamError when there is no memory for it.
    static TMemoryBlock Allocate(size_t capacity);

    // Makes the block at least `capacity` bytes long, keeping its content.
    // Throws EMemoryStreamError, leaving the block as it was, when there is
    // no memory for it.
    void Grow(size_t capacity);

    uint8_t* Data() const noexcept { return data_; }
    size_t Capacity() const noexcept { return capacity_; }
    // Whether the block is a mapping of its own rather than malloc's.
    bool IsMapped() const noexcept { return mapped_; }

private:
    void Release() noexcept;

    uint8_t* data_ = nullptr;
    size_t capacity_ = 0;
    bool mapped_ = false;
};
