// The layout, in file order:
//
//   mach_header_64 (MH_OBJECT; MH_SUBSECTIONS_VIA_SYMBOLS for one symbol)
//   LC_SEGMENT_64, unnamed as in every object, with one section_64:
//       __TEXT,__const for a const array, __DATA,__data otherwise
//   LC_BUILD_VERSION: the platform, its oldest version, the SDK, no tools;
//       or the older LC_VERSION_MIN_* of an object that states it so
//   LC_SYMTAB
//   LC_DYSYMTAB: no local symbols, the defined externals, no undefined
//   the data, at an offset aligned as its section (8 at least)
//   the symbol table (nlist_64, by name) at an offset aligned to 8
//   the string table: "\0_NAME\0...", filled up to a multiple of 8
//
// This is what clang writes for one initialized array, less its local
// section symbols. The section's alignment is a power of two's exponent
// (3 for 8 bytes, 0 for 1). Linkers warn about an object without a
// platform and refuse one for another platform than the program's: the
// table's targets declare macOS with no SDK, and a target read from a
// compiler's object (ObjectLike.h) what that object declares. Each symbol is N_SECT |
// N_EXT at its offset in section 1; Mach-O records no sizes of symbols.
// With MH_SUBSECTIONS_VIA_SYMBOLS, -dead_strip may drop the array when
// nothing uses it.
#include "object/MachOWriter.h"

#include <algorithm>
#include <cstdint>
#include <limits>
#include <utility>
#include <vector>

#include "object/ObjectTables.h"

namespace {

constexpr uint32_t MH_MAGIC_64 = 0xFEEDFACF, MH_OBJECT = 1, MH_SUBSECTIONS_VIA_SYMBOLS = 0x2000;
constexpr uint32_t LC_SYMTAB = 0x2, LC_DYSYMTAB = 0xB, LC_SEGMENT_64 = 0x19;
constexpr uint32_t VM_PROT_ALL = 7; // read, write, execute: what objects' segments declare
constexpr uint32_t S_REGULAR = 0;
constexpr uint8_t N_SECT = 0xE, N_EXT = 0x1;

constexpr uint64_t HeaderSize = 32, SegmentCommandSize = 72, SectionSize = 80, BuildVersionSize = 24,
                   VersionMinSize = 16, SymtabCommandSize = 24, DysymtabCommandSize = 80, SymbolSize = 16;

// The size of the command that states the system, 0 for none.
uint64_t VersionCommandSize(const TObjectTarget& target)
{
    switch (target.MachOVersionCommand) {
    case 0: return 0;
    case MachOBuildVersion: return BuildVersionSize;
    default: return VersionMinSize;
    }
}

uint64_t CommandsSize(const TObjectTarget& target)
{
    return SegmentCommandSize + SectionSize + VersionCommandSize(target) + SymtabCommandSize + DysymtabCommandSize;
}
constexpr uint64_t MaxOffset = std::numeric_limits<uint32_t>::max();

uint32_t AlignmentExponent(uint32_t alignment)
{
    uint32_t exponent = 0;
    while ((uint32_t{1} << exponent) < alignment)
        ++exponent;
    return exponent;
}

// Where each part of the file lies, after the header and load commands.
struct TMachOLayout {
    uint64_t DataAt = 0, SymbolsAt = 0, StringsAt = 0, FileSize = 0;
};

TMachOLayout LayOut(const TObjectSection& section, const TObjectTarget& target, uint64_t stringsSize)
{
    TMachOLayout l;
    l.DataAt = AlignUp(HeaderSize + CommandsSize(target), std::max<uint64_t>(8, section.Alignment));
    l.SymbolsAt = AlignUp(l.DataAt + section.Size, 8);
    l.StringsAt = l.SymbolsAt + section.Symbols.size() * SymbolSize;
    l.FileSize = l.StringsAt + stringsSize;
    return l;
}

} // namespace

void WriteMachOObject(const TObjectSection& section, const TObjectTarget& target, TOutputSink& out)
{
    // The symbols by name, as the defined external symbols of an object
    // are listed; the names after the leading NUL, filled up to 8 bytes.
    std::vector<std::pair<std::string, uint64_t>> symbols; // spelling, offset
    for (const TObjectSymbol& symbol : section.Symbols)
        symbols.emplace_back(SymbolSpelling(target, symbol.Name), symbol.Offset);
    std::sort(symbols.begin(), symbols.end());
    TNameTable names(std::string(1, '\0'));
    std::vector<uint32_t> nameAt;
    for (const auto& symbol : symbols)
        nameAt.push_back(names.Add(symbol.first));
    std::string strings = names.Text();
    strings.append(AlignUp(strings.size(), 8) - strings.size(), '\0');

    const TMachOLayout l = LayOut(section, target, strings.size());
    CheckObjectSize(section, target, l.FileSize, MaxOffset);

    TByteWriter head;
    head.U32(MH_MAGIC_64);
    head.U32(target.Machine);
    head.U32(target.MachOSubtype);
    head.U32(MH_OBJECT);
    head.U32(target.MachOVersionCommand == 0 ? 3 : 4); // load commands
    head.U32(CommandsSize(target));
    // One symbol may be dropped on its own by -dead_strip; several keep
    // the section whole, in one piece, so they keep their distances.
    head.U32(symbols.size() == 1 ? MH_SUBSECTIONS_VIA_SYMBOLS : 0);
    head.U32(0); // reserved

    head.U32(LC_SEGMENT_64);
    head.U32(SegmentCommandSize + SectionSize);
    head.Field("", 16); // segname: objects have one unnamed segment
    head.U64(0);        // vmaddr
    head.U64(section.Size);
    head.U64(l.DataAt);
    head.U64(section.Size);
    head.U32(VM_PROT_ALL);
    head.U32(VM_PROT_ALL);
    head.U32(1); // sections
    head.U32(0); // flags

    head.Field(section.ReadOnly ? "__const" : "__data", 16);
    head.Field(section.ReadOnly ? "__TEXT" : "__DATA", 16);
    head.U64(0); // addr
    head.U64(section.Size);
    head.U32(l.DataAt);
    head.U32(AlignmentExponent(section.Alignment));
    head.U32(0); // reloff
    head.U32(0); // nreloc
    head.U32(S_REGULAR);
    head.U32(0); // reserved1..3
    head.U32(0);
    head.U32(0);

    if (target.MachOVersionCommand == MachOBuildVersion) {
        head.U32(MachOBuildVersion);
        head.U32(BuildVersionSize);
        head.U32(target.MachOPlatform);
        head.U32(target.MachOMinimumOs);
        head.U32(target.MachOSdk);
        head.U32(0); // tools: none
    } else if (target.MachOVersionCommand != 0) {
        head.U32(target.MachOVersionCommand); // LC_VERSION_MIN_*: its platform by its number
        head.U32(VersionMinSize);
        head.U32(target.MachOMinimumOs);
        head.U32(target.MachOSdk);
    }

    head.U32(LC_SYMTAB);
    head.U32(SymtabCommandSize);
    head.U32(l.SymbolsAt);
    head.U32(symbols.size());
    head.U32(l.StringsAt);
    head.U32(strings.size());

    head.U32(LC_DYSYMTAB);
    head.U32(DysymtabCommandSize);
    head.U32(0);              // ilocalsym
    head.U32(0);              // nlocalsym
    head.U32(0);              // iextdefsym
    head.U32(symbols.size()); // nextdefsym
    head.U32(symbols.size()); // iundefsym
    head.U32(0);              // nundefsym
    head.Zeros(DysymtabCommandSize - 8 - 6 * 4); // no TOC, modules, indirect symbols or relocations
    head.ZerosTo(l.DataAt);
    WriteTable(out, head);

    WriteSectionBytes(section, out);

    TByteWriter tail;
    tail.ZerosTo(l.SymbolsAt - (l.DataAt + section.Size));
    for (size_t i = 0; i < symbols.size(); ++i) {
        tail.U32(nameAt[i]);
        tail.U8(N_SECT | N_EXT);
        tail.U8(1); // n_sect: sections count from 1
        tail.U16(0);
        tail.U64(symbols[i].second); // n_value: the section's address, 0, and the offset
    }
    tail.Text(strings);
    WriteTable(out, tail);
}
