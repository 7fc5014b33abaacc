// The option values of one save, with their defaults and ranges, and the
// error a writer raises for options it cannot write. The window, the command
// line and the CMake function take their defaults and ranges from here;
// which options go together is in OptionRules.h, what they make of one
// declaration in Declaration.h.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "error/Errors.h"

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
class EOptionError : public ERefusal {
public:
    using ERefusal::ERefusal;
};

// How many values the array holds for `size` bytes: the size itself, or, with
// PadFile, the size rounded up to the next multiple of the boundary.
int64_t ValueCount(int64_t size, const SaveOptions& options) noexcept;

// What the declaration is used for: the definition of the array (the value
// list or the string literal), its declaration in a header, or the symbol of
// an object file.
enum class TDeclarationUse { Definition, Header, Object };
