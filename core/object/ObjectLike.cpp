#include "object/ObjectLike.h"

#include <algorithm>
#include <array>
#include <string>
#include <string_view>

#include "object/ObjectTables.h"

namespace {

// ELF (the System V gABI).
constexpr uint8_t ELFCLASS32 = 1, ELFCLASS64 = 2, ELFDATA2LSB = 1, ELFDATA2MSB = 2;
constexpr uint32_t ET_REL = 1, ET_EXEC = 2, ET_DYN = 3, ET_CORE = 4;
constexpr uint32_t EM_386 = 3, EM_ARM = 40, EM_X86_64 = 62, EM_AARCH64 = 183, EM_RISCV = 243;

// COFF (the PE format's document).
constexpr uint32_t IMAGE_FILE_MACHINE_I386 = 0x014C, IMAGE_FILE_MACHINE_AMD64 = 0x8664,
                   IMAGE_FILE_MACHINE_ARM64 = 0xAA64;
constexpr uint64_t CoffSymbolSize = 18, BigObjSymbolSize = 20;
// ANON_OBJECT_HEADER_BIGOBJ's ClassID, {D1BAA1C7-BAEE-4BA9-AF20-FAF66AA4DCB8}.
constexpr std::array<uint8_t, 16> BigObjClassId{0xC7, 0xA1, 0xBA, 0xD1, 0xEE, 0xBA, 0xA9, 0x4B,
                                                0xAF, 0x20, 0xFA, 0xF6, 0x6A, 0xA4, 0xDC, 0xB8};

// Mach-O (<mach-o/loader.h>, <mach/machine.h>).
constexpr uint32_t MH_MAGIC = 0xFEEDFACE, MH_MAGIC_64 = 0xFEEDFACF, MH_CIGAM = 0xCEFAEDFE,
                   MH_CIGAM_64 = 0xCFFAEDFE, FAT_MAGIC = 0xCAFEBABE, FAT_CIGAM = 0xBEBAFECA;
constexpr uint32_t MH_OBJECT = 1;
constexpr uint32_t CPU_TYPE_X86_64 = 0x01000007, CPU_TYPE_ARM64 = 0x0100000C;
// The platform each LC_VERSION_MIN_* implies (LC_BUILD_VERSION's numbers).
constexpr uint32_t PLATFORM_MACOS = 1, PLATFORM_IOS = 2, PLATFORM_TVOS = 3, PLATFORM_WATCHOS = 4;

// The bytes of a file, read little-endian, every read checked to lie
// inside it.
class TBytes {
public:
    explicit TBytes(std::span<const uint8_t> bytes) : bytes_(bytes) {}

    bool Has(uint64_t at, uint64_t size) const noexcept
    {
        return at <= bytes_.size() && size <= bytes_.size() - at;
    }
    uint64_t U(uint64_t at, int width) const
    {
        Need(at, static_cast<uint64_t>(width));
        uint64_t value = 0;
        for (int i = width - 1; i >= 0; --i)
            value = value << 8 | bytes_[at + static_cast<uint64_t>(i)];
        return value;
    }
    uint32_t U16(uint64_t at) const { return static_cast<uint32_t>(U(at, 2)); }
    uint32_t U32(uint64_t at) const { return static_cast<uint32_t>(U(at, 4)); }
    std::string_view Text(uint64_t at, uint64_t size) const
    {
        Need(at, size);
        return {reinterpret_cast<const char*>(bytes_.data() + at), static_cast<size_t>(size)};
    }
    std::span<const uint8_t> Part(uint64_t at, uint64_t size) const
    {
        Need(at, size);
        return bytes_.subspan(static_cast<size_t>(at), static_cast<size_t>(size));
    }
    uint64_t Size() const noexcept { return bytes_.size(); }

private:
    void Need(uint64_t at, uint64_t size) const
    {
        if (!Has(at, size))
            throw EObjectLikeRefused("it is cut short: its headers reach past its end");
    }

    std::span<const uint8_t> bytes_;
};

// "0x01C4", "0x0100000C": 4 or 8 digits.
std::string Hex(uint32_t value)
{
    static const char digits[] = "0123456789ABCDEF";
    std::string text;
    for (int shift = value > 0xFFFF ? 28 : 12; shift >= 0; shift -= 4)
        text += digits[(value >> shift) & 15];
    return "0x" + text;
}

// The table's entry for the same format, machine and word size.
const TObjectTarget* TableEntry(TObjectFormat format, uint32_t machine, bool is64Bit)
{
    for (const TObjectTarget& target : ObjectTargets())
        if (target.Format == format && target.Machine == machine && target.Is64Bit == is64Bit)
            return &target;
    return nullptr;
}

TObjectTarget Elf(const TBytes& f)
{
    const uint32_t elfClass = static_cast<uint32_t>(f.U(4, 1));
    const uint32_t data = static_cast<uint32_t>(f.U(5, 1));
    if (data == ELFDATA2MSB)
        throw EObjectLikeRefused("it is a big-endian ELF object; tessaloom-cli writes little-endian objects only");
    if ((elfClass != ELFCLASS32 && elfClass != ELFCLASS64) || data != ELFDATA2LSB)
        throw EObjectLikeRefused("it is an ELF file of an unknown class or byte order");
    const bool wide = elfClass == ELFCLASS64;
    const uint32_t type = f.U16(16);
    if (type != ET_REL) {
        const char* kind = type == ET_EXEC ? "a program" : type == ET_DYN ? "a shared library or program"
                           : type == ET_CORE ? "a core dump" : "an ELF file of another type";
        throw EObjectLikeRefused(std::string("it is ") + kind + ", not a relocatable object (.o)");
    }
    const uint32_t machine = f.U16(18);
    if (machine != EM_X86_64 && machine != EM_386 && machine != EM_AARCH64 && machine != EM_ARM &&
        machine != EM_RISCV)
        throw EObjectLikeRefused("it is an ELF object for machine " + std::to_string(machine) +
                                 ", which tessaloom-cli does not write (it writes x86-64, i386, AArch64, ARM and "
                                 "RISC-V)");

    TObjectTarget target;
    if (const TObjectTarget* entry = TableEntry(TObjectFormat::Elf, machine, wide)) {
        target = *entry;
    } else if (!wide && machine == EM_X86_64) {
        target.Name = "elf32-x86-64"; // x32
    } else if (!wide && machine == EM_AARCH64) {
        target.Name = "elf32-littleaarch64"; // ILP32
    } else if (!wide && machine == EM_RISCV) {
        target.Name = "elf32-littleriscv";
    } else {
        target.Name = wide ? "elf64-little" : "elf32-little";
    }
    target.Format = TObjectFormat::Elf;
    target.Is64Bit = wide;
    target.Machine = machine;
    target.ElfOsAbi = static_cast<uint8_t>(f.U(7, 1));
    target.ElfAbiVersion = static_cast<uint8_t>(f.U(8, 1));
    target.ElfFlags = f.U32(wide ? 48 : 36);
    f.Part(0, wide ? 64 : 52); // the whole header is there
    return target;
}

// A COFF object: the file header at 0, or /bigobj's at 0 (`bigObj`).
TObjectTarget Coff(const TBytes& f, bool bigObj)
{
    const uint32_t machine = f.U16(bigObj ? 6 : 0);
    uint64_t sections, symbolsAt, symbols, headerSize, symbolSize;
    if (bigObj) {
        sections = f.U32(44);
        symbolsAt = f.U32(48);
        symbols = f.U32(52);
        headerSize = 56;
        symbolSize = BigObjSymbolSize;
    } else {
        if (f.U16(16) != 0)
            throw EObjectLikeRefused("it is a Windows program or DLL, not an object (.obj)");
        sections = f.U16(2);
        symbolsAt = f.U32(8);
        symbols = f.U32(12);
        headerSize = 20;
        symbolSize = CoffSymbolSize;
    }
    f.Part(headerSize, sections * 40);
    f.Part(symbolsAt, symbols * symbolSize);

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
        const uint64_t at = symbolsAt + i * symbolSize;
        if (f.Text(at, 8) == std::string_view("@feat.00", 8)) {
            target.CoffFeatures = f.U32(at + 8);
            break;
        }
        i += f.U(at + symbolSize - 1, 1); // the auxiliary records
    }
    return target;
}

TObjectTarget MachO(const TBytes& f)
{
    const uint32_t magic = f.U32(0);
    if (magic == MH_CIGAM || magic == MH_CIGAM_64)
        throw EObjectLikeRefused("it is a big-endian Mach-O object; tessaloom-cli writes little-endian objects only");
    if (magic == MH_MAGIC)
        throw EObjectLikeRefused("it is a 32-bit Mach-O object, which tessaloom-cli does not write");
    const uint32_t cpu = f.U32(4);
    if (f.U32(12) != MH_OBJECT)
        throw EObjectLikeRefused("it is a Mach-O file of another type than an object (.o)");
    if (cpu != CPU_TYPE_X86_64 && cpu != CPU_TYPE_ARM64)
        throw EObjectLikeRefused("it is a Mach-O object for CPU type " + Hex(cpu) +
                                 ", which tessaloom-cli does not write (it writes x86-64 and arm64)");

    TObjectTarget target = *TableEntry(TObjectFormat::MachO, cpu, true);
    target.MachOSubtype = f.U32(8);
    target.MachOVersionCommand = 0;
    target.MachOPlatform = 0;
    target.MachOMinimumOs = 0;
    target.MachOSdk = 0;
    const uint64_t commands = f.U32(16);
    const uint64_t commandsEnd = 32 + uint64_t{f.U32(20)};
    f.Part(32, commandsEnd - 32);
    uint64_t at = 32;
    for (uint64_t i = 0; i < commands; ++i) {
        const uint32_t command = f.U32(at), size = f.U32(at + 4);
        if (size < 8 || at + size > commandsEnd)
            throw EObjectLikeRefused("it is a Mach-O object whose load commands are damaged");
        const bool versionMin = command == MachOVersionMinMacOS || command == MachOVersionMinIOS ||
                                command == MachOVersionMinTvOS || command == MachOVersionMinWatchOS;
        if (command == MachOBuildVersion && target.MachOVersionCommand == 0) {
            target.MachOVersionCommand = command;
            target.MachOPlatform = f.U32(at + 8);
            target.MachOMinimumOs = f.U32(at + 12);
            target.MachOSdk = f.U32(at + 16);
        } else if (versionMin && target.MachOVersionCommand == 0) {
            target.MachOVersionCommand = command;
            target.MachOPlatform = command == MachOVersionMinMacOS ? PLATFORM_MACOS
                                   : command == MachOVersionMinIOS ? PLATFORM_IOS
                                   : command == MachOVersionMinTvOS ? PLATFORM_TVOS
                                                                    : PLATFORM_WATCHOS;
            target.MachOMinimumOs = f.U32(at + 8);
            target.MachOSdk = f.U32(at + 12);
        }
        at += size;
    }
    return target;
}

bool StartsWith(const TBytes& f, std::string_view magic)
{
    return f.Has(0, magic.size()) && f.Text(0, magic.size()) == magic;
}

TObjectTarget Object(const TBytes& f);

// An archive ("!<arch>\n" and 60-byte member headers, as GNU ar, llvm-ar,
// Apple's libtool and MSVC's lib write it): the first member that is no
// table of symbols or names.
TObjectTarget Archive(const TBytes& f)
{
    uint64_t at = 8;
    while (f.Has(at, 60)) {
        std::string_view name = f.Text(at, 16);
        const std::string sizeText(f.Text(at + 48, 10));
        if (f.Text(at + 58, 2) != "`\n" || sizeText.find_first_not_of("0123456789 ") != std::string::npos ||
            sizeText.find_first_of("0123456789") == std::string::npos)
            throw EObjectLikeRefused("it is an archive whose member headers are damaged");
        uint64_t dataAt = at + 60;
        uint64_t size = std::stoull(sizeText);
        f.Part(dataAt, size);
        if (name.substr(0, 3) == "#1/") { // BSD: the name's length here, the name before the data
            const std::string length(name.substr(3, name.find_last_not_of(' ') - 2));
            if (length.empty() || length.find_first_not_of("0123456789") != std::string::npos ||
                std::stoull(length) > size)
                throw EObjectLikeRefused("it is an archive whose member headers are damaged");
            name = f.Text(dataAt, std::stoull(length));
            dataAt += name.size();
            size -= name.size();
        }
        // GNU's and MSVC's "/", "//", "/SYM64/" and "/<ECSYMBOLS>/"; BSD's
        // "__.SYMDEF" and "__.SYMDEF SORTED".
        const bool table = name.substr(0, 2) == "/ " || name.substr(0, 2) == "//" || name.substr(0, 2) == "/<" ||
                           name.substr(0, 7) == "/SYM64/" || name.substr(0, 9) == "__.SYMDEF";
        if (!table)
            return Object(TBytes(f.Part(dataAt, size)));
        at = AlignUp(dataAt + size, 2); // members start at even offsets
    }
    throw EObjectLikeRefused("it is an archive with no object in it");
}

TObjectTarget Object(const TBytes& f)
{
    if (StartsWith(f, "\x7F" "ELF"))
        return Elf(f);
    if (StartsWith(f, "BC\xC0\xDE") || StartsWith(f, "\xDE\xC0\x17\x0B"))
        throw EObjectLikeRefused("it is LLVM bitcode, not machine code's object; compile it without -flto");
    if (StartsWith(f, "!<arch>\n"))
        throw EObjectLikeRefused("it is an archive inside an archive");
    if (f.Has(0, 4)) {
        const uint32_t magic = f.U32(0);
        if (magic == FAT_MAGIC || magic == FAT_CIGAM)
            throw EObjectLikeRefused("it is a universal file of several architectures (or no object at all); "
                                     "give one architecture's object");
        if (magic == MH_MAGIC || magic == MH_MAGIC_64 || magic == MH_CIGAM || magic == MH_CIGAM_64)
            return MachO(f);
    }
    if (f.Has(0, 4) && f.U16(0) == 0 && f.U16(2) == 0xFFFF) {
        // An anonymous object: /bigobj's, or another (an import library's
        // member, MSVC's intermediate code for /GL).
        const bool bigObj = f.Has(12, 16) && f.U16(4) >= 2 &&
                            std::equal(BigObjClassId.begin(), BigObjClassId.end(), f.Part(12, 16).begin());
        if (bigObj)
            return Coff(f, true);
        throw EObjectLikeRefused("it is a COFF file with no machine code (an import library's member, or MSVC's "
                                 "intermediate code: compile it without /GL)");
    }
    if (f.Has(0, 20)) {
        const uint32_t machine = f.U16(0);
        if (machine == IMAGE_FILE_MACHINE_AMD64 || machine == IMAGE_FILE_MACHINE_I386 ||
            machine == IMAGE_FILE_MACHINE_ARM64 || machine == 0x01C4 /* ARMNT */ || machine == 0xA641 /* ARM64EC */)
            return Coff(f, false);
    }
    throw EObjectLikeRefused("it is no object file of ELF, COFF or Mach-O, nor a static library holding one");
}

} // namespace

TObjectTarget ObjectTargetLike(std::span<const uint8_t> file)
{
    const TBytes f(file);
    if (StartsWith(f, "!<arch>\n"))
        return Archive(f);
    if (StartsWith(f, "!<thin>\n"))
        throw EObjectLikeRefused("it is a thin archive, which holds no objects, only their paths");
    return Object(f);
}
