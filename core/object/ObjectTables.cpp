/*
 * Builds string tables by appending NUL-ended names and returning their offsets, and writes runs
 * of zeros in pieces of at most 64 bytes.
 */
#include "object/ObjectTables.h"

uint32_t TNameTable::Add(std::string_view name)
{
    const auto at = static_cast<uint32_t>(text_.size());
    text_ += name;
    text_ += '\0';
    return at;
}

void WriteZeros(TOutputSink& out, uint64_t count)
{
    static constexpr char Zeros[64] = {};
    while (count > 0) {
        const size_t step = count < sizeof Zeros ? static_cast<size_t>(count) : sizeof Zeros;
        out.WriteBuffer(Zeros, step);
        count -= step;
    }
}
