// What every form of the declaration shares: TDeclaration, which works out
// once what the options make of one declaration so that each writer only
// spells it.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "format/SaveOptions.h"

// One declaration of `size` bytes as the options make it, checked and
// worked out once.
class TDeclaration {
public:
    // Throws EOptionError when the options are ones a writer cannot write
    // for this use (CheckOptions).
    TDeclaration(const SaveOptions& options, int64_t size, TDeclarationUse use = TDeclarationUse::Definition);

    const SaveOptions& Options;
    int64_t Size;          // the bytes of data
    int64_t Count;         // the values: the data and the PadFile zeros
    std::string_view Eol;  // the break between lines; empty (with memory behind it) without SplitLines
    bool UnsignedValues;   // 0..255 only for "unsigned char" in any letter case, else -128..127
    // The array's name: ArrayName trimmed of blanks and control characters
    // and cut at a NUL, as it is written; DefaultArrayName when nothing is
    // left.
    std::string Name;
    // "[const ]<type> <Name>[<bound>]": the bound is Count for the string
    // literal and the header, empty for the value list, whose initializer
    // sizes it.
    std::string TypedName;
    // The definition up to its initializer:
    // "[static ]<TypedName> [__attribute__ ((aligned (8))) ]".
    std::string Declarator;
};
