// Writes a byte buffer as the text of one C array declaration.
#pragma once

#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>

#include "Progress.h"
#include "kelStreams.h"

enum class TLineBreak { CRLF, CR, LF };

// The bytes of a line break: "\r\n", "\r" or "\n".
std::string_view LineBreakText(TLineBreak lineBreak) noexcept;

// The option values of one save. The defaults are the window's defaults.
struct SaveOptions {
    bool SplitLines = true;
    TLineBreak LineBreak = TLineBreak::CRLF;
    int16_t ValuesPerLine = 16; // 1..128, used when SplitLines
    bool StaticQualifier = false;
    bool ConstQualifier = false; // "const " after "static "; the window never sets it
    std::string ArrayName = "tarnwick";
    std::string DataType = "unsigned char";
    bool Align = false;
    bool PadFile = false;
    int16_t PadFileBoundary = 4; // 1..16, used when PadFile
    bool HexOutput = false;
    bool PadNumbers = false;
    int16_t PadLength = 3; // 1..16, used when PadNumbers (and not HexOutput or StringLiteral)
    char PadChar = '0';    // ' ' or '0'
    // The data as one string literal instead of a value list (CStringWriter.h);
    // the window never sets it.
    bool StringLiteral = false;
};

// Ranges of the numeric options.
inline constexpr int MinValuesPerLine = 1, MaxValuesPerLine = 128;
inline constexpr int MinPadLength = 1, MaxPadLength = 16;
inline constexpr int MinPadFileBoundary = 1, MaxPadFileBoundary = 16;

// The name used when the array name is blank.
inline constexpr const char* DefaultArrayName = "tarnwick";

// A numeric option outside its range was passed to WriteCArray.
class EOptionError : public std::invalid_argument {
public:
    using std::invalid_argument::invalid_argument;
};

// The array's name as written: ArrayName without leading and trailing
// blanks and control characters, or DefaultArrayName when nothing is left.
std::string DeclaredName(const SaveOptions& options);

// Writes what every declaration of the array shares:
// "[const ]<type> <name>[<bound>]".
void WriteTypedName(TkelFileStream& out, const SaveOptions& options, std::string_view bound);

// Writes the declaration up to its initializer:
// "[static ][const ]<type> <name>[<bound>] [__attribute__ ((aligned (8))) ]".
// `bound` is empty for an array sized by its initializer.
void WriteDeclarator(TkelFileStream& out, const SaveOptions& options, std::string_view bound);

// How many values the array holds for `size` bytes: the size itself, or, with
// PadFile, the size rounded up to the next multiple of the boundary.
int64_t ValueCount(int64_t size, const SaveOptions& options) noexcept;

// Throws EOptionError when a numeric option that is used is out of its range.
void CheckOptions(const SaveOptions& options);

// Writes the declaration for every byte of `source` to `out`, piece by piece:
// a value list, or with StringLiteral one string literal (WriteCString).
// Leaves `out` open and `source` positioned after its last byte. A numeric
// option that is used and out of its range throws EOptionError before
// anything is written; a failed write throws EWriteError. A `progress` is
// told the values written of those to write after each chunk of them, and
// its request to stop throws EAbort, leaving what was written so far.
void WriteCArray(TkelMemoryStream& source, TkelFileStream& out, const SaveOptions& options,
                 TProgress* progress = nullptr);
