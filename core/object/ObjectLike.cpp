#include "object/ObjectLike.h"

#include <algorithm>
#include <string>
#include <string_view>

#include "binary/Archive.h"
#include "binary/ByteReader.h"
#include "binary/Coff.h"
#include "binary/Elf.h"
#include "binary/MachO.h"
#include "binary/Record.h"

// Every part of the file is read through a TByteReader, which throws
// ECutShort for a read past the end; ObjectTargetLike turns that into its
// refusal. Where a file is judged before a whole header is read, the
// header is read as far as the file goes (ReadRecordPrefix) and each field
// is checked to be there (FieldEnd) before it is judged, so a file cut
// short is told by the first field it lacks.

namespace {

// LLVM bitcode, plain and in its wrapper: what -flto's "objects" hold.
constexpr std::string_view BitcodeMagic{"BC\xC0\xDE", 4}, BitcodeWrapperMagic{"\xDE\xC0\x17\x0B", 4};

// "0x0ABC", "0x0ABCDEF0": 4 or 8 digits.
std::string Hex(uint32_t value)
{
    static const char digits[] = "0123456789ABCDEF";
    std::string text;
    for (int shift = value > 0xFFFF ? 28 : 12; shift >= 0; shift -= 4)
        text += digits[(value >> shift) & 15];
    return "0x" + text;
}

// The table's entry for the same format, machine, word size and byte order.
const TObjectTarget* TableEntry(TObjectFormat format, uint32_t machine, bool is64Bit,
                                TByteOrder order = TByteOrder::Little)
{
    for (const TObjectTarget& target : ObjectTargets())
        if (target.Format == format && target.Machine == machine && target.Is64Bit == is64Bit && target.Order == order)
            return &target;
    return nullptr;
}

// The ELF machines written, each in either class and byte order.
constexpr uint32_t ElfMachines[] = {EM_X86_64, EM_386, EM_AARCH64, EM_ARM, EM_RISCV, EM_PPC64, EM_MIPS, EM_S390};

// binutils' names of what the table has no entry for: other word sizes
// (x32, AArch64's ILP32, rv32, 31-bit s390), the other byte order, MIPS'
// N32; else the generic "elf32-little", "elf64-big".
struct TElfName {
    uint32_t Machine;
    bool Is64Bit;
    TByteOrder Order;
    std::string_view Name;
};
constexpr TElfName ElfNames[] = {
    {EM_X86_64, false, TByteOrder::Little, "elf32-x86-64"},
    {EM_AARCH64, false, TByteOrder::Little, "elf32-littleaarch64"},
    {EM_AARCH64, false, TByteOrder::Big, "elf32-bigaarch64"},
    {EM_AARCH64, true, TByteOrder::Big, "elf64-bigaarch64"},
    {EM_ARM, false, TByteOrder::Big, "elf32-bigarm"},
    {EM_RISCV, false, TByteOrder::Little, "elf32-littleriscv"},
    {EM_RISCV, false, TByteOrder::Big, "elf32-bigriscv"},
    {EM_RISCV, true, TByteOrder::Big, "elf64-bigriscv"},
    {EM_PPC64, true, TByteOrder::Big, "elf64-powerpc"},
    {EM_MIPS, false, TByteOrder::Big, "elf32-tradbigmips"},
    {EM_MIPS, true, TByteOrder::Big, "elf64-tradbigmips"},
    {EM_S390, false, TByteOrder::Big, "elf32-s390"},
};

std::string_view ElfName(uint32_t machine, bool wide, TByteOrder order, uint32_t flags)
{
    if (machine == EM_MIPS && !wide && (flags & EF_MIPS_ABI2) != 0)
        return order == TByteOrder::Big ? "elf32-ntradbigmips" : "elf32-ntradlittlemips";
    if (const TObjectTarget* entry = TableEntry(TObjectFormat::Elf, machine, wide, order))
        return entry->Name;
    for (const TElfName& name : ElfNames)
        if (name.Machine == machine && name.Is64Bit == wide && name.Order == order)
            return name.Name;
    if (order == TByteOrder::Big)
        return wide ? "elf64-big" : "elf32-big";
    return wide ? "elf64-little" : "elf32-little";
}

TObjectTarget Elf(const TByteReader& f)
{
    const TElfIdent ident = ReadRecordPrefix<TElfIdent>(f, 0);
    f.Need(0, FieldEnd(&TElfIdent::Data));
    if ((ident.Class != ELFCLASS32 && ident.Class != ELFCLASS64) ||
        (ident.Data != ELFDATA2LSB && ident.Data != ELFDATA2MSB))
        throw EObjectLikeRefused("it is an ELF file of an unknown class or byte order");
    const auto c = static_cast<TElfClass>(ident.Class);
    const TByteOrder order = ElfByteOrder(ident.Data);
    const TElfHeader h = ReadRecordPrefix<TElfHeader>(f.InOrder(order), 0, c);
    f.Need(0, FieldEnd(&TElfHeader::Type, c));
    if (h.Type != ET_REL) {
        const char* kind = h.Type == ET_EXEC ? "a program" : h.Type == ET_DYN ? "a shared library or program"
                           : h.Type == ET_CORE ? "a core dump" : "an ELF file of another type";
        throw EObjectLikeRefused(std::string("it is ") + kind + ", not a relocatable object (.o)");
    }
    f.Need(0, FieldEnd(&TElfHeader::Machine, c));
    const uint32_t machine = h.Machine;
    if (std::find(std::begin(ElfMachines), std::end(ElfMachines), machine) == std::end(ElfMachines))
        throw EObjectLikeRefused("it is an ELF object for machine " + std::to_string(machine) +
                                 ", which tessaloom-cli does not write (it writes x86-64, i386, AArch64, ARM, "
                                 "RISC-V, 64-bit PowerPC, MIPS and s390)");
    f.Need(0, RecordSize<TElfHeader>(c));

    const bool wide = IsWide(c);
    TObjectTarget target;
    if (const TObjectTarget* entry = TableEntry(TObjectFormat::Elf, machine, wide, order))
        target = *entry;
    target.Name = ElfName(machine, wide, order, h.Flags);
    target.Format = TObjectFormat::Elf;
    target.Is64Bit = wide;
    target.Machine = machine;
    target.Order = order;
    target.ElfOsAbi = h.Ident.OsAbi;
    target.ElfAbiVersion = h.Ident.AbiVersion;
    target.ElfFlags = h.Flags;
    return target;
}

// A COFF object: the file header at 0, or /bigobj's.
TObjectTarget Coff(const TByteReader& f, TCoffForm form)
{
    uint32_t machine = 0;
    uint64_t sections = 0, symbolsAt = 0, symbols = 0, headerSize = 0;
    if (form == TCoffForm::BigObj) {
        const TCoffBigObjHeader h = ReadRecord<TCoffBigObjHeader>(f, 0);
        machine = h.Machine;
        sections = h.SectionCount;
        symbolsAt = h.SymbolsAt;
        symbols = h.SymbolCount;
        headerSize = RecordSize<TCoffBigObjHeader>();
    } else {
        const TCoffFileHeader h = ReadRecord<TCoffFileHeader>(f, 0);
        if (h.OptionalHeaderSize != 0)
            throw EObjectLikeRefused("it is a Windows program or DLL, not an object (.obj)");
        machine = h.Machine;
        sections = h.SectionCount;
        symbolsAt = h.SymbolsAt;
        symbols = h.SymbolCount;
        headerSize = RecordSize<TCoffFileHeader>();
    }
    const uint64_t symbolSize = RecordSize<TCoffSymbol>(form);
    f.Need(headerSize, sections * RecordSize<TCoffSectionHeader>());
    f.Need(symbolsAt, symbols * symbolSize);

    const TObjectTarget* entry = TableEntry(TObjectFormat::Coff, machine, machine != IMAGE_FILE_MACHINE_I386);
    if (entry == nullptr)
        throw EObjectLikeRefused("it is a COFF object for machine " + Hex(machine) +
                                 ", which tessaloom-cli does not write (it writes x86-64, i386 and ARM64)");
    TObjectTarget target = *entry;
    // @feat.00 says what the compiler's code is safe for (SafeSEH, /GS,
    // /guard:cf, ...): true of data, which has no code. It is taken as it
    // is, and left out where the compiler left it out.
    target.CoffFeatures.reset();
    for (uint64_t i = 0; i < symbols; ++i) {
        const TCoffSymbol symbol = ReadRecord<TCoffSymbol>(f, symbolsAt + i * symbolSize, form);
        if (TextOf(symbol.Name) == CoffFeaturesSymbol) {
            target.CoffFeatures = symbol.Value;
            break;
        }
        i += symbol.AuxCount;
    }
    return target;
}

TObjectTarget MachO(const TByteReader& f)
{
    const TMachHeader64 h = ReadRecordPrefix<TMachHeader64>(f, 0); // its magic read by the caller
    if (h.Magic == MH_CIGAM || h.Magic == MH_CIGAM_64)
        throw EObjectLikeRefused("it is a big-endian Mach-O object, which tessaloom-cli does not write (it writes "
                                 "x86-64 and arm64)");
    if (h.Magic == MH_MAGIC)
        throw EObjectLikeRefused("it is a 32-bit Mach-O object, which tessaloom-cli does not write");
    f.Need(0, FieldEnd(&TMachHeader64::FileType));
    if (h.FileType != MH_OBJECT)
        throw EObjectLikeRefused("it is a Mach-O file of another type than an object (.o)");
    if (h.CpuType != CPU_TYPE_X86_64 && h.CpuType != CPU_TYPE_ARM64)
        throw EObjectLikeRefused("it is a Mach-O object for CPU type " + Hex(h.CpuType) +
                                 ", which tessaloom-cli does not write (it writes x86-64 and arm64)");

    TObjectTarget target = *TableEntry(TObjectFormat::MachO, h.CpuType, true);
    target.MachOSubtype = h.CpuSubtype;
    target.MachOVersionCommand = 0;
    target.MachOPlatform = 0;
    target.MachOMinimumOs = 0;
    target.MachOSdk = 0;
    const uint64_t commandsAt = RecordSize<TMachHeader64>();
    f.Need(0, commandsAt);
    const uint64_t commandsEnd = commandsAt + uint64_t{h.CommandsSize};
    f.Need(commandsAt, h.CommandsSize);
    uint64_t at = commandsAt;
    for (uint64_t i = 0; i < h.CommandCount; ++i) {
        const TLoadCommand command = ReadRecord<TLoadCommand>(f, at);
        if (command.Size < RecordSize<TLoadCommand>() || at + command.Size > commandsEnd)
            throw EObjectLikeRefused("it is a Mach-O object whose load commands are damaged");
        if (target.MachOVersionCommand == 0 && command.Command == LC_BUILD_VERSION) {
            // Its tools, and the count of them, are not needed.
            const TBuildVersionCommand build = ReadRecordPrefix<TBuildVersionCommand>(f, at);
            f.Need(at, FieldEnd(&TBuildVersionCommand::Sdk));
            target.MachOVersionCommand = command.Command;
            target.MachOPlatform = build.Platform;
            target.MachOMinimumOs = build.MinimumOs;
            target.MachOSdk = build.Sdk;
        } else if (target.MachOVersionCommand == 0 && VersionMinPlatform(command.Command) != 0) {
            const TVersionMinCommand versionMin = ReadRecord<TVersionMinCommand>(f, at);
            target.MachOVersionCommand = command.Command;
            target.MachOPlatform = VersionMinPlatform(command.Command);
            target.MachOMinimumOs = versionMin.Version;
            target.MachOSdk = versionMin.Sdk;
        }
        at += command.Size;
    }
    return target;
}

TObjectTarget Object(const TByteReader& f);

// The first member of an archive that is no table of symbols or names.
TObjectTarget Archive(const TByteReader& f)
{
    const uint64_t headerSize = RecordSize<TArchiveMemberHeader>();
    uint64_t at = ArchiveMagic.size();
    while (f.Has(at, headerSize)) {
        const TArchiveMemberHeader header = ReadRecord<TArchiveMemberHeader>(f, at);
        std::string_view name = TextOf(header.Name);
        const std::string sizeText(TextOf(header.Size));
        if (TextOf(header.End) != ArchiveMemberEnd || sizeText.find_first_not_of("0123456789 ") != std::string::npos ||
            sizeText.find_first_of("0123456789") == std::string::npos)
            throw EObjectLikeRefused("it is an archive whose member headers are damaged");
        uint64_t dataAt = at + headerSize;
        uint64_t size = std::stoull(sizeText);
        f.Need(dataAt, size);
        if (name.starts_with(ArchiveBsdNamePrefix)) {
            const std::string length(
                name.substr(ArchiveBsdNamePrefix.size(), name.find_last_not_of(' ') + 1 - ArchiveBsdNamePrefix.size()));
            if (length.empty() || length.find_first_not_of("0123456789") != std::string::npos ||
                std::stoull(length) > size)
                throw EObjectLikeRefused("it is an archive whose member headers are damaged");
            name = f.Text(dataAt, std::stoull(length));
            dataAt += name.size();
            size -= name.size();
        }
        if (!IsArchiveTable(name))
            return Object(f.Part(dataAt, size));
        at = AlignUp(dataAt + size, ArchiveMemberAlignment);
    }
    throw EObjectLikeRefused("it is an archive with no object in it");
}

// The machines a COFF file header is known by: those written, and 32-bit
// ARM's and ARM64EC's, refused with their number.
bool IsCoffMachine(uint32_t machine)
{
    return machine == IMAGE_FILE_MACHINE_AMD64 || machine == IMAGE_FILE_MACHINE_I386 ||
           machine == IMAGE_FILE_MACHINE_ARM64 || machine == IMAGE_FILE_MACHINE_ARMNT ||
           machine == IMAGE_FILE_MACHINE_ARM64EC;
}

TObjectTarget Object(const TByteReader& f)
{
    if (f.Holds(0, ElfMagic))
        return Elf(f);
    if (f.Holds(0, BitcodeMagic) || f.Holds(0, BitcodeWrapperMagic))
        throw EObjectLikeRefused("it is LLVM bitcode, not machine code's object; compile it without -flto");
    if (f.Holds(0, ArchiveMagic))
        throw EObjectLikeRefused("it is an archive inside an archive");
    if (f.Has(0, 4)) {
        const uint32_t magic = f.U32(0);
        if (magic == FAT_MAGIC || magic == FAT_CIGAM)
            throw EObjectLikeRefused("it is a universal file of several architectures (or no object at all); "
                                     "give one architecture's object");
        if (magic == MH_MAGIC || magic == MH_MAGIC_64 || magic == MH_CIGAM || magic == MH_CIGAM_64)
            return MachO(f);
    }
    const TCoffBigObjHeader anonymous = ReadRecordPrefix<TCoffBigObjHeader>(f, 0);
    if (f.Has(0, FieldEnd(&TCoffBigObjHeader::Sig2)) && anonymous.Sig1 == IMAGE_FILE_MACHINE_UNKNOWN &&
        anonymous.Sig2 == CoffAnonymousSig2) {
        // An anonymous object: /bigobj's, or another (an import library's
        // member, MSVC's intermediate code for /GL).
        const bool bigObj = f.Has(0, FieldEnd(&TCoffBigObjHeader::ClassId)) &&
                            anonymous.Version >= BigObjMinimumVersion && anonymous.ClassId == BigObjClassId;
        if (bigObj)
            return Coff(f, TCoffForm::BigObj);
        throw EObjectLikeRefused("it is a COFF file with no machine code (an import library's member, or MSVC's "
                                 "intermediate code: compile it without /GL)");
    }
    if (f.Has(0, RecordSize<TCoffFileHeader>()) && IsCoffMachine(ReadRecord<TCoffFileHeader>(f, 0).Machine))
        return Coff(f, TCoffForm::Plain);
    throw EObjectLikeRefused("it is no object file of ELF, COFF or Mach-O, nor a static library holding one");
}

} // namespace

TObjectTarget ObjectTargetLike(std::span<const uint8_t> file)
{
    // COFF's and the archives' byte order, and the one each Mach-O magic is
    // known by; an ELF file states its own.
    const TByteReader f(file, TByteOrder::Little);
    try {
        if (f.Holds(0, ArchiveMagic))
            return Archive(f);
        if (f.Holds(0, ThinArchiveMagic))
            throw EObjectLikeRefused("it is a thin archive, which holds no objects, only their paths");
        return Object(f);
    } catch (const ECutShort&) {
        throw EObjectLikeRefused("it is cut short: its headers reach past its end");
    }
}
