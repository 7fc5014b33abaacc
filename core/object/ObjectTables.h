// The tables a writer builds around the data: headers, symbols and names.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "binary/ByteWriter.h"
#include "io/Sink.h"

// Writes what `table` holds.
inline void WriteTable(TOutputSink& out, const TByteWriter& table)
{
    out.WriteBuffer(table.Bytes().data(), table.Size());
}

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
