// A plain reader of the three object formats, written from the formats'
// own documents apart from the writers: what the in-process tests read the
// writers' objects back with, on every system the tests run on. It reads
// every field it reports by its offset, checks that what it reads lies
// inside the file, and knows nothing of how the writers lay a file out.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct TReadSection {
    std::string Name;
    std::string Segment; // Mach-O only
    uint64_t Type = 0;   // ELF sh_type
    uint64_t Flags = 0;  // ELF sh_flags, COFF Characteristics, Mach-O flags
    uint64_t Alignment = 0; // in bytes, as the format encodes it
    std::string Bytes;   // the section's contents in the file
};

struct TReadSymbol {
    std::string Name;
    int Section = -1;    // index into TReadObject::Sections; -1: none (absolute, undefined)
    bool Global = false;
    uint64_t Value = 0;
    uint64_t Size = 0;   // ELF only
    int StorageClass = 0; // COFF only
};

struct TReadObject {
    std::string Format;  // "ELF32", "ELF64", "COFF", "Mach-O"
    uint32_t Machine = 0;  // e_machine, Machine, cputype
    uint32_t Flags = 0;    // e_flags; Mach-O header flags
    uint32_t SubType = 0;  // Mach-O cpusubtype
    uint32_t OsAbi = 0, AbiVersion = 0;  // ELF e_ident
    bool BigEndian = false;              // ELF e_ident's byte order; the others are little-endian
    // Mach-O: the command that states the system (LC_BUILD_VERSION or
    // LC_VERSION_MIN_*), its platform and versions; 0 without one.
    uint32_t VersionCommand = 0, Platform = 0, MinimumOs = 0, Sdk = 0;
    uint32_t FileType = 0; // ELF e_type, Mach-O filetype
    std::vector<TReadSection> Sections; // ELF: by header index, the null one included
    std::vector<TReadSymbol> Symbols;   // ELF: the null symbol included
};

// Reads an object file's bytes. Throws std::runtime_error when the file is
// not one of the three formats or a table reaches past its end.
TReadObject ReadObject(const std::string& file);
