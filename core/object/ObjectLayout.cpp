/*
 * Compares an object's file size with its format's limit, fills fixed-width table fields and
 * writes the data followed by its zeros.
 */
#include "object/ObjectLayout.h"

EObjectTooLarge::EObjectTooLarge(const TObjectTarget& target, uint64_t inputSize, uint64_t fileLimit)
    : EStreamError("Too large for an object file",
                   std::to_string(inputSize) + " bytes; an object file of " + std::string(target.Name) +
                       " holds at most " + std::to_string(fileLimit) + " bytes in all")
{
}

void CheckObjectSize(const TObjectData& data, const TObjectTarget& target, uint64_t fileSize,
                     uint64_t fileLimit)
{
    if (fileSize > fileLimit)
        throw EObjectTooLarge(target, data.Bytes.size(), fileLimit);
}

void TLittleEndian::Field(std::string_view text, size_t width)
{
    // Text longer than the field is cut, which also keeps the subtraction below from wrapping;
    // "abc" in 8 bytes gets 5 NULs.
    const std::string_view part = text.substr(0, width);
    bytes_.append(part);
    Zeros(width - part.size());
}

void WriteObjectData(const TObjectData& data, TOutputSink& out)
{
    if (!data.Bytes.empty())
        out.WriteBuffer(data.Bytes.data(), data.Bytes.size());
    // Size counts the input too and must not be smaller than it: 10 bytes with a Size of 16 get 6
    // zeros.
    WriteZeros(out, data.Size - data.Bytes.size());
}

void WriteZeros(TOutputSink& out, uint64_t count)
{
    static constexpr char Zeros[64] = {};
    while (count > 0) {
        // 150 zeros go out as 64, 64 and 22.
        const size_t step = count < sizeof Zeros ? static_cast<size_t>(count) : sizeof Zeros;
        out.WriteBuffer(Zeros, step);
        count -= step;
    }
}
