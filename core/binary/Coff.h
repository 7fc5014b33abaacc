// COFF, as Microsoft's PE format document states it for objects, with the
// anonymous header that /bigobj's objects start with: the numbers the core
// writes and reads, named as Windows' own headers name them, and the
// records (binary/Record.h). COFF is little-endian on every machine.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

#include "binary/Record.h"

// The file header's Machine. An anonymous header has IMAGE_FILE_MACHINE_UNKNOWN
// there (its Sig1) and 0xFFFF next (Sig2).
inline constexpr uint16_t IMAGE_FILE_MACHINE_UNKNOWN = 0, IMAGE_FILE_MACHINE_I386 = 0x014C,
                          IMAGE_FILE_MACHINE_ARMNT = 0x01C4, IMAGE_FILE_MACHINE_AMD64 = 0x8664,
                          IMAGE_FILE_MACHINE_ARM64 = 0xAA64, IMAGE_FILE_MACHINE_ARM64EC = 0xA641;
inline constexpr uint16_t CoffAnonymousSig2 = 0xFFFF;

// ANON_OBJECT_HEADER_BIGOBJ: its ClassID, {D1BAA1C7-BAEE-4BA9-AF20-FAF66AA4DCB8}
// as a GUID is stored, and the first version that has it.
inline constexpr std::array<uint8_t, 16> BigObjClassId{0xC7, 0xA1, 0xBA, 0xD1, 0xEE, 0xBA, 0xA9, 0x4B,
                                                       0xAF, 0x20, 0xFA, 0xF6, 0x6A, 0xA4, 0xDC, 0xB8};
inline constexpr uint16_t BigObjMinimumVersion = 2;

// Section characteristics. The alignment is a 4-bit code in bits 20-23:
// IMAGE_SCN_ALIGN_1BYTES (1) up to IMAGE_SCN_ALIGN_8192BYTES (14), each
// code a power of two one step up.
inline constexpr uint32_t IMAGE_SCN_CNT_INITIALIZED_DATA = 0x00000040, IMAGE_SCN_MEM_READ = 0x40000000,
                          IMAGE_SCN_MEM_WRITE = 0x80000000;
inline constexpr uint32_t IMAGE_SCN_ALIGN_1BYTES = 0x00100000, IMAGE_SCN_ALIGN_8192BYTES = 0x00E00000;
inline constexpr uint32_t CoffMaxAlignment = 8192;
// The IMAGE_SCN_ALIGN_* flag of a power-of-two alignment of at most
// CoffMaxAlignment.
constexpr uint32_t CoffAlignmentFlag(uint32_t alignment) noexcept
{
    uint32_t code = 0;
    while ((uint32_t{1} << code) < alignment)
        ++code;
    return IMAGE_SCN_ALIGN_1BYTES * (code + 1);
}

// Symbols: the section number of an absolute value, the type of data (not
// a function), the storage classes.
inline constexpr int32_t IMAGE_SYM_ABSOLUTE = -1;
inline constexpr uint16_t IMAGE_SYM_TYPE_NULL = 0;
inline constexpr uint8_t IMAGE_SYM_CLASS_EXTERNAL = 2, IMAGE_SYM_CLASS_STATIC = 3;

// @feat.00, the absolute symbol whose value states what the object's code
// is safe for; bit 0: it registers no exception handler (/SAFESEH).
inline constexpr std::string_view CoffFeaturesSymbol = "@feat.00";
inline constexpr uint32_t Feat00SafeSeh = 0x1;

// A symbol's name field: the name itself when it fits the 8 bytes, else 4
// zero bytes and the name's offset in the string table (which counts its
// own 4-byte size first).
inline constexpr size_t CoffShortNameSize = 8; // IMAGE_SIZEOF_SHORT_NAME
constexpr std::array<char, 8> CoffLongName(uint32_t offset) noexcept
{
    std::array<char, 8> field{};
    for (int i = 0; i < 4; ++i)
        field[static_cast<size_t>(4 + i)] = static_cast<char>(offset >> (8 * i) & 0xFF);
    return field;
}

// The two kinds of object: the classic one, and /bigobj's, whose counts of
// sections and symbols' section numbers are 32 bits wide.
enum class TCoffForm { Plain, BigObj };

// IMAGE_FILE_HEADER.
struct TCoffFileHeader {
    uint16_t Machine = 0;
    uint16_t SectionCount = 0;       // NumberOfSections
    uint32_t TimeDateStamp = 0;
    uint32_t SymbolsAt = 0;          // PointerToSymbolTable
    uint32_t SymbolCount = 0;        // NumberOfSymbols
    uint16_t OptionalHeaderSize = 0; // SizeOfOptionalHeader, 0 in an object
    uint16_t Characteristics = 0;
    friend bool operator==(const TCoffFileHeader&, const TCoffFileHeader&) = default;
};
template <class Io>
constexpr void Fields(Io& io, RecordOf<TCoffFileHeader> auto& r)
{
    io.U16(r.Machine);
    io.U16(r.SectionCount);
    io.U32(r.TimeDateStamp);
    io.U32(r.SymbolsAt);
    io.U32(r.SymbolCount);
    io.U16(r.OptionalHeaderSize);
    io.U16(r.Characteristics);
}

// ANON_OBJECT_HEADER_BIGOBJ. Every anonymous header (an import library's
// member, MSVC's /GL objects) starts with its fields up to ClassID.
struct TCoffBigObjHeader {
    uint16_t Sig1 = IMAGE_FILE_MACHINE_UNKNOWN;
    uint16_t Sig2 = CoffAnonymousSig2;
    uint16_t Version = 0;
    uint16_t Machine = 0;
    uint32_t TimeDateStamp = 0;
    std::array<uint8_t, 16> ClassId{};
    uint32_t SizeOfData = 0;
    uint32_t Flags = 0;
    uint32_t MetaDataSize = 0;
    uint32_t MetaDataOffset = 0;
    uint32_t SectionCount = 0; // NumberOfSections
    uint32_t SymbolsAt = 0;    // PointerToSymbolTable
    uint32_t SymbolCount = 0;  // NumberOfSymbols
    friend bool operator==(const TCoffBigObjHeader&, const TCoffBigObjHeader&) = default;
};
template <class Io>
constexpr void Fields(Io& io, RecordOf<TCoffBigObjHeader> auto& r)
{
    io.U16(r.Sig1);
    io.U16(r.Sig2);
    io.U16(r.Version);
    io.U16(r.Machine);
    io.U32(r.TimeDateStamp);
    io.Bytes(r.ClassId);
    io.U32(r.SizeOfData);
    io.U32(r.Flags);
    io.U32(r.MetaDataSize);
    io.U32(r.MetaDataOffset);
    io.U32(r.SectionCount);
    io.U32(r.SymbolsAt);
    io.U32(r.SymbolCount);
}

// IMAGE_SECTION_HEADER, the same in both forms.
struct TCoffSectionHeader {
    std::array<char, 8> Name{};
    uint32_t VirtualSize = 0;     // 0 in objects
    uint32_t VirtualAddress = 0;  // 0 in objects
    uint32_t RawDataSize = 0;     // SizeOfRawData
    uint32_t RawDataAt = 0;       // PointerToRawData
    uint32_t RelocationsAt = 0;   // PointerToRelocations
    uint32_t LineNumbersAt = 0;   // PointerToLinenumbers
    uint16_t RelocationCount = 0; // NumberOfRelocations
    uint16_t LineNumberCount = 0; // NumberOfLinenumbers
    uint32_t Characteristics = 0;
    friend bool operator==(const TCoffSectionHeader&, const TCoffSectionHeader&) = default;
};
template <class Io>
constexpr void Fields(Io& io, RecordOf<TCoffSectionHeader> auto& r)
{
    io.Bytes(r.Name);
    io.U32(r.VirtualSize);
    io.U32(r.VirtualAddress);
    io.U32(r.RawDataSize);
    io.U32(r.RawDataAt);
    io.U32(r.RelocationsAt);
    io.U32(r.LineNumbersAt);
    io.U16(r.RelocationCount);
    io.U16(r.LineNumberCount);
    io.U32(r.Characteristics);
}

// IMAGE_SYMBOL, and /bigobj's IMAGE_SYMBOL_EX, whose section number is 32
// bits wide. Auxiliary records, as many as AuxCount, follow it in the
// table, each the size of a symbol.
struct TCoffSymbol {
    std::array<char, 8> Name{}; // see CoffLongName
    uint32_t Value = 0;
    int32_t Section = 0;        // SectionNumber: from 1, or IMAGE_SYM_ABSOLUTE
    uint16_t Type = 0;
    uint8_t StorageClass = 0;
    uint8_t AuxCount = 0;       // NumberOfAuxSymbols
    friend bool operator==(const TCoffSymbol&, const TCoffSymbol&) = default;
};
template <class Io>
constexpr void Fields(Io& io, RecordOf<TCoffSymbol> auto& r, TCoffForm form)
{
    io.Bytes(r.Name);
    io.U32(r.Value);
    if (form == TCoffForm::BigObj)
        io.U32(r.Section);
    else
        io.U16(r.Section);
    io.U16(r.Type);
    io.U8(r.StorageClass);
    io.U8(r.AuxCount);
}
