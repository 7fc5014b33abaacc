/*
 * Converts between UTF-16 units and bytes one code at a time, in both directions. Going to bytes,
 * a lead surrogate directly followed by a trail becomes one code past U+FFFF, while a unit without
 * its partner passes through as it is. Coming back, each sequence is checked before its code is
 * split into units again.
 */
#include "platform/Wtf8.h"

namespace Platform {

namespace {

bool IsLead(char32_t unit)
{
    return unit >= 0xD800 && unit <= 0xDBFF;
}

bool IsTrail(char32_t unit)
{
    return unit >= 0xDC00 && unit <= 0xDFFF;
}

void Append(std::string& to, char32_t code)
{
    if (code < 0x80) {
        to += static_cast<char>(code);
    } else if (code < 0x800) {
        to += static_cast<char>(0xC0 | (code >> 6));
        to += static_cast<char>(0x80 | (code & 0x3F));
    } else if (code < 0x10000) {
        to += static_cast<char>(0xE0 | (code >> 12));
        to += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
        to += static_cast<char>(0x80 | (code & 0x3F));
    } else {
        to += static_cast<char>(0xF0 | (code >> 18));
        to += static_cast<char>(0x80 | ((code >> 12) & 0x3F));
        to += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
        to += static_cast<char>(0x80 | (code & 0x3F));
    }
}

} // namespace

std::string Wtf8FromUtf16(std::u16string_view text)
{
    std::string wtf8;
    wtf8.reserve(text.size());
    for (size_t k = 0; k < text.size(); ++k) {
        char32_t code = text[k];
        // The ++k consumes the trail as well, so the pair counts once: D83D DE00 gives 0x10000 +
        // 0xF400 + 0x200 = U+1F600.
        if (IsLead(code) && k + 1 < text.size() && IsTrail(text[k + 1]))
            code = 0x10000 + ((code - 0xD800) << 10) + (text[++k] - 0xDC00);
        Append(wtf8, code); // a lone surrogate is spelt like any other code
    }
    return wtf8;
}

bool Utf16FromWtf8(std::string_view text, std::u16string& utf16)
{
    utf16.clear();
    // An upper bound: no byte gives more than one unit, and four bytes give two.
    utf16.reserve(text.size());
    for (size_t k = 0; k < text.size();) {
        const auto lead = static_cast<unsigned char>(text[k]);
        // C0 and C1 could only begin an overlong spelling, so two-byte codes need no check for it
        // below. Continuation bytes and F5 upward give 0 and are refused.
        const size_t length = lead < 0x80 ? 1 : lead >= 0xC2 && lead < 0xE0 ? 2 : lead >= 0xE0 && lead < 0xF0 ? 3
                              : lead >= 0xF0 && lead < 0xF5                  ? 4
                                                                             : 0;
        if (length == 0 || k + length > text.size())
            return false;
        char32_t code = length == 1 ? lead : length == 2 ? lead & 0x1F : length == 3 ? lead & 0x0F : lead & 0x07;
        for (size_t m = 1; m < length; ++m) {
            const auto next = static_cast<unsigned char>(text[k + m]);
            if ((next & 0xC0) != 0x80)
                return false;
            code = (code << 6) | (next & 0x3F);
        }
        // The shortest spelling only, and nothing past U+10FFFF.
        if ((length == 3 && code < 0x800) || (length == 4 && (code < 0x10000 || code > 0x10FFFF)))
            return false;
        // Undoes the joining: U+1F600 less 0x10000 is F600, whose upper ten bits give D83D and
        // lower ten DE00.
        if (code >= 0x10000) {
            utf16 += static_cast<char16_t>(0xD800 + ((code - 0x10000) >> 10));
            utf16 += static_cast<char16_t>(0xDC00 + ((code - 0x10000) & 0x3FF));
        } else {
            utf16 += static_cast<char16_t>(code);
        }
        k += length;
    }
    return true;
}

} // namespace Platform
