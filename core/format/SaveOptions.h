// The option values of one save, with their defaults and ranges, and the
// error a writer raises for options it cannot write. The ranges and
// defaults are the option table's (options/Options.json), which the
// command line and the CMake functions read too; the window takes them
// from here. What the options make of one declaration is in Declaration.h.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "error/Errors.h"
#include "options/Options.h"

// In the order of --eol's words.
enum class TLineBreak { CRLF, CR, LF };

// The bytes of a line break: "\r\n", "\r" or "\n".
std::string_view LineBreakText(TLineBreak lineBreak) noexcept;

// Ranges and defaults of the numeric options.
inline constexpr int MinValuesPerLine = OptionOf(TOptionId::LineLength).Min;
inline constexpr int MaxValuesPerLine = OptionOf(TOptionId::LineLength).Max;
inline constexpr int DefaultValuesPerLine = OptionOf(TOptionId::LineLength).Default;
inline constexpr int MinPadLength = OptionOf(TOptionId::PadNumbers).Min;
inline constexpr int MaxPadLength = OptionOf(TOptionId::PadNumbers).Max;
inline constexpr int DefaultPadLength = OptionOf(TOptionId::PadNumbers).Default;
inline constexpr int MinPadFileBoundary = OptionOf(TOptionId::PadFile).Min;
inline constexpr int MaxPadFileBoundary = OptionOf(TOptionId::PadFile).Max;
inline constexpr int DefaultPadFileBoundary = OptionOf(TOptionId::PadFile).Default;

// The name used when the array name is blank, and the default name.
inline constexpr const char* DefaultArrayName = OptionOf(TOptionId::Name).DefaultText.data();
inline constexpr const char* DefaultDataType = OptionOf(TOptionId::Type).DefaultText.data();

// The fill of each word of --pad-char, in their order.
inline constexpr char PadChars[] = {'0', ' '};
inline constexpr TLineBreak DefaultLineBreak = static_cast<TLineBreak>(OptionOf(TOptionId::Eol).Default);
inline constexpr char DefaultPadChar = PadChars[OptionOf(TOptionId::PadChar).Default];
static_assert(OptionOf(TOptionId::Eol).Words.size() == 3 && OptionOf(TOptionId::Eol).Words[2] == "lf" &&
                  OptionOf(TOptionId::PadChar).Words.size() == std::size(PadChars) &&
                  OptionOf(TOptionId::PadChar).Words[1] == "space",
              "the words of --eol and --pad-char are in the order of TLineBreak and PadChars");

// The option values of one save. The defaults are the window's defaults.
struct SaveOptions {
    bool SplitLines = true;
    TLineBreak LineBreak = DefaultLineBreak;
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
    char PadChar = DefaultPadChar;        // ' ' or '0'
    // The data as one string literal instead of a value list
    // (format/StringWriter.h); the window never sets it.
    bool StringLiteral = false;
};

// Options that a writer cannot write were passed to it (CheckOptions).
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

// What the writers cannot write: throws EOptionError when the array is
// static where another file must reach it (a header, an object file; the
// message is why that job does not take --static, as the option table
// says), or when a number that is used is out of its range.
void CheckOptions(const SaveOptions& options, TDeclarationUse use = TDeclarationUse::Definition);
