// Mach-O, as Apple's <mach-o/loader.h>, <mach-o/nlist.h> and
// <mach/machine.h> state it: the numbers the core writes and reads, named
// as those headers name them, and the 64-bit records, in either byte order
// (binary/Record.h). A file's magic is written in its own byte order, so
// read in the other it is the CIGAM.
#pragma once

#include <array>
#include <cstdint>

#include "binary/Record.h"

// Magics: of 32 and 64-bit files, each also as read in the other byte
// order; and of a universal ("fat") file, which holds several.
inline constexpr uint32_t MH_MAGIC = 0xFEEDFACE, MH_CIGAM = 0xCEFAEDFE, MH_MAGIC_64 = 0xFEEDFACF,
                          MH_CIGAM_64 = 0xCFFAEDFE;
inline constexpr uint32_t FAT_MAGIC = 0xCAFEBABE, FAT_CIGAM = 0xBEBAFECA;

// File types and header flags.
inline constexpr uint32_t MH_OBJECT = 0x1;
inline constexpr uint32_t MH_SUBSECTIONS_VIA_SYMBOLS = 0x2000;

// CPU types and subtypes.
inline constexpr uint32_t CPU_ARCH_ABI64 = 0x01000000;
inline constexpr uint32_t CPU_TYPE_X86 = 7, CPU_TYPE_ARM = 12;
inline constexpr uint32_t CPU_TYPE_X86_64 = CPU_TYPE_X86 | CPU_ARCH_ABI64,
                          CPU_TYPE_ARM64 = CPU_TYPE_ARM | CPU_ARCH_ABI64;
inline constexpr uint32_t CPU_SUBTYPE_X86_64_ALL = 3, CPU_SUBTYPE_ARM64_ALL = 0, CPU_SUBTYPE_ARM64E = 2;

// Load commands.
inline constexpr uint32_t LC_SYMTAB = 0x2, LC_DYSYMTAB = 0xB, LC_SEGMENT_64 = 0x19;
// The system an object is built for: LC_BUILD_VERSION, or one of the
// older LC_VERSION_MIN_*, each of one platform, which compilers still
// write for old deployment targets.
inline constexpr uint32_t LC_BUILD_VERSION = 0x32;
inline constexpr uint32_t LC_VERSION_MIN_MACOSX = 0x24, LC_VERSION_MIN_IPHONEOS = 0x25, LC_VERSION_MIN_TVOS = 0x2F,
                          LC_VERSION_MIN_WATCHOS = 0x30;
// LC_BUILD_VERSION's platforms.
inline constexpr uint32_t PLATFORM_MACOS = 1, PLATFORM_IOS = 2, PLATFORM_TVOS = 3, PLATFORM_WATCHOS = 4;
// The platform an LC_VERSION_MIN_* command implies, or 0 for another
// command.
constexpr uint32_t VersionMinPlatform(uint32_t command) noexcept
{
    switch (command) {
    case LC_VERSION_MIN_MACOSX: return PLATFORM_MACOS;
    case LC_VERSION_MIN_IPHONEOS: return PLATFORM_IOS;
    case LC_VERSION_MIN_TVOS: return PLATFORM_TVOS;
    case LC_VERSION_MIN_WATCHOS: return PLATFORM_WATCHOS;
    default: return 0;
    }
}

// Segment protections, section types, symbol types.
inline constexpr uint32_t VM_PROT_READ = 0x1, VM_PROT_WRITE = 0x2, VM_PROT_EXECUTE = 0x4,
                          VM_PROT_ALL = VM_PROT_READ | VM_PROT_WRITE | VM_PROT_EXECUTE;
inline constexpr uint32_t S_REGULAR = 0x0;
inline constexpr uint8_t N_EXT = 0x1, N_SECT = 0xE;

// mach_header_64.
struct TMachHeader64 {
    uint32_t Magic = MH_MAGIC_64;
    uint32_t CpuType = 0;
    uint32_t CpuSubtype = 0;
    uint32_t FileType = 0;
    uint32_t CommandCount = 0; // ncmds
    uint32_t CommandsSize = 0; // sizeofcmds
    uint32_t Flags = 0;
    uint32_t Reserved = 0;
    friend bool operator==(const TMachHeader64&, const TMachHeader64&) = default;
};
template <class Io>
constexpr void Fields(Io& io, RecordOf<TMachHeader64> auto& r)
{
    io.U32(r.Magic);
    io.U32(r.CpuType);
    io.U32(r.CpuSubtype);
    io.U32(r.FileType);
    io.U32(r.CommandCount);
    io.U32(r.CommandsSize);
    io.U32(r.Flags);
    io.U32(r.Reserved);
}

// load_command: how every load command starts.
struct TLoadCommand {
    uint32_t Command = 0; // cmd
    uint32_t Size = 0;    // cmdsize, the whole command's
    friend bool operator==(const TLoadCommand&, const TLoadCommand&) = default;
};
template <class Io>
constexpr void Fields(Io& io, RecordOf<TLoadCommand> auto& r)
{
    io.U32(r.Command);
    io.U32(r.Size);
}

// segment_command_64, followed by its sections (section_64).
struct TSegmentCommand64 {
    uint32_t Command = LC_SEGMENT_64;
    uint32_t Size = 0;
    std::array<char, 16> SegmentName{};
    uint64_t VmAddress = 0;
    uint64_t VmSize = 0;
    uint64_t FileOffset = 0;
    uint64_t FileSize = 0;
    uint32_t MaxProtection = 0;
    uint32_t InitialProtection = 0;
    uint32_t SectionCount = 0; // nsects
    uint32_t Flags = 0;
    friend bool operator==(const TSegmentCommand64&, const TSegmentCommand64&) = default;
};
template <class Io>
constexpr void Fields(Io& io, RecordOf<TSegmentCommand64> auto& r)
{
    io.U32(r.Command);
    io.U32(r.Size);
    io.Bytes(r.SegmentName);
    io.U64(r.VmAddress);
    io.U64(r.VmSize);
    io.U64(r.FileOffset);
    io.U64(r.FileSize);
    io.U32(r.MaxProtection);
    io.U32(r.InitialProtection);
    io.U32(r.SectionCount);
    io.U32(r.Flags);
}

// section_64.
struct TSection64 {
    std::array<char, 16> SectionName{};
    std::array<char, 16> SegmentName{};
    uint64_t Address = 0;
    uint64_t Size = 0;
    uint32_t Offset = 0;
    uint32_t Alignment = 0; // align: a power of two's exponent
    uint32_t RelocationsAt = 0;   // reloff
    uint32_t RelocationCount = 0; // nreloc
    uint32_t Flags = 0;           // the type (S_REGULAR...) and attributes
    uint32_t Reserved1 = 0, Reserved2 = 0, Reserved3 = 0;
    friend bool operator==(const TSection64&, const TSection64&) = default;
};
template <class Io>
constexpr void Fields(Io& io, RecordOf<TSection64> auto& r)
{
    io.Bytes(r.SectionName);
    io.Bytes(r.SegmentName);
    io.U64(r.Address);
    io.U64(r.Size);
    io.U32(r.Offset);
    io.U32(r.Alignment);
    io.U32(r.RelocationsAt);
    io.U32(r.RelocationCount);
    io.U32(r.Flags);
    io.U32(r.Reserved1);
    io.U32(r.Reserved2);
    io.U32(r.Reserved3);
}

// build_version_command, followed by its tools. Versions are X.Y.Z as
// 0xXXXXYYZZ.
struct TBuildVersionCommand {
    uint32_t Command = LC_BUILD_VERSION;
    uint32_t Size = 0;
    uint32_t Platform = 0;
    uint32_t MinimumOs = 0; // minos
    uint32_t Sdk = 0;
    uint32_t ToolCount = 0; // ntools
    friend bool operator==(const TBuildVersionCommand&, const TBuildVersionCommand&) = default;
};
template <class Io>
constexpr void Fields(Io& io, RecordOf<TBuildVersionCommand> auto& r)
{
    io.U32(r.Command);
    io.U32(r.Size);
    io.U32(r.Platform);
    io.U32(r.MinimumOs);
    io.U32(r.Sdk);
    io.U32(r.ToolCount);
}

// version_min_command, for every LC_VERSION_MIN_*.
struct TVersionMinCommand {
    uint32_t Command = 0;
    uint32_t Size = 0;
    uint32_t Version = 0; // the oldest the object is built for
    uint32_t Sdk = 0;
    friend bool operator==(const TVersionMinCommand&, const TVersionMinCommand&) = default;
};
template <class Io>
constexpr void Fields(Io& io, RecordOf<TVersionMinCommand> auto& r)
{
    io.U32(r.Command);
    io.U32(r.Size);
    io.U32(r.Version);
    io.U32(r.Sdk);
}

// symtab_command.
struct TSymtabCommand {
    uint32_t Command = LC_SYMTAB;
    uint32_t Size = 0;
    uint32_t SymbolsAt = 0;   // symoff
    uint32_t SymbolCount = 0; // nsyms
    uint32_t StringsAt = 0;   // stroff
    uint32_t StringsSize = 0; // strsize
    friend bool operator==(const TSymtabCommand&, const TSymtabCommand&) = default;
};
template <class Io>
constexpr void Fields(Io& io, RecordOf<TSymtabCommand> auto& r)
{
    io.U32(r.Command);
    io.U32(r.Size);
    io.U32(r.SymbolsAt);
    io.U32(r.SymbolCount);
    io.U32(r.StringsAt);
    io.U32(r.StringsSize);
}

// dysymtab_command: the symbol table's groups (local, defined external,
// undefined, each a first index and a count), then the tables a linked
// image has and an object leaves empty.
struct TDysymtabCommand {
    uint32_t Command = LC_DYSYMTAB;
    uint32_t Size = 0;
    uint32_t FirstLocal = 0, LocalCount = 0;             // ilocalsym, nlocalsym
    uint32_t FirstDefined = 0, DefinedCount = 0;         // iextdefsym, nextdefsym
    uint32_t FirstUndefined = 0, UndefinedCount = 0;     // iundefsym, nundefsym
    uint32_t TocAt = 0, TocCount = 0;                    // tocoff, ntoc
    uint32_t ModulesAt = 0, ModuleCount = 0;             // modtaboff, nmodtab
    uint32_t ReferencesAt = 0, ReferenceCount = 0;       // extrefsymoff, nextrefsyms
    uint32_t IndirectAt = 0, IndirectCount = 0;          // indirectsymoff, nindirectsyms
    uint32_t ExternalRelocationsAt = 0, ExternalRelocationCount = 0; // extreloff, nextrel
    uint32_t LocalRelocationsAt = 0, LocalRelocationCount = 0;       // locreloff, nlocrel
    friend bool operator==(const TDysymtabCommand&, const TDysymtabCommand&) = default;
};
template <class Io>
constexpr void Fields(Io& io, RecordOf<TDysymtabCommand> auto& r)
{
    io.U32(r.Command);
    io.U32(r.Size);
    io.U32(r.FirstLocal);
    io.U32(r.LocalCount);
    io.U32(r.FirstDefined);
    io.U32(r.DefinedCount);
    io.U32(r.FirstUndefined);
    io.U32(r.UndefinedCount);
    io.U32(r.TocAt);
    io.U32(r.TocCount);
    io.U32(r.ModulesAt);
    io.U32(r.ModuleCount);
    io.U32(r.ReferencesAt);
    io.U32(r.ReferenceCount);
    io.U32(r.IndirectAt);
    io.U32(r.IndirectCount);
    io.U32(r.ExternalRelocationsAt);
    io.U32(r.ExternalRelocationCount);
    io.U32(r.LocalRelocationsAt);
    io.U32(r.LocalRelocationCount);
}

// nlist_64.
struct TNlist64 {
    uint32_t Name = 0;        // n_strx, an offset in the string table
    uint8_t Type = 0;         // n_type: N_SECT, N_EXT...
    uint8_t Section = 0;      // n_sect, from 1
    uint16_t Description = 0; // n_desc
    uint64_t Value = 0;       // n_value
    friend bool operator==(const TNlist64&, const TNlist64&) = default;
};
template <class Io>
constexpr void Fields(Io& io, RecordOf<TNlist64> auto& r)
{
    io.U32(r.Name);
    io.U8(r.Type);
    io.U8(r.Section);
    io.U16(r.Description);
    io.U64(r.Value);
}
