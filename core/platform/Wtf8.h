// Windows' names are UTF-16 that need not be valid: a surrogate may stand
// without its pair. Inside the programs every path is 8-bit text, so such a
// name travels as WTF-8, UTF-8 that also spells a lone surrogate (as the
// three bytes ED A0 80 to ED BF BF), and comes back unchanged. Valid UTF-16
// gives plain UTF-8.
//
// Plain text work, no system call: built and tested on every system.
#pragma once

#include <string>
#include <string_view>

namespace Platform {

std::string Wtf8FromUtf16(std::u16string_view text);

// False, with `utf16` unspecified, when `text` is not WTF-8 (nor UTF-8).
bool Utf16FromWtf8(std::string_view text, std::u16string& utf16);

} // namespace Platform
