// The declaration spelled the slow, plain way, with ordinary string
// operations and none of the writers' tables and batches: what the writer
// tests and the fuzzer hold the writers to.
#pragma once

#include <string>

#include "format/Declaration.h"

// The whole text the writers give for `data` with the options `o` (checked
// ones), value list or string literal.
std::string ReferenceDeclaration(const std::string& data, const SaveOptions& o);

// The string form's `declaration` between the lines that make gcc and
// clang take a literal longer than C asks of them without -pedantic's
// warning, for that declaration alone; each line ends with `eol`, the
// declaration's too (with or without splitting).
std::string StringFormAround(const std::string& declaration, const std::string& eol);

// The text the writers give, collected in memory.
std::string WrittenDeclaration(const std::string& data, const SaveOptions& o);
