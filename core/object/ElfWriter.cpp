// The layout, in file order:
//
//   ELF header
//   the data, at an offset aligned as its section (8 at least)
//   .note.gnu.property, on x86 and AArch64 (below)
//   .symtab   the null symbol and the data's symbols
//   .strtab   "\0" and the symbols' names, each ended by a NUL
//   .shstrtab the section names
//   section headers: null, data, .note.GNU-stack, [.note.gnu.property,]
//                    .symtab, .strtab, .shstrtab
//
// The data section is ".rodata.NAME" (read-only, allocated) for const
// data, so that --gc-sections can drop it alone when nothing uses it, and
// ".data" (writable) otherwise; its sh_addralign is the section's
// alignment. Each symbol is global, STT_OBJECT, default visibility, its
// st_value the offset in the section and st_size its size (an array's
// padded size). The empty ".note.GNU-stack" says the object needs no
// executable stack: without it GNU ld assumes one is needed and warns.
// No section symbols: there are no relocations that would refer to them.
//
// The property note states what the object's code is safe for, and a
// linker marks a program with a feature only when every input states it:
// on x86, IBT (every indirect branch lands on an ENDBR instruction) and
// SHSTK (returns agree with the shadow stack), which -fcf-protection asks
// for; on AArch64, BTI (indirect branches land on BTI instructions) and PAC
// (return addresses are signed), which -mbranch-protection asks for. An
// object without the note would take them from the whole program. The data
// is no code and holds no address to branch to, so every claim is true of
// it; it is written as GCC writes it for code compiled for all of them.
// Other machines' compilers write no such note.
//
// Every number is written in the target's byte order, which e_ident
// states: big-endian for s390x.
#include "object/ElfWriter.h"

#include <algorithm>
#include <cstdint>
#include <limits>
#include <vector>

#include "binary/Elf.h"
#include "binary/Record.h"
#include "object/ObjectTables.h"

namespace {

// The first sections' indexes; the note of properties, where there is one,
// comes next, then the tables.
enum : uint16_t { NullSection, DataSection, StackNote, FirstOptional };

// The largest value of Elf32_Off / Elf64_Off, as a file may reach it.
constexpr uint64_t MaxOffset(TElfClass c)
{
    return IsWide(c) ? static_cast<uint64_t>(std::numeric_limits<int64_t>::max())
                     : std::numeric_limits<uint32_t>::max();
}

// The .note.gnu.property of `target`, or nothing for a machine without
// one. One property: its type, the size of its data (4) and the data, the
// feature bits, padded to the class's word. The note and its properties
// are aligned to that word, 8 bytes for ELFCLASS64 and 4 for ELFCLASS32,
// as the gABI's extension asks: readers (ld, lld, the kernel and the
// dynamic loader) step through the properties by that alignment, so a
// 64-bit note aligned to 4 would be read wrongly, or refused.
std::string PropertyNote(const TObjectTarget& target, TElfClass c)
{
    uint32_t property = 0, features = 0;
    if (target.Machine == EM_X86_64 || target.Machine == EM_386) {
        property = GNU_PROPERTY_X86_FEATURE_1_AND;
        features = GNU_PROPERTY_X86_FEATURE_1_IBT | GNU_PROPERTY_X86_FEATURE_1_SHSTK;
    } else if (target.Machine == EM_AARCH64) {
        property = GNU_PROPERTY_AARCH64_FEATURE_1_AND;
        features = GNU_PROPERTY_AARCH64_FEATURE_1_BTI | GNU_PROPERTY_AARCH64_FEATURE_1_PAC;
    } else {
        return {};
    }
    TByteWriter desc(target.Order);
    WriteRecord(desc, TElfPropertyHeader{.Type = property, .DataSize = sizeof features});
    desc.U32(features);
    desc.AlignTo(ElfWordSize(c));

    TByteWriter note(target.Order);
    WriteRecord(note, TElfNoteHeader{.NameSize = static_cast<uint32_t>(ElfNoteOwnerGnu.size()),
                                     .DescSize = static_cast<uint32_t>(desc.Size()),
                                     .Type = NT_GNU_PROPERTY_TYPE_0});
    note.Text(ElfNoteOwnerGnu);
    note.AlignTo(ElfWordSize(c)); // the descriptor starts at the note's alignment
    note.Text(desc.Bytes());
    return note.Bytes();
}

// Where each part of the file lies, in file order.
struct TElfLayout {
    uint64_t DataAt = 0;
    uint64_t NoteAt = 0;
    uint64_t SymbolsAt = 0, SymbolsSize = 0;
    uint64_t StringsAt = 0;
    uint64_t SectionNamesAt = 0;
    uint64_t HeadersAt = 0;
    uint64_t FileSize = 0;
};

// The data after the header, at an offset aligned as the section is (8 at
// least), and the tables after the data.
TElfLayout LayOut(TElfClass c, const TObjectSection& section, uint64_t noteSize, uint64_t stringsSize,
                  uint64_t sectionNamesSize, uint32_t sectionCount)
{
    TElfLayout l;
    l.DataAt = AlignUp(RecordSize<TElfHeader>(c), std::max<uint64_t>(8, section.Alignment));
    l.NoteAt = AlignUp(l.DataAt + section.Size, ElfWordSize(c));
    l.SymbolsAt = l.NoteAt + noteSize; // the note's size is a multiple of its alignment
    l.SymbolsSize = (1 + uint64_t{section.Symbols.size()}) * RecordSize<TElfSymbol>(c); // the null symbol first
    l.StringsAt = l.SymbolsAt + l.SymbolsSize;
    l.SectionNamesAt = l.StringsAt + stringsSize;
    l.HeadersAt = AlignUp(l.SectionNamesAt + sectionNamesSize, ElfWordSize(c));
    l.FileSize = l.HeadersAt + uint64_t{sectionCount} * RecordSize<TElfSectionHeader>(c);
    return l;
}

} // namespace

void WriteElfObject(const TObjectSection& section, const TObjectTarget& target, TOutputSink& out)
{
    const TElfClass c = target.Is64Bit ? TElfClass::Elf64 : TElfClass::Elf32;
    const std::string note = PropertyNote(target, c);
    const uint16_t symbolTable = note.empty() ? FirstOptional : FirstOptional + 1;
    const uint16_t stringTable = symbolTable + 1, sectionNames = symbolTable + 2, sectionCount = symbolTable + 3;

    // The names: .strtab holds the symbols', .shstrtab the sections'.
    TNameTable strtab(std::string(1, '\0'));
    std::vector<uint32_t> symbolNames;
    for (const TObjectSymbol& symbol : section.Symbols)
        symbolNames.push_back(strtab.Add(SymbolSpelling(target, symbol.Name)));
    TNameTable shstrtab(std::string(1, '\0'));
    const uint32_t dataNameAt = shstrtab.Add(section.ReadOnly ? ".rodata." + section.Name : ".data");
    const uint32_t stackNoteAt = shstrtab.Add(".note.GNU-stack");
    const uint32_t propertyNoteAt = note.empty() ? 0 : shstrtab.Add(".note.gnu.property");
    const uint32_t symtabAt = shstrtab.Add(".symtab");
    const uint32_t strtabAt = shstrtab.Add(".strtab");
    const uint32_t shstrtabAt = shstrtab.Add(".shstrtab");

    const TElfLayout l =
        LayOut(c, section, note.size(), strtab.Text().size(), shstrtab.Text().size(), sectionCount);
    CheckObjectSize(section, target, l.FileSize, MaxOffset(c));

    TByteWriter head(target.Order);
    WriteRecord(head,
                TElfHeader{.Ident = {.Class = static_cast<uint8_t>(c),
                                     .Data = ElfData(target.Order),
                                     .Version = EV_CURRENT,
                                     .OsAbi = target.ElfOsAbi,
                                     .AbiVersion = target.ElfAbiVersion},
                           .Type = ET_REL,
                           .Machine = static_cast<uint16_t>(target.Machine),
                           .Version = EV_CURRENT,
                           .SectionHeadersAt = l.HeadersAt, // no program headers in an object
                           .Flags = target.ElfFlags,
                           .HeaderSize = static_cast<uint16_t>(RecordSize<TElfHeader>(c)),
                           .SectionHeaderSize = static_cast<uint16_t>(RecordSize<TElfSectionHeader>(c)),
                           .SectionHeaderCount = sectionCount,
                           .SectionNamesIndex = sectionNames},
                c);
    head.ZerosTo(l.DataAt);
    WriteTable(out, head);

    WriteSectionBytes(section, out);

    // The tail starts where the data ends.
    const uint64_t tailAt = l.DataAt + section.Size;
    TByteWriter tail(target.Order);
    tail.ZerosTo(l.NoteAt - tailAt);
    tail.Text(note);
    WriteRecord(tail, TElfSymbol{}, c);
    for (size_t i = 0; i < section.Symbols.size(); ++i)
        WriteRecord(tail,
                    TElfSymbol{.Name = symbolNames[i],
                               .Info = ElfSymbolInfo(STB_GLOBAL, STT_OBJECT),
                               .Other = STV_DEFAULT,
                               .Section = DataSection,
                               .Value = section.Symbols[i].Offset,
                               .Size = section.Symbols[i].Size},
                    c);
    tail.Text(strtab.Text());
    tail.Text(shstrtab.Text());
    tail.ZerosTo(l.HeadersAt - tailAt);

    const uint64_t wordSize = ElfWordSize(c);
    WriteRecord(tail, TElfSectionHeader{}, c);
    WriteRecord(tail,
                TElfSectionHeader{.Name = dataNameAt,
                                  .Type = SHT_PROGBITS,
                                  .Flags = section.ReadOnly ? SHF_ALLOC : SHF_ALLOC | SHF_WRITE,
                                  .Offset = l.DataAt,
                                  .Size = section.Size,
                                  .Alignment = section.Alignment},
                c);
    WriteRecord(tail,
                TElfSectionHeader{.Name = stackNoteAt, .Type = SHT_PROGBITS, .Offset = l.NoteAt, .Alignment = 1}, c);
    if (!note.empty())
        WriteRecord(tail,
                    TElfSectionHeader{.Name = propertyNoteAt,
                                      .Type = SHT_NOTE,
                                      .Flags = SHF_ALLOC,
                                      .Offset = l.NoteAt,
                                      .Size = note.size(),
                                      .Alignment = wordSize},
                    c);
    // sh_info of a symbol table: the index of its first global symbol.
    WriteRecord(tail,
                TElfSectionHeader{.Name = symtabAt,
                                  .Type = SHT_SYMTAB,
                                  .Offset = l.SymbolsAt,
                                  .Size = l.SymbolsSize,
                                  .Link = stringTable,
                                  .Info = 1,
                                  .Alignment = wordSize,
                                  .EntrySize = RecordSize<TElfSymbol>(c)},
                c);
    WriteRecord(tail,
                TElfSectionHeader{.Name = strtabAt,
                                  .Type = SHT_STRTAB,
                                  .Offset = l.StringsAt,
                                  .Size = strtab.Text().size(),
                                  .Alignment = 1},
                c);
    WriteRecord(tail,
                TElfSectionHeader{.Name = shstrtabAt,
                                  .Type = SHT_STRTAB,
                                  .Offset = l.SectionNamesAt,
                                  .Size = shstrtab.Text().size(),
                                  .Alignment = 1},
                c);
    WriteTable(out, tail);
}
