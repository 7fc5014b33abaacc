// The 64-bit Mach-O relocatable object (<mach-o/loader.h>): macOS on
// x86-64 and arm64.
#pragma once

#include "object/ObjectSection.h"

// Writes `section` as a Mach-O object for `target`. Throws EObjectTooLarge,
// before writing anything, when an offset would not fit the 32-bit fields.
void WriteMachOObject(const TObjectSection& section, const TObjectTarget& target, TOutputSink& out);
