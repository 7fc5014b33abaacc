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
    return "\r\n";
}

int64_t ValueCount(int64_t size, const SaveOptions& options) noexcept
{
    if (!options.PadFile || options.PadFileBoundary < 1)
        return size;
    const int64_t boundary = options.PadFileBoundary;
    const int64_t rest = size % boundary;
    return rest == 0 ? size : size + (boundary - rest);
}
