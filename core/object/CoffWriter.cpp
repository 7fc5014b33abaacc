// The layout, in file order:
//
//   file header
//   one section header: ".rdata" for a const array, else ".data"
//   the section's raw data
//   the symbol table: [@feat.00,] the data's symbols
//   the string table: its size, then the names longer than 8 bytes
//
// The section's characteristics say initialized data, readable, writable
// unless const, and its alignment: always given, because a section without
// an IMAGE_SCN_ALIGN_* flag is aligned to 16 bytes by the linkers, which
// would open a gap before the array. Each symbol is
// IMAGE_SYM_CLASS_EXTERNAL, of type 0 (not a function), at its offset in
// section 1; COFF records no sizes of symbols. 32-bit x86 objects carry
// @feat.00 with the SafeSEH bit (see the target table). The time stamp is
// 0, so the same input gives the same bytes. No section symbol: there are no relocations to use one, and
// the linkers need none.
#include "object/CoffWriter.h"

#include <cstdint>
#include <limits>
#include <stdexcept>

#include "object/ObjectTables.h"

namespace {

constexpr uint64_t FileHeaderSize = 20, SectionHeaderSize = 40;
constexpr uint32_t IMAGE_SCN_CNT_INITIALIZED_DATA = 0x00000040, IMAGE_SCN_MEM_READ = 0x40000000,
                   IMAGE_SCN_MEM_WRITE = 0x80000000;
constexpr int IMAGE_SCN_ALIGN_SHIFT = 20; // IMAGE_SCN_ALIGN_1BYTES is 1 << 20, 2 bytes 2 << 20, ...
constexpr uint16_t IMAGE_SYM_ABSOLUTE = 0xFFFF; // section number -1
constexpr uint8_t IMAGE_SYM_CLASS_EXTERNAL = 2, IMAGE_SYM_CLASS_STATIC = 3;
constexpr uint64_t MaxOffset = std::numeric_limits<uint32_t>::max();
constexpr uint32_t MaxAlignment = 8192; // IMAGE_SCN_ALIGN_8192BYTES, the largest flag

// Where each part of the file lies: the headers, the data right after
// them, then the symbols and names.
struct TCoffLayout {
    uint64_t DataAt = 0, SymbolsAt = 0, FileSize = 0;
};

TCoffLayout LayOut(const TObjectSection& section, uint64_t symbolsSize)
{
    TCoffLayout l;
    l.DataAt = FileHeaderSize + SectionHeaderSize;
    l.SymbolsAt = l.DataAt + section.Size;
    l.FileSize = l.SymbolsAt + symbolsSize;
    return l;
}

uint32_t AlignmentFlag(uint32_t alignment)
{
    uint32_t code = 1;
    while ((uint32_t{1} << (code - 1)) < alignment)
        ++code;
    return code << IMAGE_SCN_ALIGN_SHIFT;
}

// A symbol's name: inline when it fits the 8 bytes, else its offset in
// the string table (which counts its own 4-byte size first).
void PutSymbolName(TByteWriter& t, const std::string& name, std::string& strings)
{
    if (name.size() <= 8) {
        t.Field(name, 8);
        return;
    }
    t.U32(0);
    t.U32(4 + strings.size());
    strings += name;
    strings += '\0';
}

void PutSymbol(TByteWriter& t, const std::string& name, std::string& strings, uint32_t value,
               uint16_t section, uint8_t storageClass)
{
    PutSymbolName(t, name, strings);
    t.U32(value);
    t.U16(section);
    t.U16(0); // type: not a function
    t.U8(storageClass);
    t.U8(0); // no auxiliary records
}

} // namespace

void WriteCoffObject(const TObjectSection& section, const TObjectTarget& target, TOutputSink& out)
{
    if (section.Alignment > MaxAlignment)
        throw std::invalid_argument("a COFF section is aligned to 8192 bytes at most");

    // The symbols and the string table, which do not depend on the offsets.
    std::string strings;
    TByteWriter symbols;
    uint32_t symbolCount = 0;
    if (target.CoffFeatures) {
        PutSymbol(symbols, "@feat.00", strings, *target.CoffFeatures, IMAGE_SYM_ABSOLUTE, IMAGE_SYM_CLASS_STATIC);
        ++symbolCount;
    }
    for (const TObjectSymbol& symbol : section.Symbols) {
        // The value is the offset in the section, which fits 32 bits once
        // the file does.
        PutSymbol(symbols, SymbolSpelling(target, symbol.Name), strings, static_cast<uint32_t>(symbol.Offset), 1,
                  IMAGE_SYM_CLASS_EXTERNAL);
        ++symbolCount;
    }
    symbols.U32(4 + strings.size());
    symbols.Text(strings);

    const TCoffLayout l = LayOut(section, symbols.Size());
    CheckObjectSize(section, target, l.FileSize, MaxOffset);

    TByteWriter head;
    head.U16(target.Machine);
    head.U16(1); // sections
    head.U32(0); // time stamp
    head.U32(l.SymbolsAt);
    head.U32(symbolCount);
    head.U16(0); // no optional header in an object
    head.U16(0); // characteristics: none apply to an object

    head.Field(section.ReadOnly ? ".rdata" : ".data", 8);
    head.U32(0); // VirtualSize: 0 in objects
    head.U32(0); // VirtualAddress
    head.U32(section.Size);
    head.U32(section.Size == 0 ? 0 : l.DataAt); // no raw data, no pointer to it
    head.U32(0); // relocations
    head.U32(0); // line numbers
    head.U16(0);
    head.U16(0);
    head.U32(IMAGE_SCN_CNT_INITIALIZED_DATA | IMAGE_SCN_MEM_READ |
             (section.ReadOnly ? 0 : IMAGE_SCN_MEM_WRITE) | AlignmentFlag(section.Alignment));
    WriteTable(out, head);

    WriteSectionBytes(section, out);
    WriteTable(out, symbols);
}
