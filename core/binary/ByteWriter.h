// Building the bytes of a binary format in memory: numbers in a chosen
// byte order and width, whatever the machine, and the padding between
// fields. Every format the core writes (object files, bundles) is built
// with it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

enum class TByteOrder { Little, Big };

inline constexpr uint64_t AlignUp(uint64_t value, uint64_t alignment) noexcept
{
    return (value + alignment - 1) / alignment * alignment;
}

// Values are written in the field's width; the caller has made sure they
// fit.
class TByteWriter {
public:
    explicit TByteWriter(TByteOrder order = TByteOrder::Little) : order_(order) {}

    void U8(uint64_t value) { Put(value, 1); }
    void U16(uint64_t value) { Put(value, 2); }
    void U32(uint64_t value) { Put(value, 4); }
    void U64(uint64_t value) { Put(value, 8); }
    // A word of the target's size: 8 bytes when `wide`, else 4.
    void Word(uint64_t value, bool wide) { Put(value, wide ? 8 : 4); }
    void Text(std::string_view text) { bytes_.append(text); }
    // `text` in a field of `width` bytes, filled up with NULs.
    void Field(std::string_view text, size_t width)
    {
        const std::string_view part = text.substr(0, width);
        bytes_.append(part);
        Zeros(width - part.size());
    }
    void Zeros(size_t count) { bytes_.append(count, '\0'); }
    void AlignTo(size_t alignment) { Zeros(static_cast<size_t>(AlignUp(bytes_.size(), alignment)) - bytes_.size()); }
    // Zeros up to `size` bytes in all (the next field's offset in the file,
    // less where these bytes start).
    void ZerosTo(uint64_t size) { Zeros(static_cast<size_t>(size) - bytes_.size()); }
    void Reserve(size_t size) { bytes_.reserve(size); }

    TByteOrder Order() const noexcept { return order_; }
    size_t Size() const noexcept { return bytes_.size(); }
    const std::string& Bytes() const noexcept { return bytes_; }

private:
    void Put(uint64_t value, int width)
    {
        for (int i = 0; i < width; ++i) {
            const int shift = order_ == TByteOrder::Little ? 8 * i : 8 * (width - 1 - i);
            bytes_ += static_cast<char>((value >> shift) & 0xFF);
        }
    }

    TByteOrder order_;
    std::string bytes_;
};
