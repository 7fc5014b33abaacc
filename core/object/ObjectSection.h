// What an object writer is given: one section of data and the global
// symbols that name parts of it. The section's bytes come from a producer
// that writes them straight to the output, so data larger than memory, or
// made as it is written, never has to be held at once. The writers add no
// relocations: whatever the data refers to inside itself, it holds as
// offsets.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "object/ObjectTarget.h"
#include "io/Sink.h"
#include "io/StreamErrors.h"

// A global symbol: a C name for `Size` bytes at `Offset` in the section.
struct TObjectSymbol {
    std::string Name;    // as declared in C; the writer spells it as the target's compiler does
    uint64_t Offset = 0; // from the section's start; aligned as the symbol needs
    uint64_t Size = 0;   // recorded where the format records sizes (ELF)
};

// The one data section of an object.
struct TObjectSection {
    // Names the ELF section of read-only data, ".rodata.NAME", so that
    // --gc-sections can drop it alone when nothing uses it.
    std::string Name;
    uint64_t Size = 0;
    bool ReadOnly = false;
    // The alignment of the section's start, a power of two, at least that
    // of every symbol: the linker keeps it, so a symbol at an offset that is
    // a multiple of its own alignment stays aligned.
    uint32_t Alignment = 1;
    // In any order. With several symbols the section stays one piece in the
    // program, whatever its format, so they keep their distances.
    std::vector<TObjectSymbol> Symbols;
    // Writes the section's bytes, exactly Size of them, to the sink it is
    // given, which is the object's output; called once, after the headers.
    std::function<void(TOutputSink&)> WriteBytes;
};

// Checks what the writers rely on: a power-of-two alignment, at least one
// symbol, every symbol named (no NUL) and inside the section. Throws
// std::invalid_argument: a fault of the caller, not of the user's input.
void CheckObjectSection(const TObjectSection& section);

// Runs the section's producer into `out`; throws std::logic_error when it
// wrote another number of bytes than the section's Size (the object on
// `out` is then broken, and the save that made it is not kept).
void WriteSectionBytes(const TObjectSection& section, TOutputSink& out);

// A symbol's name as the target's C compiler spells it: with a leading "_"
// on Mach-O and 32-bit Windows.
std::string SymbolSpelling(const TObjectTarget& target, const std::string& name);

// An object that would not fit the format's fields (sizes and file
// offsets): refused before anything is written.
class EObjectTooLarge : public ETooLarge {
public:
    EObjectTooLarge(const TObjectTarget& target, uint64_t dataSize, uint64_t fileLimit);
};

// Throws EObjectTooLarge unless a file of `fileSize` bytes fits `fileLimit`.
void CheckObjectSize(const TObjectSection& section, const TObjectTarget& target, uint64_t fileSize,
                     uint64_t fileLimit);
