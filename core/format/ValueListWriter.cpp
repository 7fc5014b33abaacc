#include "format/ValueListWriter.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>

#include "format/kelTools.h"

namespace {

// How one value is spelled in the given options.
std::string SpellValue(int value, const SaveOptions& o)
{
    char digits[16];
    if (o.HexOutput) {
        // Widened to 32 bits first: a negative byte gives eight digits.
        std::snprintf(digits, sizeof digits, "0x%02X", static_cast<uint32_t>(value));
        return digits;
    }
    std::snprintf(digits, sizeof digits, "%d", value);
    std::string text = digits;
    if (o.PadNumbers) {
        std::string padded;
        PadToLength(text, o.PadLength, o.PadChar, padded, false);
        return padded;
    }
    return text;
}

// The spelling of every byte, each followed by the comma that separates it
// from the next value, in slots of one fixed size: the loop copies a whole
// slot for every value and then advances by the real length. The slot is the
// smallest of 8, 16 or 24 bytes that holds the longest spelling with its
// comma, so the common option sets copy 8 bytes a value.
struct SpellingTable {
    static constexpr size_t MaxSlot = 24; // longest: 16 padded digits and a comma
    size_t slot = 8;
    size_t longest = 0; // the longest spelling with its comma
    alignas(64) char text[256 * MaxSlot];
    uint8_t length[256];

    SpellingTable(bool unsignedValues, const SaveOptions& o)
    {
        std::string spelled[256];
        for (int b = 0; b < 256; ++b) {
            const int value = unsignedValues ? b : static_cast<int>(static_cast<int8_t>(b));
            spelled[b] = SpellValue(value, o) + ",";
            longest = std::max(longest, spelled[b].size());
        }
        slot = longest <= 8 ? 8 : longest <= 16 ? 16 : MaxSlot;
        for (size_t b = 0; b < 256; ++b) {
            char* entry = text + b * slot;
            std::memset(entry, 0, slot);
            std::memcpy(entry, spelled[b].data(), spelled[b].size());
            length[b] = static_cast<uint8_t>(spelled[b].size());
        }
    }
};

// Copies the spellings of the bytes p..stop to `dst`; returns the new end.
template <size_t Slot>
char* CopyValues(char* dst, const SpellingTable& table, const uint8_t* p, const uint8_t* stop)
{
    const char* const text = table.text;
    const uint8_t* const length = table.length;
    // Four values at a time: their places come from sums of lengths that do
    // not wait for one another, so only one addition a group is on the
    // chain that carries `dst`. Each slot's tail is overwritten by the next
    // value.
    for (; stop - p >= 4; p += 4) {
        const size_t b0 = p[0], b1 = p[1], b2 = p[2], b3 = p[3];
        const size_t at1 = length[b0];
        const size_t at2 = at1 + length[b1];
        const size_t at3 = at2 + length[b2];
        std::memcpy(dst, text + b0 * Slot, Slot);
        std::memcpy(dst + at1, text + b1 * Slot, Slot);
        std::memcpy(dst + at2, text + b2 * Slot, Slot);
        std::memcpy(dst + at3, text + b3 * Slot, Slot);
        dst += at3 + length[b3];
    }
    for (; p < stop; ++p) {
        std::memcpy(dst, text + size_t{*p} * Slot, Slot);
        dst += length[*p];
    }
    return dst;
}

// What every piece of one value list shares.
struct TValueList {
    const SpellingTable& table;
    const uint8_t* data;
    int64_t size;  // the data; values from here to `count` are the zeros that pad the file
    int64_t count;
    int64_t perLine;
    std::string_view eol;
};

// Spells values [first, last) of a line, `first` where a line starts or a
// piece cut it: each value with its comma, the line break when the line is
// complete, and no comma after the last value of all.
template <size_t Slot>
char* SpellLinePart(char* dst, const TValueList& list, int64_t first, int64_t last, const char (&eolBytes)[2])
{
    const int64_t dataEnd = std::min(last, list.size);
    dst = CopyValues<Slot>(dst, list.table, list.data + std::min(first, dataEnd), list.data + dataEnd);
    for (int64_t i = std::max(first, list.size); i < last; ++i) {
        std::memcpy(dst, list.table.text, Slot); // the spelling of 0
        dst += list.table.length[0];
    }
    if (last == list.count) {
        --dst; // no comma after the last value
    } else if (last % list.perLine == 0) {
        std::memcpy(dst, eolBytes, sizeof eolBytes);
        dst += list.eol.size();
    }
    return dst;
}

// Spells values [first, last) of the list: a piece, cut anywhere.
template <size_t Slot>
void SpellValues(TOutputSink& out, const TValueList& list, int64_t first, int64_t last)
{
    // The line break is stored as two bytes, whatever its length, so it is
    // copied like a slot.
    char eolBytes[2] = {};
    std::memcpy(eolBytes, list.eol.data(), std::min<size_t>(list.eol.size(), 2));
    const int64_t perLine = list.perLine;
    const size_t partRoom = static_cast<size_t>(perLine) * Slot + sizeof eolBytes;

    // The rest of a line the piece's start cut.
    int64_t line = first;
    if (line % perLine != 0) {
        const int64_t end = std::min(last, (line / perLine + 1) * perLine);
        char* const start = out.Reserve(partRoom);
        out.Commit(static_cast<size_t>(SpellLinePart<Slot>(start, list, line, end, eolBytes) - start));
        line = end;
    }

    // Lines that hold only data and are followed by a line break go into the
    // output buffer many at a time.
    const auto eolLength = static_cast<ptrdiff_t>(list.eol.size());
    const int64_t linesPerBatch = std::max<int64_t>(1, static_cast<int64_t>(TOutputSink::MaxReserve / 2 / partRoom));
    const int64_t plainEnd = std::min({last, list.size, list.count - 1});
    while (line + perLine <= plainEnd) {
        const int64_t lines = std::min(linesPerBatch, (plainEnd - line) / perLine);
        char* dst = out.Reserve(static_cast<size_t>(lines) * partRoom);
        char* const start = dst;
        for (int64_t k = 0; k < lines; ++k, line += perLine) {
            dst = CopyValues<Slot>(dst, list.table, list.data + line, list.data + line + perLine);
            std::memcpy(dst, eolBytes, sizeof eolBytes);
            dst += eolLength;
        }
        out.Commit(static_cast<size_t>(dst - start));
    }

    // The rest, one line at a time: the last line, a line the piece's end
    // cuts, and the zeros that pad the file.
    for (; line < last; line += perLine) {
        char* const start = out.Reserve(partRoom);
        const int64_t end = std::min(last, line + perLine);
        out.Commit(static_cast<size_t>(SpellLinePart<Slot>(start, list, line, end, eolBytes) - start));
    }
}

} // namespace

void WriteValueList(std::span<const uint8_t> data, TOutputSink& out, const TDeclaration& declaration,
                    TProgress* progress, const TPiecePlan& plan)
{
    const std::string_view eol = declaration.Eol;

    out.WriteString(declaration.Declarator);
    out.WriteString("= {");
    out.WriteString(eol);

    if (declaration.Count > 0) {
        const SpellingTable table(declaration.UnsignedValues, declaration.Options);
        // Without line breaks, a line is any convenient run of values.
        const TValueList list{table,
                              data.data(),
                              static_cast<int64_t>(data.size()),
                              declaration.Count,
                              eol.empty() ? 1024 : declaration.Options.ValuesPerLine,
                              eol};
        const auto spell = table.slot == 8    ? SpellValues<8>
                           : table.slot == 16 ? SpellValues<16>
                                              : SpellValues<SpellingTable::MaxSlot>;
        TPieceText text;
        text.Count = declaration.Count;
        text.MostBytesPerValue = table.longest + eol.size();
        text.Spell = [&](int64_t first, int64_t last, TOutputSink& sink) { spell(sink, list, first, last); };
        WritePieces(text, out, progress, plan);
    }

    out.WriteString("}");
    out.WriteString(";");
    out.WriteString(eol);
}
