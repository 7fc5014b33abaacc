/*
 * Turns option values into what the writers need, the bytes of a line break and the padded value
 * count, and throws for options that cannot be written.
 */
#include "format/SaveOptions.h"

std::string_view LineBreakText(TLineBreak lineBreak) noexcept
{
    switch (lineBreak) {
    case TLineBreak::CR:
        return "\r";
    case TLineBreak::LF:
        return "\n";
    case TLineBreak::CRLF:
        break;
    }
    // Outside the switch, so a value that is none of the enumerators also gets CRLF.
    return "\r\n";
}

int64_t ValueCount(int64_t size, const SaveOptions& options) noexcept
{
    // A boundary of 0 would make the remainder below divide by zero; anything under 1 counts as no
    // padding.
    if (!options.PadFile || options.PadFileBoundary < 1)
        return size;
    const int64_t boundary = options.PadFileBoundary;
    const int64_t rest = size % boundary;
    // With boundary 8, size 10 leaves 2 and gives 10 + 6 = 16; sizes 16 and 0 stay as they are.
    return rest == 0 ? size : size + (boundary - rest);
}

namespace {

void CheckRange(bool used, int value, int min, int max, const char* what)
{
    // A number whose option is off passes, whatever it holds.
    if (used && (value < min || value > max))
        throw EOptionError(std::string(what) + " must be between " + std::to_string(min) + " and " +
                           std::to_string(max) + ", not " + std::to_string(value));
}

} // namespace

void CheckOptions(const SaveOptions& o, TDeclarationUse use)
{
    // The jobs of the option table that another file reaches.
    if (o.StaticQualifier && use != TDeclarationUse::Definition) {
        const TJob job = use == TDeclarationUse::Header ? TJob::Header : TJob::Object;
        throw EOptionError(std::string(WhyRefused(job, OptionOf(TOptionId::Static))));
    }
    CheckRange(o.SplitLines, o.ValuesPerLine, MinValuesPerLine, MaxValuesPerLine, "Values per line");
    CheckRange(o.PadFile, o.PadFileBoundary, MinPadFileBoundary, MaxPadFileBoundary, "Pad file boundary");
    CheckRange(o.PadNumbers && !o.HexOutput && !o.StringLiteral, o.PadLength, MinPadLength, MaxPadLength,
               "Pad length");
}
