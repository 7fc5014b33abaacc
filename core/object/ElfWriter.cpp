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
#include "object/ElfWriter.h"

#include <algorithm>
#include <cstdint>
#include <limits>
#include <vector>

#include "object/ObjectTables.h"

namespace {

constexpr uint32_t SHT_PROGBITS = 1, SHT_SYMTAB = 2, SHT_STRTAB = 3, SHT_NOTE = 7;
constexpr uint64_t SHF_WRITE = 1, SHF_ALLOC = 2;
constexpr uint32_t STB_GLOBAL = 1, STT_OBJECT = 1;
constexpr uint32_t ET_REL = 1, EV_CURRENT = 1;
constexpr uint8_t ELFCLASS32 = 1, ELFCLASS64 = 2, ELFDATA2LSB = 1;
constexpr uint32_t EM_386 = 3, EM_X86_64 = 62, EM_AARCH64 = 183;
// The property note (the "Linux Extensions to gABI" and the x86-64 and
// AArch64 psABIs).
constexpr uint32_t NT_GNU_PROPERTY_TYPE_0 = 5;
constexpr uint32_t GNU_PROPERTY_X86_FEATURE_1_AND = 0xC0000002, GNU_PROPERTY_X86_FEATURE_1_IBT = 1,
                   GNU_PROPERTY_X86_FEATURE_1_SHSTK = 2;
constexpr uint32_t GNU_PROPERTY_AARCH64_FEATURE_1_AND = 0xC0000000, GNU_PROPERTY_AARCH64_FEATURE_1_BTI = 1,
                   GNU_PROPERTY_AARCH64_FEATURE_1_PAC = 2;

// The first sections' indexes; the note of properties, where there is one,
// comes next, then the tables.
enum : uint32_t { NullSection, DataSection, StackNote, FirstOptional };

// The sizes of the structures of each class.
struct TElfClass {
    bool Wide;
    // TableAlignment: of the symbol table and the property note, the size
    // of the class's words (8 for ELFCLASS64, 4 for ELFCLASS32).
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

void PutSectionHeader(TByteWriter& t, const TElfClass& c, const TSectionHeader& h)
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

void PutSymbol(TByteWriter& t, const TElfClass& c, uint32_t name, uint32_t info, uint32_t section,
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

// The .note.gnu.property of `target`, or nothing for a machine without
// one. One property: its type, the size of its data (4) and the data, the
// feature bits, padded to the class's word. The note and its properties
// are aligned to that word, 8 bytes for ELFCLASS64 and 4 for ELFCLASS32,
// as the gABI's extension asks: readers (ld, lld, the kernel and the
// dynamic loader) step through the properties by that alignment, so a
// 64-bit note aligned to 4 would be read wrongly, or refused.
std::string PropertyNote(const TObjectTarget& target, const TElfClass& c)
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
    TByteWriter desc;
    desc.U32(property);
    desc.U32(4); // pr_datasz
    desc.U32(features);
    desc.AlignTo(c.TableAlignment);

    TByteWriter note;
    note.U32(4); // n_namesz: "GNU" and its NUL
    note.U32(desc.Size());
    note.U32(NT_GNU_PROPERTY_TYPE_0);
    note.Text(std::string_view("GNU", 4));
    note.AlignTo(c.TableAlignment); // the descriptor starts at the note's alignment
    std::string bytes = note.Bytes();
    bytes += desc.Bytes();
    return bytes;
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
TElfLayout LayOut(const TElfClass& c, const TObjectSection& section, uint64_t noteSize, uint64_t stringsSize,
                  uint64_t sectionNamesSize, uint32_t sectionCount)
{
    TElfLayout l;
    l.DataAt = AlignUp(c.HeaderSize, std::max<uint64_t>(8, section.Alignment));
    l.NoteAt = AlignUp(l.DataAt + section.Size, c.TableAlignment);
    l.SymbolsAt = l.NoteAt + noteSize; // the note's size is a multiple of its alignment
    l.SymbolsSize = (1 + uint64_t{section.Symbols.size()}) * c.SymbolSize; // the null symbol first
    l.StringsAt = l.SymbolsAt + l.SymbolsSize;
    l.SectionNamesAt = l.StringsAt + stringsSize;
    l.HeadersAt = AlignUp(l.SectionNamesAt + sectionNamesSize, c.TableAlignment);
    l.FileSize = l.HeadersAt + uint64_t{sectionCount} * c.SectionHeaderSize;
    return l;
}

} // namespace

void WriteElfObject(const TObjectSection& section, const TObjectTarget& target, TOutputSink& out)
{
    const TElfClass& c = target.Is64Bit ? Elf64 : Elf32;
    const std::string note = PropertyNote(target, c);
    const uint32_t symbolTable = note.empty() ? FirstOptional : FirstOptional + 1;
    const uint32_t stringTable = symbolTable + 1, sectionNames = symbolTable + 2, sectionCount = symbolTable + 3;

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
    CheckObjectSize(section, target, l.FileSize, c.MaxOffset);

    TByteWriter head;
    head.Text("\x7F" "ELF");
    head.U8(c.Wide ? ELFCLASS64 : ELFCLASS32);
    head.U8(ELFDATA2LSB);
    head.U8(EV_CURRENT);
    head.U8(target.ElfOsAbi);
    head.U8(target.ElfAbiVersion);
    head.Zeros(7); // padding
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
    head.U16(sectionCount);
    head.U16(sectionNames);
    head.ZerosTo(l.DataAt);
    WriteTable(out, head);

    WriteSectionBytes(section, out);

    // The tail starts where the data ends.
    const uint64_t tailAt = l.DataAt + section.Size;
    TByteWriter tail;
    tail.ZerosTo(l.NoteAt - tailAt);
    tail.Text(note);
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
    PutSectionHeader(tail, c, {stackNoteAt, SHT_PROGBITS, 0, l.NoteAt, 0, 0, 0, 1, 0});
    if (!note.empty())
        PutSectionHeader(tail, c,
                         {propertyNoteAt, SHT_NOTE, SHF_ALLOC, l.NoteAt, note.size(), 0, 0, c.TableAlignment, 0});
    // sh_info of a symbol table: the index of its first global symbol.
    PutSectionHeader(tail, c,
                     {symtabAt, SHT_SYMTAB, 0, l.SymbolsAt, l.SymbolsSize, stringTable, 1, c.TableAlignment,
                      c.SymbolSize});
    PutSectionHeader(tail, c, {strtabAt, SHT_STRTAB, 0, l.StringsAt, strtab.Text().size(), 0, 0, 1, 0});
    PutSectionHeader(tail, c,
                     {shstrtabAt, SHT_STRTAB, 0, l.SectionNamesAt, shstrtab.Text().size(), 0, 0, 1, 0});
    WriteTable(out, tail);
}
