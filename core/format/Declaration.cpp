#include "format/Declaration.h"

#include "format/Text.h"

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
    return "\r\n";
}

std::string_view LineEnd(const SaveOptions& options) noexcept
{
    // Empty, but with memory behind it, so it can be copied from like any.
    return options.SplitLines ? LineBreakText(options.LineBreak) : std::string_view("");
}

namespace {

void CheckRange(bool used, int value, int min, int max, const char* what)
{
    if (used && (value < min || value > max))
        throw EOptionError(std::string(what) + " must be between " + std::to_string(min) +
                           " and " + std::to_string(max) + ", not " + std::to_string(value));
}

} // namespace

void CheckOptions(const SaveOptions& o)
{
    CheckRange(o.SplitLines, o.ValuesPerLine, MinValuesPerLine, MaxValuesPerLine, "Values per line");
    CheckRange(o.PadFile, o.PadFileBoundary, MinPadFileBoundary, MaxPadFileBoundary, "Pad file boundary");
    CheckRange(o.PadNumbers && !o.HexOutput && !o.StringLiteral, o.PadLength, MinPadLength,
               MaxPadLength, "Pad length");
}

int64_t ValueCount(int64_t size, const SaveOptions& options) noexcept
{
    if (!options.PadFile || options.PadFileBoundary < 1)
        return size;
    const int64_t boundary = options.PadFileBoundary;
    const int64_t rest = size % boundary;
    return rest == 0 ? size : size + (boundary - rest);
}

std::string DeclaredName(const SaveOptions& options)
{
    std::string name = Trim(options.ArrayName);
    return name.empty() ? std::string(DefaultArrayName) : name;
}

void WriteTypedName(TOutputSink& out, const SaveOptions& options, std::string_view bound)
{
    if (options.ConstQualifier)
        out.WriteString("const ");
    out.WriteString(options.DataType);
    out.WriteString(" ");
    out.WriteString(DeclaredName(options));
    out.WriteString("[");
    out.WriteString(bound);
    out.WriteString("]");
}

void WriteDeclarator(TOutputSink& out, const SaveOptions& options, std::string_view bound)
{
    if (options.StaticQualifier)
        out.WriteString("static ");
    WriteTypedName(out, options, bound);
    out.WriteString(" ");
    if (options.Align)
        out.WriteString("__attribute__ ((aligned (8))) ");
}
