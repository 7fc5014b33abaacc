// Reading the bytes of a binary format: numbers in a chosen byte order and
// width, whatever the machine, every read checked to lie inside the bytes.
// The reader of compilers' objects (object/ObjectLike.h) takes whatever
// file it is given, so no read may trust an offset or a count the file
// states.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "binary/ByteWriter.h"
#include "error/Errors.h"

// A read that reaches past the end of the bytes: the file is cut short, or
// its offsets and counts are wrong. Its reader says which, in its own words
// (ObjectLike.cpp turns it into its refusal).
class ECutShort : public EStreamError {
public:
    ECutShort(uint64_t at, uint64_t size, uint64_t have)
        : EStreamError("The bytes are cut short", std::to_string(size) + " bytes at offset " + std::to_string(at) +
                                                      " reach past the end, at " + std::to_string(have))
    {
    }
};

// Reads at offsets from the start of its bytes, which it does not own.
class TByteReader {
public:
    explicit TByteReader(std::span<const uint8_t> bytes, TByteOrder order = TByteOrder::Little)
        : bytes_(bytes)
        , order_(order)
    {
    }

    // Whether `size` bytes at `at` lie inside the bytes (no sum that could
    // wrap round is formed).
    bool Has(uint64_t at, uint64_t size) const noexcept { return at <= bytes_.size() && size <= bytes_.size() - at; }
    // Throws ECutShort unless they do.
    void Need(uint64_t at, uint64_t size) const
    {
        if (!Has(at, size))
            throw ECutShort(at, size, bytes_.size());
    }

    uint8_t U8(uint64_t at) const { return static_cast<uint8_t>(Get(at, 1)); }
    uint16_t U16(uint64_t at) const { return static_cast<uint16_t>(Get(at, 2)); }
    uint32_t U32(uint64_t at) const { return static_cast<uint32_t>(Get(at, 4)); }
    uint64_t U64(uint64_t at) const { return Get(at, 8); }
    // A word of the format's size: 8 bytes when `wide`, else 4.
    uint64_t Word(uint64_t at, bool wide) const { return Get(at, wide ? 8 : 4); }
    std::string_view Text(uint64_t at, uint64_t size) const
    {
        Need(at, size);
        return {reinterpret_cast<const char*>(bytes_.data() + at), static_cast<size_t>(size)};
    }
    // Whether the bytes at `at` are `text` (false where they end first).
    bool Holds(uint64_t at, std::string_view text) const noexcept
    {
        return Has(at, text.size()) && Text(at, text.size()) == text;
    }
    // `size` bytes at `at`, as a reader of their own in the same order.
    TByteReader Part(uint64_t at, uint64_t size) const
    {
        Need(at, size);
        return TByteReader(bytes_.subspan(static_cast<size_t>(at), static_cast<size_t>(size)), order_);
    }
    // The same bytes read in `order`: a format that states its byte order
    // is read in the order it states.
    TByteReader InOrder(TByteOrder order) const { return TByteReader(bytes_, order); }

    uint64_t Size() const noexcept { return bytes_.size(); }
    TByteOrder Order() const noexcept { return order_; }

private:
    uint64_t Get(uint64_t at, int width) const
    {
        Need(at, static_cast<uint64_t>(width));
        uint64_t value = 0;
        for (int i = 0; i < width; ++i) {
            const int index = order_ == TByteOrder::Little ? width - 1 - i : i;
            value = value << 8 | bytes_[static_cast<size_t>(at) + static_cast<size_t>(index)];
        }
        return value;
    }

    std::span<const uint8_t> bytes_;
    TByteOrder order_;
};
