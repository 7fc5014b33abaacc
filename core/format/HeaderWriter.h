// Writes the C header that declares the array the other writers define, so other
// C and C++ files can use it with its length.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "format/Declaration.h"
#include "io/Sink.h"

// The include guard for a header at `headerPath`: "TESSALOOM_" and the
// path's file name, upper-cased, with every character other than an ASCII
// letter or digit turned into '_'.
std::string HeaderGuard(std::string_view headerPath);

// Writes the header declaring the array of `size` bytes that WriteCArray
// writes with the same options:
//
//   #ifndef <guard>
//   #define <guard>
//
//   #ifdef __cplusplus
//   extern "C" {
//   #endif
//
//   extern [const ]<type> <name>[<N>];
//
//   #ifdef __cplusplus
//   }
//   #endif
//
//   #endif
//
// N counts the values, padding included. Every line ends with the chosen
// line break, also when the array itself is written without line breaks:
// preprocessor lines need them. A static array cannot be declared in another
// file, so StaticQualifier throws EOptionError, as does a numeric option out
// of its range; both before anything is written. A failed write throws
// EWriteError.
void WriteCHeader(TOutputSink& out, const SaveOptions& options, int64_t size,
                  std::string_view headerPath);
