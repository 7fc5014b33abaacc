// The ELF relocatable object (System V gABI, 32 or 64-bit, in either byte
// order): Linux, the BSDs and most embedded toolchains.
#pragma once

#include "object/ObjectSection.h"

// Writes `section` as an ELF object for `target`. Throws EObjectTooLarge,
// before writing anything, when an offset would not fit the class's fields.
void WriteElfObject(const TObjectSection& section, const TObjectTarget& target, TOutputSink& out);
