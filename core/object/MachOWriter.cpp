// The layout, in file order:
//
//   mach_header_64 (MH_OBJECT, MH_SUBSECTIONS_VIA_SYMBOLS)
//   LC_SEGMENT_64, unnamed as in every object, with one section_64:
//       __TEXT,__const for a const array, __DATA,__data otherwise
//   LC_BUILD_VERSION: macOS, the target's oldest version, no SDK, no tools
//   LC_SYMTAB
//   LC_DYSYMTAB: no local symbols, one defined external, no undefined
//   the data, at an offset aligned to 8, and its padding zeros
//   the symbol table (one nlist_64) at an offset aligned to 8
//   the string table: "\0_NAME\0", filled up to a multiple of 8
//
// This is what clang writes for one initialized array, less its local
// section symbols. The section's alignment is a power of two's exponent
// (3 for 8 bytes, 0 for 1). Linkers warn about an object without a
// platform (LC_BUILD_VERSION), so it declares macOS: an object for iOS or
// another Apple system would need its own target. The symbol is N_SECT |
// N_EXT at address 0 of section 1; Mach-O records no sizes of symbols.
// With MH_SUBSECTIONS_VIA_SYMBOLS, -dead_strip may drop the array when
// nothing uses it.
#include "object/MachOWriter.h"

#include <cstdint>
#include <limits>

namespace {

constexpr uint32_t MH_MAGIC_64 = 0xFEEDFACF, MH_OBJECT = 1, MH_SUBSECTIONS_VIA_SYMBOLS = 0x2000;
constexpr uint32_t LC_SYMTAB = 0x2, LC_DYSYMTAB = 0xB, LC_SEGMENT_64 = 0x19, LC_BUILD_VERSION = 0x32;
constexpr uint32_t PLATFORM_MACOS = 1;
constexpr uint32_t VM_PROT_ALL = 7; // read, write, execute: what objects' segments declare
constexpr uint32_t S_REGULAR = 0;
constexpr uint8_t N_SECT = 0xE, N_EXT = 0x1;

constexpr uint64_t HeaderSize = 32, SegmentCommandSize = 72, SectionSize = 80, BuildVersionSize = 24,
                   SymtabCommandSize = 24, DysymtabCommandSize = 80, SymbolSize = 16;
constexpr uint64_t CommandsSize =
    SegmentCommandSize + SectionSize + BuildVersionSize + SymtabCommandSize + DysymtabCommandSize;
constexpr uint64_t MaxOffset = std::numeric_limits<uint32_t>::max();

uint32_t AlignmentExponent(uint32_t alignment)
{
    uint32_t exponent = 0;
    while ((uint32_t{1} << exponent) < alignment)
        ++exponent;
    return exponent;
}

} // namespace

void WriteMachOObject(const TObjectData& data, const TObjectTarget& target, TOutputSink& out)
{
    std::string strings = std::string(1, '\0') + data.Symbol + '\0';
    strings.append(AlignUp(strings.size(), 8) - strings.size(), '\0');

    const uint64_t dataAt = AlignUp(HeaderSize + CommandsSize, 8);
    const uint64_t symbolsAt = AlignUp(dataAt + data.Size, 8);
    const uint64_t stringsAt = symbolsAt + SymbolSize;
    CheckObjectSize(data, target, stringsAt + strings.size(), MaxOffset);

    TLittleEndian head;
    head.U32(MH_MAGIC_64);
    head.U32(target.Machine);
    head.U32(target.MachOSubtype);
    head.U32(MH_OBJECT);
    head.U32(4); // load commands
    head.U32(CommandsSize);
    head.U32(MH_SUBSECTIONS_VIA_SYMBOLS);
    head.U32(0); // reserved

    head.U32(LC_SEGMENT_64);
    head.U32(SegmentCommandSize + SectionSize);
    head.Field("", 16); // segname: objects have one unnamed segment
    head.U64(0);        // vmaddr
    head.U64(data.Size);
    head.U64(dataAt);
    head.U64(data.Size);
    head.U32(VM_PROT_ALL);
    head.U32(VM_PROT_ALL);
    head.U32(1); // sections
    head.U32(0); // flags

    head.Field(data.ReadOnly ? "__const" : "__data", 16);
    head.Field(data.ReadOnly ? "__TEXT" : "__DATA", 16);
    head.U64(0); // addr
    head.U64(data.Size);
    head.U32(dataAt);
    head.U32(AlignmentExponent(data.Alignment));
    head.U32(0); // reloff
    head.U32(0); // nreloc
    head.U32(S_REGULAR);
    head.U32(0); // reserved1..3
    head.U32(0);
    head.U32(0);

    head.U32(LC_BUILD_VERSION);
    head.U32(BuildVersionSize);
    head.U32(PLATFORM_MACOS);
    head.U32(target.MachOMinimumOs);
    head.U32(0); // sdk: none
    head.U32(0); // tools

    head.U32(LC_SYMTAB);
    head.U32(SymtabCommandSize);
    head.U32(symbolsAt);
    head.U32(1); // symbols
    head.U32(stringsAt);
    head.U32(strings.size());

    head.U32(LC_DYSYMTAB);
    head.U32(DysymtabCommandSize);
    head.U32(0); // ilocalsym
    head.U32(0); // nlocalsym
    head.U32(0); // iextdefsym
    head.U32(1); // nextdefsym
    head.U32(1); // iundefsym
    head.U32(0); // nundefsym
    head.Zeros(DysymtabCommandSize - 8 - 6 * 4); // no TOC, modules, indirect symbols or relocations
    head.Zeros(dataAt - head.Size());
    head.WriteTo(out);

    WriteObjectData(data, out);

    TLittleEndian tail;
    tail.Zeros(symbolsAt - (dataAt + data.Size));
    tail.U32(1); // n_strx: the name after the leading NUL
    tail.U8(N_SECT | N_EXT);
    tail.U8(1); // n_sect: sections count from 1
    tail.U16(0);
    tail.U64(0); // n_value: the section's start
    tail.Text(strings);
    tail.WriteTo(out);
}
