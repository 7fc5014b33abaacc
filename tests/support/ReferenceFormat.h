// The declaration spelled the slow, plain way, with ordinary string
// operations and none of the writers' tables and batches: what the writer
// tests and the fuzzer hold the writers to.
#pragma once

#include <string>

#include "format/Declaration.h"

// The whole text the writers give for `data` with the options `o` (checked
// ones), value list or string literal.
std::string ReferenceDeclaration(const std::string& data, const SaveOptions& o);

// The text the writers give, collected in memory.
std::string WrittenDeclaration(const std::string& data, const SaveOptions& o);
