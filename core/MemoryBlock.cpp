#include "MemoryBlock.h"

#include <cstdlib>
#include <cstring>
#include <sys/mman.h>

#include "StreamErrors.h"

namespace {

constexpr size_t HugePage = TMemoryBlock::HugePage;

// `count` rounded up to whole huge pages. Blocks never exceed 2 GiB, so this
// cannot overflow.
size_t HugePageMultiple(size_t count)
{
    return (count + HugePage - 1) & ~(HugePage - 1);
}

// A private anonymous mapping of `length` bytes (whole huge pages) starting
// on a huge page boundary, or nullptr when the system has none to give. Maps
// one huge page more than asked and gives back what lies outside the aligned
// part.
uint8_t* MapAligned(size_t length)
{
    const size_t span = length + HugePage;
    void* raw = ::mmap(nullptr, span, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (raw == MAP_FAILED)
        return nullptr;
    const auto start = reinterpret_cast<uintptr_t>(raw);
    const uintptr_t aligned = (start + HugePage - 1) & ~uintptr_t{HugePage - 1};
    const size_t head = aligned - start;
    if (head > 0)
        ::munmap(raw, head);
    ::munmap(reinterpret_cast<void*>(aligned + length), HugePage - head);
#ifdef MADV_HUGEPAGE
    // Only a hint: where transparent huge pages are off, the block works the
    // same with small pages.
    ::madvise(reinterpret_cast<void*>(aligned), length, MADV_HUGEPAGE);
#endif
    return reinterpret_cast<uint8_t*>(aligned);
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
        ::munmap(data_, capacity_);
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
#ifdef MREMAP_FIXED
        // A mapping moves to the new aligned place by its page tables, with
        // its huge pages whole and nothing copied.
        if (bigger && mapped_) {
            void* moved = ::mremap(data_, capacity_, length, MREMAP_MAYMOVE | MREMAP_FIXED, bigger);
            if (moved != MAP_FAILED) {
                data_ = static_cast<uint8_t*>(moved);
                capacity_ = length;
                return;
            }
            // The target may be partly gone after a failed move: start over.
            ::munmap(bigger, length);
            bigger = MapAligned(length);
        }
#endif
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
