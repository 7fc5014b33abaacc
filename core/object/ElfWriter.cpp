// The layout, in file order:
//
//   ELF header
//   the data, at an offset aligned as its section (8 at least)
//   .symtab   the null symbol and the data's symbols
//   .strtab   "\0" and the symbols' names, each ended by a NUL
//   .shstrtab the section names
//   section headers: null, data, .note.GNU-stack, .symtab, .strtab, .shstrtab
//
// The data section is ".rodata.NAME" (read-only, allocated) for const
// data, so that --gc-sections can drop it alone when nothing uses it, and
// ".data" (writable) otherwise; its sh_addralign is the section's
// alignment. Each symbol is global, STT_OBJECT, default visibility, its
// st_value the offset in the section and st_size its size (an array's
// padded size). The empty ".note.GNU-stack" says the object needs no
// executable stack: without it GNU ld assumes one is needed and warns.
// No section symbols: there are no relocations that would refer to them.
#include "object/ElfWriter.h"

#include <algorithm>
#include <cstdint>
#include <limits>
#include <vector>

#include "object/ObjectTables.h"

namespace {

constexpr uint32_t SHT_PROGBITS = 1, SHT_SYMTAB = 2, SHT_STRTAB = 3;
constexpr uint64_t SHF_WRITE = 1, SHF_ALLOC = 2;
constexpr uint32_t STB_GLOBAL = 1, STT_OBJECT = 1;
constexpr uint32_t ET_REL = 1, EV_CURRENT = 1;
constexpr uint8_t ELFCLASS32 = 1, ELFCLASS64 = 2, ELFDATA2LSB = 1, ELFOSABI_NONE = 0;

// Section indexes, in the order of the headers.
enum : uint32_t { NullSection, DataSection, StackNote, SymbolTable, StringTable, SectionNames, SectionCount };

// The sizes of the structures of each class.
struct TElfClass {
    bool Wide;
    uint32_t HeaderSize, SectionHeaderSize, SymbolSize, TableAlignment;
    uint64_t MaxOffset; // the largest value of Elf32_Off / Elf64_Off, as a file may reach it
};
constexpr TElfClass Elf32{false, 52, 40, 16, 4, std::numeric_limits<uint32_t>::max()};
constexpr TElfClass Elf64{true, 64, 64, 24, 8, static_cast<uint64_t>(std::numeric_limits<int64_t>::max())};

struct TSectionHeader {
    uint32_t Name = 0, Type = 0;
    uint64_t Flags = 0, Offset = 0, Size = 0;
    uint32_t Link = 0, Info = 0;
    uint64_t Alignment = 0, EntrySize = 0;
};

void PutSectionHeader(TLittleEndian& t, const TElfClass& c, const TSectionHeader& h)
{
    t.U32(h.Name);
    t.U32(h.Type);
    t.Word(h.Flags, c.Wide);
    t.Word(0, c.Wide); // sh_addr: a relocatable object is placed by the linker
    t.Word(h.Offset, c.Wide);
    t.Word(h.Size, c.Wide);
    t.U32(h.Link);
    t.U32(h.Info);
    t.Word(h.Alignment, c.Wide);
    t.Word(h.EntrySize, c.Wide);
}

void PutSymbol(TLittleEndian& t, const TElfClass& c, uint32_t name, uint32_t info, uint32_t section,
               uint64_t value, uint64_t size)
{
    t.U32(name);
    if (c.Wide) {
        t.U8(info);
        t.U8(0); // st_other: default visibility
        t.U16(section);
        t.U64(value); // the offset in its section
        t.U64(size);
    } else {
        t.U32(value);
        t.U32(size);
        t.U8(info);
        t.U8(0);
        t.U16(section);
    }
}

// Where each part of the file lies, in file order.
struct TElfLayout {
    uint64_t DataAt = 0;
    uint64_t SymbolsAt = 0, SymbolsSize = 0;
    uint64_t StringsAt = 0;
    uint64_t SectionNamesAt = 0;
    uint64_t HeadersAt = 0;
    uint64_t FileSize = 0;
};

// The data after the header, at an offset aligned as the section is (8 at
// least), and the tables after the data.
TElfLayout LayOut(const TElfClass& c, const TObjectSection& section, uint64_t stringsSize,
                  uint64_t sectionNamesSize)
{
    TElfLayout l;
    l.DataAt = AlignUp(c.HeaderSize, std::max<uint64_t>(8, section.Alignment));
    l.SymbolsAt = AlignUp(l.DataAt + section.Size, c.TableAlignment);
    l.SymbolsSize = (1 + uint64_t{section.Symbols.size()}) * c.SymbolSize; // the null symbol first
    l.StringsAt = l.SymbolsAt + l.SymbolsSize;
    l.SectionNamesAt = l.StringsAt + stringsSize;
    l.HeadersAt = AlignUp(l.SectionNamesAt + sectionNamesSize, c.TableAlignment);
    l.FileSize = l.HeadersAt + uint64_t{SectionCount} * c.SectionHeaderSize;
    return l;
}

} // namespace

void WriteElfObject(const TObjectSection& section, const TObjectTarget& target, TOutputSink& out)
{
    const TElfClass& c = target.Is64Bit ? Elf64 : Elf32;

    // The names: .strtab holds the symbols', .shstrtab the sections'.
    TNameTable strtab(std::string(1, '\0'));
    std::vector<uint32_t> symbolNames;
    for (const TObjectSymbol& symbol : section.Symbols)
        symbolNames.push_back(strtab.Add(SymbolSpelling(target, symbol.Name)));
    TNameTable shstrtab(std::string(1, '\0'));
    const uint32_t dataNameAt = shstrtab.Add(section.ReadOnly ? ".rodata." + section.Name : ".data");
    const uint32_t stackNoteAt = shstrtab.Add(".note.GNU-stack");
    const uint32_t symtabAt = shstrtab.Add(".symtab");
    const uint32_t strtabAt = shstrtab.Add(".strtab");
    const uint32_t shstrtabAt = shstrtab.Add(".shstrtab");

    const TElfLayout l = LayOut(c, section, strtab.Text().size(), shstrtab.Text().size());
    CheckObjectSize(section, target, l.FileSize, c.MaxOffset);

    TLittleEndian head;
    head.Text("\x7F" "ELF");
    head.U8(c.Wide ? ELFCLASS64 : ELFCLASS32);
    head.U8(ELFDATA2LSB);
    head.U8(EV_CURRENT);
    head.U8(ELFOSABI_NONE);
    head.Zeros(8); // EI_ABIVERSION and padding
    head.U16(ET_REL);
    head.U16(target.Machine);
    head.U32(EV_CURRENT);
    head.Word(0, c.Wide); // e_entry
    head.Word(0, c.Wide); // e_phoff: no program headers in an object
    head.Word(l.HeadersAt, c.Wide);
    head.U32(target.ElfFlags);
    head.U16(c.HeaderSize);
    head.U16(0); // e_phentsize
    head.U16(0); // e_phnum
    head.U16(c.SectionHeaderSize);
    head.U16(SectionCount);
    head.U16(SectionNames);
    head.ZerosTo(l.DataAt);
    head.WriteTo(out);

    WriteSectionBytes(section, out);

    // The tail starts where the data ends.
    const uint64_t tailAt = l.DataAt + section.Size;
    TLittleEndian tail;
    tail.ZerosTo(l.SymbolsAt - tailAt);
    PutSymbol(tail, c, 0, 0, 0, 0, 0);
    for (size_t i = 0; i < section.Symbols.size(); ++i)
        PutSymbol(tail, c, symbolNames[i], STB_GLOBAL << 4 | STT_OBJECT, DataSection, section.Symbols[i].Offset,
                  section.Symbols[i].Size);
    tail.Text(strtab.Text());
    tail.Text(shstrtab.Text());
    tail.ZerosTo(l.HeadersAt - tailAt);

    PutSectionHeader(tail, c, {});
    PutSectionHeader(tail, c,
                     {dataNameAt, SHT_PROGBITS, section.ReadOnly ? SHF_ALLOC : SHF_ALLOC | SHF_WRITE, l.DataAt,
                      section.Size, 0, 0, section.Alignment, 0});
    PutSectionHeader(tail, c, {stackNoteAt, SHT_PROGBITS, 0, l.SymbolsAt, 0, 0, 0, 1, 0});
    // sh_info of a symbol table: the index of its first global symbol.
    PutSectionHeader(tail, c,
                     {symtabAt, SHT_SYMTAB, 0, l.SymbolsAt, l.SymbolsSize, StringTable, 1, c.TableAlignment,
                      c.SymbolSize});
    PutSectionHeader(tail, c, {strtabAt, SHT_STRTAB, 0, l.StringsAt, strtab.Text().size(), 0, 0, 1, 0});
    PutSectionHeader(tail, c,
                     {shstrtabAt, SHT_STRTAB, 0, l.SectionNamesAt, shstrtab.Text().size(), 0, 0, 1, 0});
    tail.WriteTo(out);
}
