// What the three object writers share: the data and its symbol as the
// options make them, a builder of little-endian tables, and the refusal of
// an input whose object the format's fields cannot describe.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "object/ObjectTarget.h"
#include "io/Sink.h"
#include "io/StreamErrors.h"

// The one symbol of an object and the data it names.
struct TObjectData {
    std::span<const uint8_t> Bytes; // the input, written as it is
    uint64_t Size = 0;              // Bytes and the zeros PadFile adds after them
    std::string Name;               // the array's name as declared
    std::string Symbol;             // Name as the target's C compiler spells it
    bool ReadOnly = false;
    uint32_t Alignment = 1;         // 1, or 8 with Align
};

// An input whose object would not fit the format's fields (sizes and file
// offsets): refused before anything is written.
class EObjectTooLarge : public EStreamError {
public:
    EObjectTooLarge(const TObjectTarget& target, uint64_t inputSize, uint64_t fileLimit);
};

// Throws EObjectTooLarge unless a file of `fileSize` bytes fits `fileLimit`.
void CheckObjectSize(const TObjectData& data, const TObjectTarget& target, uint64_t fileSize,
                     uint64_t fileLimit);

inline constexpr uint64_t AlignUp(uint64_t value, uint64_t alignment) noexcept
{
    return (value + alignment - 1) / alignment * alignment;
}

// A table of the object built in memory, every number little-endian
// whatever the machine: the headers, symbols and names around the data.
// Values are written in the field's width; the caller has made sure they fit.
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

    size_t Size() const noexcept { return bytes_.size(); }
    void WriteTo(TOutputSink& out) const { out.WriteBuffer(bytes_.data(), bytes_.size()); }

private:
    void Put(uint64_t value, int width)
    {
        for (int i = 0; i < width; ++i)
            bytes_ += static_cast<char>((value >> (8 * i)) & 0xFF);
    }

    std::string bytes_;
};

// Writes the data: the input in one piece, then the padding zeros.
void WriteObjectData(const TObjectData& data, TOutputSink& out);

// Writes `count` zero bytes.
void WriteZeros(TOutputSink& out, uint64_t count);
