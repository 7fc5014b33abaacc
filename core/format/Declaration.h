// What every form of the declaration shares: the options with their
// defaults and ranges, and TDeclaration, which works out once what the
// options make of one declaration so that each writer only spells it. The
// window, the command line and the CMake function take their defaults and
// ranges from here; which options go together is in OptionRules.h.
#pragma once

#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>

enum class TLineBreak { CRLF, CR, LF };

// The bytes of a line break: "\r\n", "\r" or "\n".
std::string_view LineBreakText(TLineBreak lineBreak) noexcept;

// Ranges and defaults of the numeric options.
inline constexpr int MinValuesPerLine = 1, MaxValuesPerLine = 128, DefaultValuesPerLine = 16;
inline constexpr int MinPadLength = 1, MaxPadLength = 16, DefaultPadLength = 3;
inline constexpr int MinPadFileBoundary = 1, MaxPadFileBoundary = 16, DefaultPadFileBoundary = 4;

// The name used when the array name is blank, and the default name.
inline constexpr const char* DefaultArrayName = "tarnwick";
inline constexpr const char* DefaultDataType = "unsigned char";

// The option values of one save. The defaults are the window's defaults.
struct SaveOptions {
    bool SplitLines = true;
    TLineBreak LineBreak = TLineBreak::CRLF;
    int16_t ValuesPerLine = DefaultValuesPerLine; // used when SplitLines
    bool StaticQualifier = false;
    bool ConstQualifier = false; // "const " after "static "; the window never sets it
    std::string ArrayName = DefaultArrayName;
    std::string DataType = DefaultDataType;
    bool Align = false;
    bool PadFile = false;
    int16_t PadFileBoundary = DefaultPadFileBoundary; // used when PadFile
    bool HexOutput = false;
    bool PadNumbers = false;
    int16_t PadLength = DefaultPadLength; // used when PadNumbers (and not HexOutput or StringLiteral)
    char PadChar = '0';                   // ' ' or '0'
    // The data as one string literal instead of a value list
    // (format/StringWriter.h); the window never sets it.
    bool StringLiteral = false;
};

// Options that break a rule of OptionRules.h were passed to a writer.
class EOptionError : public std::invalid_argument {
public:
    using std::invalid_argument::invalid_argument;
};

// How many values the array holds for `size` bytes: the size itself, or, with
// PadFile, the size rounded up to the next multiple of the boundary.
int64_t ValueCount(int64_t size, const SaveOptions& options) noexcept;

// What the declaration is used for: the definition of the array (the value
// list or the string literal), its declaration in a header, or the symbol of
// an object file.
enum class TDeclarationUse { Definition, Header, Object };

// One declaration of `size` bytes as the options make it, checked and
// worked out once.
class TDeclaration {
public:
    // Throws EOptionError when the options break a rule (OptionRules.h) for
    // this use.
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
