// Small text routines the conversion and the window share.
#pragma once

#include <string>
#include <string_view>

// `text` without the leading and trailing characters of code 32 or less.
std::string Trim(std::string_view text);

// Whether `a` and `b` are equal when the letters a..z are folded to upper
// case; no other character is folded and nothing is trimmed.
bool SameText(std::string_view a, std::string_view b) noexcept;

// The part of `path` after its last directory separator ('/', and '\\' too
// on Windows); the whole path when it has none.
std::string ExtractFileName(std::string_view path);

// Whether `name` is a C identifier: letters a..z and A..Z, digits and '_',
// not starting with a digit. A name a linker must find, as a symbol, is one.
bool IsCIdentifier(std::string_view name) noexcept;
