// What every form of the declaration shares: the options with their
// defaults and ranges, their check, the declarator, the number of values
// and the line break. The value-list, string and header writers all build
// on this, and the window, the command line and the CMake function take
// their defaults and ranges from here.
#pragma once

#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>

#include "io/Sink.h"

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

// A numeric option outside its range was passed to a writer.
class EOptionError : public std::invalid_argument {
public:
    using std::invalid_argument::invalid_argument;
};

// Throws EOptionError when a numeric option that is used is out of its range.
void CheckOptions(const SaveOptions& options);

// The line break between lines: empty without SplitLines.
std::string_view LineEnd(const SaveOptions& options) noexcept;

// How many values the array holds for `size` bytes: the size itself, or, with
// PadFile, the size rounded up to the next multiple of the boundary.
int64_t ValueCount(int64_t size, const SaveOptions& options) noexcept;

// The array's name as written: ArrayName without leading and trailing
// blanks and control characters, or DefaultArrayName when nothing is left.
std::string DeclaredName(const SaveOptions& options);

// Writes what every declaration of the array shares:
// "[const ]<type> <name>[<bound>]".
void WriteTypedName(TOutputSink& out, const SaveOptions& options, std::string_view bound);

// Writes the declaration up to its initializer:
// "[static ][const ]<type> <name>[<bound>] [__attribute__ ((aligned (8))) ]".
// `bound` is empty for an array sized by its initializer.
void WriteDeclarator(TOutputSink& out, const SaveOptions& options, std::string_view bound);
