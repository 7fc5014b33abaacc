/*
 * Trims, compares and checks text by character code, without asking the C locale, and takes the
 * file name from a path.
 */
#include "format/Text.h"

#include "platform/Platform.h"

std::string Trim(std::string_view text)
{
    // Without the cast, bytes from 0x80 up would be negative where char is signed, and would be
    // trimmed as blanks.
    auto blank = [](char c) { return static_cast<unsigned char>(c) <= ' '; };
    size_t first = 0;
    size_t last = text.size();
    while (first < last && blank(text[first]))
        ++first;
    // Stops at `first`, so an all-blank text comes out empty.
    while (last > first && blank(text[last - 1]))
        --last;
    return std::string(text.substr(first, last - first));
}

bool SameText(std::string_view a, std::string_view b) noexcept
{
    if (a.size() != b.size())
        return false;
    auto upper = [](char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c; };
    for (size_t i = 0; i < a.size(); ++i)
        if (upper(a[i]) != upper(b[i]))
            return false;
    return true;
}

std::string ExtractFileName(std::string_view path)
{
    // A path that ends in a separator stops the scan at once and gives an empty name.
    size_t start = path.size();
    while (start > 0 && !Platform::IsPathSeparator(path[start - 1]))
        --start;
    return std::string(path.substr(start));
}

bool IsCIdentifier(std::string_view name) noexcept
{
    if (name.empty() || (name[0] >= '0' && name[0] <= '9'))
        return false;
    for (const char c : name)
        if (!((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_'))
            return false;
    return true;
}
