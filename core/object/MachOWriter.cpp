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

#include "binary/MachO.h"
#include "binary/Record.h"
#include "object/ObjectTables.h"

namespace {

// Both Mach-O targets of the table are little-endian (object/ObjectTarget.h).
constexpr TByteOrder Order = TByteOrder::Little;

constexpr uint64_t MaxOffset = std::numeric_limits<uint32_t>::max();

// The size of the command that states the system, 0 for none.
uint64_t VersionCommandSize(const TObjectTarget& target)
{
    switch (target.MachOVersionCommand) {
    case 0: return 0;
    case LC_BUILD_VERSION: return RecordSize<TBuildVersionCommand>();
    default: return RecordSize<TVersionMinCommand>();
    }
}

uint64_t CommandsSize(const TObjectTarget& target)
{
    return RecordSize<TSegmentCommand64>() + RecordSize<TSection64>() + VersionCommandSize(target) +
           RecordSize<TSymtabCommand>() + RecordSize<TDysymtabCommand>();
}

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
    l.DataAt = AlignUp(RecordSize<TMachHeader64>() + CommandsSize(target), std::max<uint64_t>(8, section.Alignment));
    l.SymbolsAt = AlignUp(l.DataAt + section.Size, 8);
    l.StringsAt = l.SymbolsAt + section.Symbols.size() * RecordSize<TNlist64>();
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
    const auto symbolCount = static_cast<uint32_t>(symbols.size());

    TByteWriter head(Order);
    WriteRecord(head, TMachHeader64{.CpuType = target.Machine,
                                    .CpuSubtype = target.MachOSubtype,
                                    .FileType = MH_OBJECT,
                                    .CommandCount = target.MachOVersionCommand == 0 ? 3u : 4u,
                                    .CommandsSize = static_cast<uint32_t>(CommandsSize(target)),
                                    // One symbol may be dropped on its own by -dead_strip;
                                    // several keep the section whole, in one piece, so they
                                    // keep their distances.
                                    .Flags = symbolCount == 1 ? MH_SUBSECTIONS_VIA_SYMBOLS : 0});

    // Objects have one unnamed segment, at address 0, with its one section.
    const uint64_t segmentSize = RecordSize<TSegmentCommand64>() + RecordSize<TSection64>();
    WriteRecord(head,
                TSegmentCommand64{.Size = static_cast<uint32_t>(segmentSize),
                                  .VmSize = section.Size,
                                  .FileOffset = l.DataAt,
                                  .FileSize = section.Size,
                                  .MaxProtection = VM_PROT_ALL, // what objects' segments declare
                                  .InitialProtection = VM_PROT_ALL,
                                  .SectionCount = 1});
    WriteRecord(head, TSection64{.SectionName = FixedText<16>(section.ReadOnly ? "__const" : "__data"),
                                 .SegmentName = FixedText<16>(section.ReadOnly ? "__TEXT" : "__DATA"),
                                 .Size = section.Size,
                                 .Offset = static_cast<uint32_t>(l.DataAt),
                                 .Alignment = AlignmentExponent(section.Alignment),
                                 .Flags = S_REGULAR});

    if (target.MachOVersionCommand == LC_BUILD_VERSION) {
        WriteRecord(head, TBuildVersionCommand{.Size = static_cast<uint32_t>(RecordSize<TBuildVersionCommand>()),
                                               .Platform = target.MachOPlatform,
                                               .MinimumOs = target.MachOMinimumOs,
                                               .Sdk = target.MachOSdk}); // no tools
    } else if (target.MachOVersionCommand != 0) {
        // LC_VERSION_MIN_*: its platform by its number.
        WriteRecord(head, TVersionMinCommand{.Command = target.MachOVersionCommand,
                                             .Size = static_cast<uint32_t>(RecordSize<TVersionMinCommand>()),
                                             .Version = target.MachOMinimumOs,
                                             .Sdk = target.MachOSdk});
    }

    WriteRecord(head, TSymtabCommand{.Size = static_cast<uint32_t>(RecordSize<TSymtabCommand>()),
                                     .SymbolsAt = static_cast<uint32_t>(l.SymbolsAt),
                                     .SymbolCount = symbolCount,
                                     .StringsAt = static_cast<uint32_t>(l.StringsAt),
                                     .StringsSize = static_cast<uint32_t>(strings.size())});
    // No local or undefined symbols; no table of contents, modules,
    // indirect symbols or relocations.
    WriteRecord(head, TDysymtabCommand{.Size = static_cast<uint32_t>(RecordSize<TDysymtabCommand>()),
                                       .DefinedCount = symbolCount,
                                       .FirstUndefined = symbolCount});
    head.ZerosTo(l.DataAt);
    WriteTable(out, head);

    WriteSectionBytes(section, out);

    TByteWriter tail(Order);
    tail.ZerosTo(l.SymbolsAt - (l.DataAt + section.Size));
    for (size_t i = 0; i < symbols.size(); ++i)
        WriteRecord(tail, TNlist64{.Name = nameAt[i],
                                   .Type = N_SECT | N_EXT,
                                   .Section = 1, // sections count from 1
                                   .Value = symbols[i].second}); // the section's address, 0, and the offset
    tail.Text(strings);
    WriteTable(out, tail);
}
