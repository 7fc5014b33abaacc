#include "io/MemoryBlock.h"

#include <cstdlib>
#include <cstring>

#include "io/StreamErrors.h"
#include "platform/Platform.h"

namespace {

constexpr size_t HugePage = TMemoryBlock::HugePage;

// `count` rounded up to whole huge pages. Blocks never exceed 2 GiB, so this
// cannot overflow.
size_t HugePageMultiple(size_t count)
{
    return (count + HugePage - 1) & ~(HugePage - 1);
}

// A block of `length` bytes (whole huge pages) starting on a huge page
// boundary, or nullptr when the system has none to give.
uint8_t* MapAligned(size_t length)
{
    return static_cast<uint8_t*>(Platform::MapAligned(length, HugePage));
}

} // namespace

TMemoryBlock::TMemoryBlock(TMemoryBlock&& other) noexcept
    : data_(other.data_)
    , capacity_(other.capacity_)
    , mapped_(other.mapped_)
{
    other.data_ = nullptr;
    other.capacity_ = 0;
    other.mapped_ = false;
}

TMemoryBlock& TMemoryBlock::operator=(TMemoryBlock&& other) noexcept
{
    if (this != &other) {
        Release();
        data_ = other.data_;
        capacity_ = other.capacity_;
        mapped_ = other.mapped_;
        other.data_ = nullptr;
        other.capacity_ = 0;
        other.mapped_ = false;
    }
    return *this;
}

void TMemoryBlock::Release() noexcept
{
    if (mapped_)
        Platform::Unmap(data_, capacity_);
    else
        std::free(data_);
    data_ = nullptr;
    capacity_ = 0;
    mapped_ = false;
}

TMemoryBlock TMemoryBlock::Allocate(size_t capacity)
{
    TMemoryBlock block;
    if (capacity >= HugeThreshold) {
        const size_t length = HugePageMultiple(capacity);
        if (uint8_t* mapped = MapAligned(length)) {
            block.data_ = mapped;
            block.capacity_ = length;
            block.mapped_ = true;
            return block;
        }
    }
    block.data_ = static_cast<uint8_t*>(std::malloc(capacity > 0 ? capacity : 1));
    if (!block.data_)
        throw EMemoryStreamError();
    block.capacity_ = capacity;
    return block;
}

void TMemoryBlock::Grow(size_t capacity)
{
    if (capacity <= capacity_)
        return;

    if (capacity >= HugeThreshold) {
        const size_t length = HugePageMultiple(capacity);
        uint8_t* bigger = MapAligned(length);
        // Where the system can, a mapping moves to the new aligned place by
        // its page tables, with its huge pages whole and nothing copied.
        if (bigger && mapped_) {
            if (Platform::MoveMapping(data_, capacity_, bigger, length)) {
                data_ = bigger;
                capacity_ = length;
                return;
            }
            // The target may be partly gone after a failed move: start over.
            Platform::Unmap(bigger, length);
            bigger = MapAligned(length);
        }
        if (bigger) {
            if (capacity_ > 0)
                std::memcpy(bigger, data_, capacity_);
            Release();
            data_ = bigger;
            capacity_ = length;
            mapped_ = true;
            return;
        }
    }

    // The plain way: malloc's memory, copied over from a mapping.
    uint8_t* bigger = nullptr;
    if (mapped_) {
        bigger = static_cast<uint8_t*>(std::malloc(capacity));
        if (bigger && capacity_ > 0)
            std::memcpy(bigger, data_, capacity_);
    } else {
        bigger = static_cast<uint8_t*>(std::realloc(data_, capacity));
        if (bigger)
            data_ = nullptr; // now owned through `bigger`
    }
    if (!bigger)
        throw EMemoryStreamError();
    Release();
    data_ = bigger;
    capacity_ = capacity;
    mapped_ = false;
}
