/*
 * Turns a byte buffer into a C array declaration. WriteCArray checks the options, hands string
 * literals to WriteCString, and otherwise writes the declarator, the values and the closing brace
 * in that order. For the values it first spells all 256 possible bytes into a table, then copies
 * ready text from there into the output stream's own buffer. The table's slots rely on the option
 * check having run before it is built.
 */
#include "CArrayWriter.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstring>
#include <string>

#include "CStringWriter.h"
#include "SysUtils.h"
#include "kelTools.h"

std::string_view LineBreakText(TLineBreak lineBreak) noexcept
{
    switch (lineBreak) {
    case TLineBreak::CR:
        return "\r";
    case TLineBreak::LF:
        return "\n";
    case TLineBreak::CRLF:
        // Leaves the switch for the return below, which also answers for a value outside the enum.
        break;
    }
    return "\r\n";
}

int64_t ValueCount(int64_t size, const SaveOptions& options) noexcept
{
    // A boundary below 1 counts as no padding, which also keeps the modulo below from dividing by
    // zero.
    if (!options.PadFile || options.PadFileBoundary < 1)
        return size;
    const int64_t boundary = options.PadFileBoundary;
    const int64_t rest = size % boundary;
    // With boundary 4, 10 bytes give rest 2 and so 12 values; 8 stay 8, and an empty source stays
    // at 0.
    return rest == 0 ? size : size + (boundary - rest);
}

std::string DeclaredName(const SaveOptions& options)
{
    std::string name = Trim(options.ArrayName);
    return name.empty() ? std::string(DefaultArrayName) : name;
}

void WriteDeclarator(TkelFileStream& out, const SaveOptions& options, std::string_view bound)
{
    if (options.StaticQualifier)
        out.WriteString("static ");
    if (options.ConstQualifier)
        out.WriteString("const ");
    out.WriteString(options.DataType);
    out.WriteString(" ");
    out.WriteString(DeclaredName(options));
    out.WriteString("[");
    out.WriteString(std::string(bound));
    out.WriteString("] ");
    if (options.Align)
        out.WriteString("__attribute__ ((aligned (8))) ");
}

namespace {

// `used` tells whether the option has an effect in this save; an unused one may hold any value.
void CheckRange(bool used, int value, int min, int max, const char* what)
{
    if (used && (value < min || value > max))
        throw EOptionError(std::string(what) + " must be between " + std::to_string(min) +
                           " and " + std::to_string(max) + ", not " + std::to_string(value));
}

// How one value is spelled in the given options.
std::string Spell(int value, const SaveOptions& o)
{
    // Room for the longest spelling, "0xFFFFFFFF" with its terminator.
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
// from the next value, in fixed-size slots so the hot loop copies a constant
// number of bytes and then advances by the real length.
struct SpellingTable {
    static constexpr size_t Slot = 32; // longest: 16 padded digits and a comma
    struct Entry {
        char text[Slot];
        size_t length;
    };
    std::array<Entry, 256> entries;

    SpellingTable(bool unsignedValues, const SaveOptions& o)
    {
        for (int b = 0; b < 256; ++b) {
            // Byte 200 is spelled 200 when unsigned and -56 when signed, which in hex becomes
            // 0xFFFFFFC8.
            const int value = unsignedValues ? b : static_cast<int>(static_cast<int8_t>(b));
            const std::string text = Spell(value, o) + ",";
            Entry& e = entries[static_cast<size_t>(b)];
            e.length = text.size();
            std::memcpy(e.text, text.data(), text.size());
            // The writer copies whole slots, so the tail is cleared rather than left
            // uninitialised. The text must fit the slot, or this length would wrap around.
            std::memset(e.text + text.size(), 0, Slot - text.size());
        }
    }
};

// How many values the writer writes between two progress reports.
constexpr int64_t ProgressChunk = 1 << 20;

} // namespace

void CheckOptions(const SaveOptions& o)
{
    CheckRange(o.SplitLines, o.ValuesPerLine, MinValuesPerLine, MaxValuesPerLine, "Values per line");
    CheckRange(o.PadFile, o.PadFileBoundary, MinPadFileBoundary, MaxPadFileBoundary, "Pad file boundary");
    CheckRange(o.PadNumbers && !o.HexOutput && !o.StringLiteral, o.PadLength, MinPadLength,
               MaxPadLength, "Pad length");
}

void WriteCArray(TkelMemoryStream& source, TkelFileStream& out, const SaveOptions& options,
                 TProgress* progress)
{
    CheckOptions(options);
    if (options.StringLiteral) {
        WriteCString(source, out, options, progress);
        return;
    }

    const int64_t size = source.Size();
    // Left empty without SplitLines, which turns off every line break below, including the one
    // after the declaration.
    const std::string eol = options.SplitLines ? std::string(LineBreakText(options.LineBreak)) : "";

    WriteDeclarator(out, options, "");
    out.WriteString("= {");
    out.WriteString(eol);

    // Any other type text gets signed values, -128 to 127.
    const bool unsignedValues = SameText(options.DataType, "unsigned char");
    const int64_t count = ValueCount(size, options);

    if (count > 0) {
        const SpellingTable table(unsignedValues, options);
        const uint8_t* data = source.Memory();
        const size_t eolLength = eol.size();
        // Whole lines of values go into the output buffer in one go; without
        // line breaks, a line is any convenient run of values.
        const int64_t run = eolLength > 0 ? options.ValuesPerLine : 1024;
        // Without a progress the threshold is never reached, so the loop needs no separate null
        // check.
        int64_t nextReport = progress ? ProgressChunk : INT64_MAX;
        for (int64_t first = 0; first < count; first += run) {
            if (first >= nextReport) {
                ReportProgress(progress, first, count);
                // Counted from the actual position, since a run need not divide the chunk: at 100
                // values per line the first report comes at 1048600.
                nextReport = first + ProgressChunk;
            }
            const int64_t last = std::min(count, first + run);
            const auto values = static_cast<size_t>(last - first);
            // Reserves a full slot per value because each copy writes 32 bytes, however short the
            // text; Commit later takes only the bytes really used.
            char* dst = out.Reserve(values * SpellingTable::Slot + eolLength);
            char* const start = dst;
            for (int64_t i = first; i < last; ++i) {
                // Indexes from `size` on are padding and take the spelling of byte 0, without
                // reading past the source.
                const auto& e = table.entries[i < size ? data[i] : 0];
                std::memcpy(dst, e.text, SpellingTable::Slot);
                // Steps over the real text only, so the next copy overwrites the slot's unused
                // tail.
                dst += e.length;
            }
            if (last == count) {
                // Every run holds at least one value, so the byte dropped is that value's comma.
                --dst; // no comma after the last value
            } else if (eolLength > 0) {
                std::memcpy(dst, eol.data(), eolLength);
                dst += eolLength;
            }
            out.Commit(static_cast<size_t>(dst - start));
        }
    }
    // The values were taken straight from memory, so the position is moved to the end explicitly.
    source.SetPosition(size);

    out.WriteString("}");
    out.WriteString(";");
    out.WriteString(eol);
}
