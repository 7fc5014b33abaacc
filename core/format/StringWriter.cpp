#include "format/StringWriter.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <string>

namespace {

// The spelling of every byte inside a string literal, in fixed 8-byte slots
// so the hot loop copies a constant 4 bytes and then advances by the real
// length (1, 2 or 4).
struct Spelling {
    char text[7];
    uint8_t length;
};

constexpr std::array<Spelling, 256> MakeSpellings()
{
    std::array<Spelling, 256> table{};
    for (int b = 0; b < 256; ++b) {
        Spelling& s = table[static_cast<size_t>(b)];
        if (b == '"' || b == '\\' || b == '?') {
            s.text[0] = '\\';
            s.text[1] = static_cast<char>(b);
            s.length = 2;
        } else if (b >= 0x20 && b < 0x7F) {
            s.text[0] = static_cast<char>(b);
            s.length = 1;
        } else {
            s.text[0] = '\\';
            s.text[1] = static_cast<char>('0' + (b >> 6));
            s.text[2] = static_cast<char>('0' + ((b >> 3) & 7));
            s.text[3] = static_cast<char>('0' + (b & 7));
            s.length = 4;
        }
    }
    return table;
}

constexpr std::array<Spelling, 256> Spellings = MakeSpellings();
constexpr size_t MaxSpelling = 4;

// Bytes spelled per reservation of the output buffer: a run holds many short
// pieces of the literal, or a part of a long one. Its room is every byte at
// its longest and, at worst (a piece a byte), a piece break after each.
constexpr int64_t RunBytes = 16 * 1024;
constexpr size_t MaxPieceBreak = 4; // '"', CR LF, '"'

static_assert(static_cast<size_t>(RunBytes) * (MaxSpelling + MaxPieceBreak) <=
              TOutputSink::MaxReserve);

// Spells values [from, to) into `dst`; values at `size` and beyond are the
// zeros that PadFile adds.
char* SpellBytes(const uint8_t* data, int64_t size, int64_t from, int64_t to, char* dst)
{
    const int64_t dataEnd = std::min(to, size);
    for (int64_t i = from; i < dataEnd; ++i) {
        const Spelling& s = Spellings[data[i]];
        std::memcpy(dst, s.text, MaxSpelling);
        dst += s.length;
    }
    for (int64_t i = std::max(from, size); i < to; ++i) {
        std::memcpy(dst, Spellings[0].text, MaxSpelling);
        dst += MaxSpelling;
    }
    return dst;
}

// Spells bytes [first, last) of the literal, its pieces of `perPiece` bytes
// closed and opened again by `pieceBreak`.
void SpellRun(TOutputSink& out, const uint8_t* data, int64_t size, int64_t count, int64_t perPiece,
              std::string_view pieceBreak, int64_t first, int64_t last)
{
    int64_t nextPiece = (first / perPiece + 1) * perPiece; // where the next piece of the literal begins
    for (int64_t from = first; from < last;) {
        const int64_t to = std::min(last, from + RunBytes);
        const auto bytes = static_cast<size_t>(to - from);
        const auto breaks = static_cast<size_t>((to - from) / perPiece + 1);
        char* dst = out.Reserve(bytes * MaxSpelling + breaks * pieceBreak.size());
        char* const start = dst;
        while (from < to) {
            const int64_t end = std::min(to, nextPiece);
            dst = SpellBytes(data, size, from, end, dst);
            from = end;
            if (from == nextPiece && from < count) {
                std::memcpy(dst, pieceBreak.data(), pieceBreak.size());
                dst += pieceBreak.size();
                nextPiece += perPiece;
            }
        }
        out.Commit(static_cast<size_t>(dst - start));
    }
}

} // namespace

void WriteStringsOfAnyLength(TOutputSink& out, std::string_view eol)
{
    out.WriteString("#pragma GCC diagnostic push");
    out.WriteString(eol);
    out.WriteString("#pragma GCC diagnostic ignored \"-Woverlength-strings\"");
    out.WriteString(eol);
}

void WriteStringsEnd(TOutputSink& out, std::string_view eol)
{
    out.WriteString("#pragma GCC diagnostic pop");
    out.WriteString(eol);
}

void WriteStringLiteral(std::span<const uint8_t> bytes, TOutputSink& out, const TDeclaration& declaration,
                        TProgress* progress, const TPiecePlan& plan)
{
    const std::string_view eol = declaration.Eol;
    // Preprocessor lines need their breaks, also without SplitLines.
    const std::string_view lineBreak = LineBreakText(declaration.Options.LineBreak);
    const auto line = [&](std::string_view text) {
        out.WriteString(text);
        out.WriteString(lineBreak);
    };
    line("#if " + std::string(StringsOfAnyLength));
    WriteStringsOfAnyLength(out, lineBreak);
    line("#endif");
    out.WriteString(declaration.Declarator);
    out.WriteString("=");
    out.WriteString(eol);
    WriteStringPieces(bytes, declaration.Count, declaration.Options.SplitLines ? declaration.Options.ValuesPerLine : 0,
                      eol, out, progress, plan);
    line(";");
    line("#if " + std::string(StringsOfAnyLength));
    WriteStringsEnd(out, lineBreak);
    line("#endif");
}

void WriteStringPieces(std::span<const uint8_t> bytes, int64_t count, int64_t perPiece, std::string_view eol,
                       TOutputSink& out, TProgress* progress, const TPiecePlan& plan)
{
    const auto size = static_cast<int64_t>(bytes.size());
    if (perPiece <= 0)
        perPiece = std::max<int64_t>(count, 1);
    std::string pieceBreak = "\"";
    pieceBreak.append(eol).push_back('"');

    out.WriteString("\"");
    TPieceText text;
    text.Count = count;
    text.MostBytesPerValue = MaxSpelling + pieceBreak.size();
    text.Spell = [&](int64_t first, int64_t last, TOutputSink& sink) {
        SpellRun(sink, bytes.data(), size, count, perPiece, pieceBreak, first, last);
    };
    WritePieces(text, out, progress, plan);
    out.WriteString("\"");
}
