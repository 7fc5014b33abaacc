// The tables a writer builds around the data: headers, symbols and names,
// every number little-endian whatever the machine.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "io/Sink.h"

inline constexpr uint64_t AlignUp(uint64_t value, uint64_t alignment) noexcept
{
    return (value + alignment - 1) / alignment * alignment;
}

// A table of the object built in memory. Values are written in the field's
// width; the caller has made sure they fit.
class TLittleEndian {
public:
    void U8(uint64_t value) { Put(value, 1); }
    void U16(uint64_t value) { Put(value, 2); }
    void U32(uint64_t value) { Put(value, 4); }
    void U64(uint64_t value) { Put(value, 8); }
    // A word of the target's size: 8 bytes when `wide`, else 4.
    void Word(uint64_t value, bool wide) { Put(value, wide ? 8 : 4); }
    void Text(std::string_view text) { bytes_.append(text); }
    // `text` in a field of `width` bytes, filled up with NULs.
    void Field(std::string_view text, size_t width);
    void Zeros(size_t count) { bytes_.append(count, '\0'); }
    void AlignTo(size_t alignment) { Zeros(AlignUp(bytes_.size(), alignment) - bytes_.size()); }
    // Zeros up to `size` bytes in all (the next field's offset in the file,
    // less where the table starts).
    void ZerosTo(uint64_t size) { Zeros(size - bytes_.size()); }

    size_t Size() const noexcept { return bytes_.size(); }
    const std::string& Bytes() const noexcept { return bytes_; }
    void WriteTo(TOutputSink& out) const { out.WriteBuffer(bytes_.data(), bytes_.size()); }

private:
    void Put(uint64_t value, int width)
    {
        for (int i = 0; i < width; ++i)
            bytes_ += static_cast<char>((value >> (8 * i)) & 0xFF);
    }

    std::string bytes_;
};

// A table of names, each ended by a NUL, after `start` (ELF's and
// Mach-O's string tables open with a NUL: offset 0 is the empty name).
class TNameTable {
public:
    explicit TNameTable(std::string start) : text_(std::move(start)) {}
    // Adds `name` and returns its offset in the table.
    uint32_t Add(std::string_view name);
    const std::string& Text() const noexcept { return text_; }

private:
    std::string text_;
};

// Writes `count` zero bytes.
void WriteZeros(TOutputSink& out, uint64_t count);
