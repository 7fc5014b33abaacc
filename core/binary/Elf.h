// ELF, as the System V gABI states it, with what its extensions add (the
// property note of the "Linux Extensions to gABI", the e_flags of the
// machines' psABIs): the numbers the core writes and reads, named as the
// documents name them, and the records, for both classes and either byte
// order (binary/Record.h).
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

#include "binary/ByteWriter.h"
#include "binary/Record.h"

// e_ident
inline constexpr std::string_view ElfMagic{"\x7F" "ELF", 4};
inline constexpr uint8_t ELFCLASS32 = 1, ELFCLASS64 = 2;
inline constexpr uint8_t ELFDATA2LSB = 1, ELFDATA2MSB = 2;
inline constexpr uint8_t EV_CURRENT = 1; // also e_version's value
inline constexpr uint8_t ELFOSABI_NONE = 0;

// e_type
inline constexpr uint16_t ET_NONE = 0, ET_REL = 1, ET_EXEC = 2, ET_DYN = 3, ET_CORE = 4;

// e_machine (EM_MIPS for every MIPS ABI, EM_S390 for 31 and 64-bit s390)
inline constexpr uint16_t EM_386 = 3, EM_MIPS = 8, EM_PPC64 = 21, EM_S390 = 22, EM_ARM = 40, EM_X86_64 = 62,
                          EM_AARCH64 = 183, EM_RISCV = 243;

// e_flags, by machine.
// - ARM (the ARM ELF ABI): the EABI version, and the hard-float ABI
//   (floating-point arguments in VFP registers).
inline constexpr uint32_t EF_ARM_EABI_VER5 = 0x05000000, EF_ARM_ABI_FLOAT_HARD = 0x00000400;
// - RISC-V (the psABI): doubles in floating-point registers (lp64d, ilp32d).
inline constexpr uint32_t EF_RISCV_FLOAT_ABI_DOUBLE = 0x0004;
// - PowerPC64 (the 64-bit ELF V2 ABI): the ABI's version in the two low bits
//   (EF_PPC64_ABI), 2 for ELFv2; 1 is the older ABI of function descriptors,
//   0 states none.
inline constexpr uint32_t EF_PPC64_ABI_V2 = 2;
// - MIPS (the System V MIPS psABI, and the MIPS64 ELF supplement):
//   position-independent code, calls through the GOT as the SVR4 ABI makes
//   them (abicalls), the N32 ABI and the O32 ABI (the two of ELF32
//   objects), and the ISA, release 2 of MIPS32 or MIPS64, in the four high
//   bits (EF_MIPS_ARCH).
inline constexpr uint32_t EF_MIPS_PIC = 0x00000002, EF_MIPS_CPIC = 0x00000004, EF_MIPS_ABI2 = 0x00000020,
                          EF_MIPS_ABI_O32 = 0x00001000, EF_MIPS_ARCH_32R2 = 0x70000000,
                          EF_MIPS_ARCH_64R2 = 0x80000000;

// Section indexes, types and flags.
inline constexpr uint16_t SHN_UNDEF = 0;
inline constexpr uint32_t SHT_NULL = 0, SHT_PROGBITS = 1, SHT_SYMTAB = 2, SHT_STRTAB = 3, SHT_NOTE = 7;
inline constexpr uint64_t SHF_WRITE = 0x1, SHF_ALLOC = 0x2;

// Symbol bindings, types and visibility; st_info holds the binding in its
// high four bits and the type in the low four.
inline constexpr uint8_t STB_LOCAL = 0, STB_GLOBAL = 1;
inline constexpr uint8_t STT_NOTYPE = 0, STT_OBJECT = 1;
inline constexpr uint8_t STV_DEFAULT = 0;
constexpr uint8_t ElfSymbolInfo(uint8_t binding, uint8_t type) noexcept
{
    return static_cast<uint8_t>(binding << 4 | (type & 0xF));
}

// The property note: its owner's name (with its NUL), its type, and the
// x86 and AArch64 properties of what the code is safe for, each a word of
// feature bits combined with AND by the linkers.
inline constexpr std::string_view ElfNoteOwnerGnu{"GNU", 4};
inline constexpr uint32_t NT_GNU_PROPERTY_TYPE_0 = 5;
inline constexpr uint32_t GNU_PROPERTY_X86_FEATURE_1_AND = 0xC0000002, GNU_PROPERTY_X86_FEATURE_1_IBT = 0x1,
                          GNU_PROPERTY_X86_FEATURE_1_SHSTK = 0x2;
inline constexpr uint32_t GNU_PROPERTY_AARCH64_FEATURE_1_AND = 0xC0000000, GNU_PROPERTY_AARCH64_FEATURE_1_BTI = 0x1,
                          GNU_PROPERTY_AARCH64_FEATURE_1_PAC = 0x2;

// The class: the width of addresses, offsets and sizes, and so the layout
// of the records below.
enum class TElfClass : uint8_t { Elf32 = ELFCLASS32, Elf64 = ELFCLASS64 };
constexpr bool IsWide(TElfClass c) noexcept
{
    return c == TElfClass::Elf64;
}
// The size of the class's words, which the symbol table and the notes are
// aligned to.
constexpr uint32_t ElfWordSize(TElfClass c) noexcept
{
    return IsWide(c) ? 8 : 4;
}

// e_ident's data encoding of a byte order, and the order of an encoding
// (ELFDATA2MSB big, anything else little).
constexpr uint8_t ElfData(TByteOrder order) noexcept
{
    return order == TByteOrder::Big ? ELFDATA2MSB : ELFDATA2LSB;
}
constexpr TByteOrder ElfByteOrder(uint8_t data) noexcept
{
    return data == ELFDATA2MSB ? TByteOrder::Big : TByteOrder::Little;
}

// e_ident: the same 16 bytes in every class and order.
struct TElfIdent {
    std::array<char, 4> Magic = FixedText<4>(ElfMagic);
    uint8_t Class = 0;      // EI_CLASS
    uint8_t Data = 0;       // EI_DATA, the byte order of all that follows
    uint8_t Version = 0;    // EI_VERSION
    uint8_t OsAbi = 0;      // EI_OSABI
    uint8_t AbiVersion = 0; // EI_ABIVERSION
    friend bool operator==(const TElfIdent&, const TElfIdent&) = default;
};
template <class Io>
constexpr void Fields(Io& io, RecordOf<TElfIdent> auto& r)
{
    io.Bytes(r.Magic);
    io.U8(r.Class);
    io.U8(r.Data);
    io.U8(r.Version);
    io.U8(r.OsAbi);
    io.U8(r.AbiVersion);
    io.Pad(7); // EI_PAD
}

// Elf32_Ehdr, Elf64_Ehdr.
struct TElfHeader {
    TElfIdent Ident;
    uint16_t Type = 0;             // e_type
    uint16_t Machine = 0;          // e_machine
    uint32_t Version = 0;          // e_version
    uint64_t Entry = 0;            // e_entry
    uint64_t ProgramHeadersAt = 0; // e_phoff
    uint64_t SectionHeadersAt = 0; // e_shoff
    uint32_t Flags = 0;            // e_flags
    uint16_t HeaderSize = 0;       // e_ehsize
    uint16_t ProgramHeaderSize = 0, ProgramHeaderCount = 0; // e_phentsize, e_phnum
    uint16_t SectionHeaderSize = 0, SectionHeaderCount = 0; // e_shentsize, e_shnum
    uint16_t SectionNamesIndex = 0; // e_shstrndx
    friend bool operator==(const TElfHeader&, const TElfHeader&) = default;
};
template <class Io>
constexpr void Fields(Io& io, RecordOf<TElfHeader> auto& r, TElfClass c)
{
    Fields(io, r.Ident);
    io.U16(r.Type);
    io.U16(r.Machine);
    io.U32(r.Version);
    io.Word(r.Entry, IsWide(c));
    io.Word(r.ProgramHeadersAt, IsWide(c));
    io.Word(r.SectionHeadersAt, IsWide(c));
    io.U32(r.Flags);
    io.U16(r.HeaderSize);
    io.U16(r.ProgramHeaderSize);
    io.U16(r.ProgramHeaderCount);
    io.U16(r.SectionHeaderSize);
    io.U16(r.SectionHeaderCount);
    io.U16(r.SectionNamesIndex);
}

// Elf32_Shdr, Elf64_Shdr.
struct TElfSectionHeader {
    uint32_t Name = 0;      // sh_name, an offset in the section names
    uint32_t Type = 0;      // sh_type
    uint64_t Flags = 0;     // sh_flags
    uint64_t Address = 0;   // sh_addr, 0 in a relocatable object
    uint64_t Offset = 0;    // sh_offset
    uint64_t Size = 0;      // sh_size
    uint32_t Link = 0;      // sh_link
    uint32_t Info = 0;      // sh_info
    uint64_t Alignment = 0; // sh_addralign
    uint64_t EntrySize = 0; // sh_entsize
    friend bool operator==(const TElfSectionHeader&, const TElfSectionHeader&) = default;
};
template <class Io>
constexpr void Fields(Io& io, RecordOf<TElfSectionHeader> auto& r, TElfClass c)
{
    io.U32(r.Name);
    io.U32(r.Type);
    io.Word(r.Flags, IsWide(c));
    io.Word(r.Address, IsWide(c));
    io.Word(r.Offset, IsWide(c));
    io.Word(r.Size, IsWide(c));
    io.U32(r.Link);
    io.U32(r.Info);
    io.Word(r.Alignment, IsWide(c));
    io.Word(r.EntrySize, IsWide(c));
}

// Elf32_Sym, Elf64_Sym: the classes order the fields differently.
struct TElfSymbol {
    uint32_t Name = 0;    // st_name, an offset in the string table
    uint8_t Info = 0;     // st_info: ElfSymbolInfo(binding, type)
    uint8_t Other = 0;    // st_other: the visibility
    uint16_t Section = 0; // st_shndx
    uint64_t Value = 0;   // st_value, in an object the offset in its section
    uint64_t Size = 0;    // st_size
    friend bool operator==(const TElfSymbol&, const TElfSymbol&) = default;
};
template <class Io>
constexpr void Fields(Io& io, RecordOf<TElfSymbol> auto& r, TElfClass c)
{
    io.U32(r.Name);
    if (IsWide(c)) {
        io.U8(r.Info);
        io.U8(r.Other);
        io.U16(r.Section);
        io.U64(r.Value);
        io.U64(r.Size);
    } else {
        io.U32(r.Value);
        io.U32(r.Size);
        io.U8(r.Info);
        io.U8(r.Other);
        io.U16(r.Section);
    }
}

// Elf32_Nhdr, Elf64_Nhdr (the same in both classes): followed by the
// owner's name and the descriptor, each padded to the note's alignment.
struct TElfNoteHeader {
    uint32_t NameSize = 0; // n_namesz, the NUL counted
    uint32_t DescSize = 0; // n_descsz
    uint32_t Type = 0;     // n_type
    friend bool operator==(const TElfNoteHeader&, const TElfNoteHeader&) = default;
};
template <class Io>
constexpr void Fields(Io& io, RecordOf<TElfNoteHeader> auto& r)
{
    io.U32(r.NameSize);
    io.U32(r.DescSize);
    io.U32(r.Type);
}

// A property's head in an NT_GNU_PROPERTY_TYPE_0 descriptor: followed by
// its data, padded to the class's word.
struct TElfPropertyHeader {
    uint32_t Type = 0;     // pr_type
    uint32_t DataSize = 0; // pr_datasz
    friend bool operator==(const TElfPropertyHeader&, const TElfPropertyHeader&) = default;
};
template <class Io>
constexpr void Fields(Io& io, RecordOf<TElfPropertyHeader> auto& r)
{
    io.U32(r.Type);
    io.U32(r.DataSize);
}
