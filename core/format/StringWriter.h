// Writes a byte buffer as one C string literal initializing a character
// array: the form that compilers read many times faster than a value list.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>

#include "format/Declaration.h"
#include "format/PieceWriter.h"
#include "io/Progress.h"
#include "io/Sink.h"

// The string-literal form of the declaration, written when
// SaveOptions::StringLiteral is set:
//
//   #if defined(__GNUC__) || defined(__clang__)
//   #pragma GCC diagnostic push
//   #pragma GCC diagnostic ignored "-Woverlength-strings"
//   #endif
//   <Declarator>=EOL
//   "<piece>"EOL
//   ...
//   "<piece>";EOL
//   #if defined(__GNUC__) || defined(__clang__)
//   #pragma GCC diagnostic pop
//   #endif
//
// The declarator's bound is Count: the data and the PadFile zeros, with no
// terminating NUL stored or counted (valid C for a character array whose
// bound equals the literal's length). Each piece holds ValuesPerLine bytes, the last one the
// rest; without SplitLines EOL is empty and the one piece holds everything,
// so the whole declaration is one line. No data gives one empty piece ""
// and the bound 0. The preprocessor lines end with the chosen line break
// even without SplitLines, which also ends the declaration's line then:
// they let gcc and clang take a literal longer than C asks compilers to
// (StringsOfAnyLength).
//
// Escapes: printable ASCII stands for itself, except '"', '\' and '?', which
// are written \" \\ and \? (so no trigraph can ever form); every other byte
// is a three-digit octal escape, \000 to \377, which no following digit can
// extend. The text is plain ASCII whatever the data.
//
// The number options (HexOutput, PadNumbers, PadLength, PadChar) are not
// used. The bytes are spelled in pieces, on the machine's cores
// (format/PieceWriter.h, which `plan` tunes; these pieces of work have
// nothing to do with the literal's pieces); a `progress` is told the bytes
// written of those to write after each.
void WriteStringLiteral(std::span<const uint8_t> bytes, TOutputSink& out, const TDeclaration& declaration,
                        TProgress* progress = nullptr, const TPiecePlan& plan = {});

// gcc and clang take a string literal of any length, but -pedantic warns
// of one longer than C asks every compiler to take (4095 bytes in C99:
// -Woverlength-strings), so a strict project could not compile the string
// form. The text forms turn the warning off for their definition alone:
// inside `#if StringsOfAnyLength` (the two compilers, so that no other
// sees the pragmas), WriteStringsOfAnyLength before the definition, each
// line ending in `eol`, and after it WriteStringsEnd.
inline constexpr std::string_view StringsOfAnyLength = "defined(__GNUC__) || defined(__clang__)";
void WriteStringsOfAnyLength(TOutputSink& out, std::string_view eol);
void WriteStringsEnd(TOutputSink& out, std::string_view eol);

// The pieces alone, for a literal inside a larger initializer:
//   "<piece>"EOL"<piece>"EOL...EOL"<piece>"
// with no declarator, '=' or ';', and nothing after the last quote. The
// literal holds `count` bytes: `bytes`, then zeros up to `count`. Each
// piece holds `perPiece` bytes (all of them in one piece when `perPiece`
// is 0), spelled as WriteStringLiteral spells them.
void WriteStringPieces(std::span<const uint8_t> bytes, int64_t count, int64_t perPiece, std::string_view eol,
                       TOutputSink& out, TProgress* progress = nullptr, const TPiecePlan& plan = {});
