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

#include <array>
#include <cstdint>
#include <limits>
#include <stdexcept>
#include <string>

#include "binary/Coff.h"
#include "binary/Record.h"
#include "object/ObjectTables.h"

namespace {

constexpr uint64_t MaxOffset = std::numeric_limits<uint32_t>::max();

// Where each part of the file lies: the headers, the data right after
// them, then the symbols and names.
struct TCoffLayout {
    uint64_t DataAt = 0, SymbolsAt = 0, FileSize = 0;
};

TCoffLayout LayOut(const TObjectSection& section, uint64_t symbolsSize)
{
    TCoffLayout l;
    l.DataAt = RecordSize<TCoffFileHeader>() + RecordSize<TCoffSectionHeader>();
    l.SymbolsAt = l.DataAt + section.Size;
    l.FileSize = l.SymbolsAt + symbolsSize;
    return l;
}

// A symbol's name field: the name when it fits, else its offset in the
// string table, where it is added.
std::array<char, 8> SymbolName(const std::string& name, std::string& strings)
{
    if (name.size() <= CoffShortNameSize)
        return FixedText<8>(name);
    const auto at = static_cast<uint32_t>(4 + strings.size());
    strings += name;
    strings += '\0';
    return CoffLongName(at);
}

} // namespace

void WriteCoffObject(const TObjectSection& section, const TObjectTarget& target, TOutputSink& out)
{
    if (section.Alignment > CoffMaxAlignment)
        throw std::invalid_argument("a COFF section is aligned to 8192 bytes at most");

    // The symbols and the string table, which do not depend on the offsets.
    std::string strings;
    TByteWriter symbols;
    uint32_t symbolCount = 0;
    if (target.CoffFeatures) {
        WriteRecord(symbols,
                    TCoffSymbol{.Name = SymbolName(std::string(CoffFeaturesSymbol), strings),
                                .Value = *target.CoffFeatures,
                                .Section = IMAGE_SYM_ABSOLUTE,
                                .Type = IMAGE_SYM_TYPE_NULL,
                                .StorageClass = IMAGE_SYM_CLASS_STATIC},
                    TCoffForm::Plain);
        ++symbolCount;
    }
    for (const TObjectSymbol& symbol : section.Symbols) {
        // The value is the offset in the section, which fits 32 bits once
        // the file does.
        WriteRecord(symbols,
                    TCoffSymbol{.Name = SymbolName(SymbolSpelling(target, symbol.Name), strings),
                                .Value = static_cast<uint32_t>(symbol.Offset),
                                .Section = 1,
                                .Type = IMAGE_SYM_TYPE_NULL,
                                .StorageClass = IMAGE_SYM_CLASS_EXTERNAL},
                    TCoffForm::Plain);
        ++symbolCount;
    }
    symbols.U32(4 + strings.size());
    symbols.Text(strings);

    const TCoffLayout l = LayOut(section, symbols.Size());
    CheckObjectSize(section, target, l.FileSize, MaxOffset);

    TByteWriter head;
    // No optional header in an object, and none of the characteristics
    // applies to one.
    WriteRecord(head, TCoffFileHeader{.Machine = static_cast<uint16_t>(target.Machine),
                                      .SectionCount = 1,
                                      .SymbolsAt = static_cast<uint32_t>(l.SymbolsAt),
                                      .SymbolCount = symbolCount});
    WriteRecord(head, TCoffSectionHeader{.Name = FixedText<8>(section.ReadOnly ? ".rdata" : ".data"),
                                         .RawDataSize = static_cast<uint32_t>(section.Size),
                                         // no raw data, no pointer to it
                                         .RawDataAt = static_cast<uint32_t>(section.Size == 0 ? 0 : l.DataAt),
                                         .Characteristics = IMAGE_SCN_CNT_INITIALIZED_DATA | IMAGE_SCN_MEM_READ |
                                                            (section.ReadOnly ? 0 : IMAGE_SCN_MEM_WRITE) |
                                                            CoffAlignmentFlag(section.Alignment)});
    WriteTable(out, head);

    WriteSectionBytes(section, out);
    WriteTable(out, symbols);
}
