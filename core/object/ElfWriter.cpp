// The layout, in file order:
//
//   ELF header
//   the data, at an offset aligned to 8, and its padding zeros
//   .symtab   the null symbol and the array's symbol
//   .strtab   "\0NAME\0"
//   .shstrtab the section names
//   section headers: null, data, .note.GNU-stack, .symtab, .strtab, .shstrtab
//
// The data section is ".rodata.NAME" (read-only, allocated) for a const
// array, so that --gc-sections can drop it alone when nothing uses it, and
// ".data" (writable) otherwise; its sh_addralign is the array's alignment.
// The symbol is global, STT_OBJECT, default visibility, its st_size the
// padded size. The empty ".note.GNU-stack" says the object needs no
// executable stack: without it GNU ld assumes one is needed and warns.
// No section symbols: there are no relocations that would refer to them.
#include "object/ElfWriter.h"

#include <cstdint>
#include <limits>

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
               uint64_t size)
{
    t.U32(name);
    if (c.Wide) {
        t.U8(info);
        t.U8(0); // st_other: default visibility
        t.U16(section);
        t.U64(0); // st_value: the data starts its section
        t.U64(size);
    } else {
        t.U32(0);
        t.U32(size);
        t.U8(info);
        t.U8(0);
        t.U16(section);
    }
}

} // namespace

void WriteElfObject(const TObjectData& data, const TObjectTarget& target, TOutputSink& out)
{
    const TElfClass& c = target.Is64Bit ? Elf64 : Elf32;

    // The names: .strtab holds the symbol's, .shstrtab the sections'.
    const std::string strtab = std::string(1, '\0') + data.Symbol + '\0';
    const std::string dataName = data.ReadOnly ? ".rodata." + data.Name : ".data";
    std::string shstrtab(1, '\0');
    const auto addName = [&](const std::string& name) {
        const auto at = static_cast<uint32_t>(shstrtab.size());
        shstrtab += name;
        shstrtab += '\0';
        return at;
    };
    const uint32_t dataNameAt = addName(dataName);
    const uint32_t stackNoteAt = addName(".note.GNU-stack");
    const uint32_t symtabAt = addName(".symtab");
    const uint32_t strtabAt = addName(".strtab");
    const uint32_t shstrtabAt = addName(".shstrtab");

    // Offsets: the data after the header, the tables after the data.
    const uint64_t dataAt = AlignUp(c.HeaderSize, 8);
    const uint64_t symbolsAt = AlignUp(dataAt + data.Size, c.TableAlignment);
    const uint64_t symbolsSize = 2 * uint64_t{c.SymbolSize};
    const uint64_t strtabOffset = symbolsAt + symbolsSize;
    const uint64_t shstrtabOffset = strtabOffset + strtab.size();
    const uint64_t headersAt = AlignUp(shstrtabOffset + shstrtab.size(), c.TableAlignment);
    const uint64_t fileSize = headersAt + uint64_t{SectionCount} * c.SectionHeaderSize;
    CheckObjectSize(data, target, fileSize, c.MaxOffset);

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
    head.Word(headersAt, c.Wide);
    head.U32(target.ElfFlags);
    head.U16(c.HeaderSize);
    head.U16(0); // e_phentsize
    head.U16(0); // e_phnum
    head.U16(c.SectionHeaderSize);
    head.U16(SectionCount);
    head.U16(SectionNames);
    head.AlignTo(8);
    head.WriteTo(out);

    WriteObjectData(data, out);

    // The tail starts where the data ends; the padding to each aligned
    // table is counted in file offsets.
    TLittleEndian tail;
    tail.Zeros(symbolsAt - (dataAt + data.Size));
    PutSymbol(tail, c, 0, 0, 0, 0);
    PutSymbol(tail, c, 1, STB_GLOBAL << 4 | STT_OBJECT, DataSection, data.Size);
    tail.Text(strtab);
    tail.Text(shstrtab);
    tail.Zeros(headersAt - (shstrtabOffset + shstrtab.size()));

    PutSectionHeader(tail, c, {});
    PutSectionHeader(tail, c,
                     {dataNameAt, SHT_PROGBITS, data.ReadOnly ? SHF_ALLOC : SHF_ALLOC | SHF_WRITE, dataAt,
                      data.Size, 0, 0, data.Alignment, 0});
    PutSectionHeader(tail, c, {stackNoteAt, SHT_PROGBITS, 0, symbolsAt, 0, 0, 0, 1, 0});
    // sh_info of a symbol table: the index of its first global symbol.
    PutSectionHeader(tail, c,
                     {symtabAt, SHT_SYMTAB, 0, symbolsAt, symbolsSize, StringTable, 1, c.TableAlignment,
                      c.SymbolSize});
    PutSectionHeader(tail, c, {strtabAt, SHT_STRTAB, 0, strtabOffset, strtab.size(), 0, 0, 1, 0});
    PutSectionHeader(tail, c, {shstrtabAt, SHT_STRTAB, 0, shstrtabOffset, shstrtab.size(), 0, 0, 1, 0});
    tail.WriteTo(out);
}
