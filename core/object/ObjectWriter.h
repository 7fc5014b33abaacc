// The object-file form: data as a relocatable object that a linker takes
// as it is, written byte for byte with no compiler, assembler or objcopy
// involved. For one array, one symbol, the array's name, labels the data;
// a C or C++ file reaches it through the header's declaration.
#pragma once

#include <cstdint>
#include <span>

#include "format/Declaration.h"
#include "object/ObjectSection.h"
#include "object/ObjectTarget.h"

// Writes `bytes` as an object file for `target` (object/ObjectTarget.h),
// with the options that mean something for an object:
// - the symbol is DeclaredName (up to a NUL, as the text writes it), spelled
//   as the target's C compiler spells it (a leading "_" on Mach-O and 32-bit
//   Windows);
// - ConstQualifier puts the data in the target's read-only data section,
//   else in its writable data section;
// - Align aligns the data to 8 bytes, else to 1;
// - PadFile adds zeros after the bytes up to ValueCount, as the text does.
// The options that shape only text are not used, nor DataType: the bytes
// are the bytes.
//
// Throws, before anything is written: EOptionError for StaticQualifier (a
// static symbol cannot be reached from another file) or a used option out
// of its range; EObjectTooLarge when the object would not fit the format's
// fields (4 GiB in all for 32-bit ELF, COFF and Mach-O). The bytes go to
// `out` in one WriteBuffer, the tables around them in a few more.
void WriteObject(std::span<const uint8_t> bytes, TOutputSink& out, const SaveOptions& options,
                 const TObjectTarget& target);

// Writes `section` (object/ObjectSection.h) as an object file for `target`,
// in the target's format: the entry for data made of several parts, each
// with a symbol. Throws EObjectTooLarge, before anything is written, when
// the object would not fit the format's fields; std::invalid_argument for a
// section the writers cannot take (see CheckObjectSection); and whatever
// the section's producer throws.
void WriteObjectSection(const TObjectSection& section, const TObjectTarget& target, TOutputSink& out);
