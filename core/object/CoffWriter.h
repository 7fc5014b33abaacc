// The COFF object format of Windows (PE/COFF): what MSVC, clang-cl
// and mingw-w64 compile to, and what link.exe, lld-link and GNU ld read.
#pragma once

#include "object/ObjectSection.h"

// Writes `section` as a COFF object for `target`. Throws EObjectTooLarge,
// before writing anything, when an offset would not fit the 32-bit fields.
void WriteCoffObject(const TObjectSection& section, const TObjectTarget& target, TOutputSink& out);
