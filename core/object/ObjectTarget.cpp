#include "object/ObjectTarget.h"

#include <array>

#include "binary/Coff.h"
#include "binary/Elf.h"
#include "binary/MachO.h"
#include "object/HostTarget.h"

namespace {

// The oldest macOS each declares: 10.13, the oldest current Xcode builds
// for, and 11.0, the first on arm64. A linker warns about an object built
// for a newer system than the program's, never an older one.
constexpr uint32_t MacOS10_13 = 0x000A0D00, MacOS11 = 0x000B0000;

// The ABI every ELF object declares in e_flags, here those Debian builds
// for:
// - armhf (ARM ELF ABI): EABI version 5, hard-float (VFP registers carry
//   floating-point arguments), as GCC marks every armhf object. GNU ld and
//   lld compare these only between objects that hold code, so a data object
//   would link without them; it declares them as the ABI asks of all.
// - riscv64 (RISC-V psABI): lp64d, doubles in floating-point registers.
//   lld refuses to mix objects of different float ABIs, code or not.
//   EF_RISCV_RVC is left out: it says the code uses compressed
//   instructions, and there is no code.
// - ppc64el (64-bit ELF V2 ABI): ELFv2. GNU ld refuses to mix objects of
//   the two ABI versions; 0, unstated, would link too, but every object
//   gcc makes there states 2.
// - mips64el (N64) and mipsel (O32): what gcc states there in an object of
//   data alone: abicalls and PIC, as every object of a Debian program is,
//   and the ISA Debian builds for, release 2. GNU ld warns when it links
//   abicalls objects with others, and refuses to mix O32 with other ABIs,
//   32-bit ISAs with 64-bit ones, or release 6 with older releases. No
//   .MIPS.abiflags or .gnu.attributes: GNU ld takes an object's ISA from
//   e_flags where it has no .MIPS.abiflags, and an object without
//   attributes uses no floating point, which agrees with every FP ABI (the
//   abiflags gcc writes state its own FP ABI, which data has none of).
//   EF_MIPS_NOREORDER is left out, as gcc leaves it out of an object
//   without code: it says that the assembler kept the order of the code.
// - s390x: big-endian, and no flags; 64-bit s390 has a single ABI.
//
// 32-bit Windows objects state SafeSEH in @feat.00: that the object has no
// exception handler to register. MSVC's linker and lld-link refuse
// /SAFESEH with a 32-bit object that lacks it; 64-bit code has no SafeSEH.
constexpr std::array<TObjectTarget, 14> Targets{{
    {.Name = "elf64-x86-64", .Format = TObjectFormat::Elf, .Is64Bit = true, .Machine = EM_X86_64},
    {.Name = "elf32-i386", .Format = TObjectFormat::Elf, .Is64Bit = false, .Machine = EM_386},
    {.Name = "elf64-littleaarch64", .Format = TObjectFormat::Elf, .Is64Bit = true, .Machine = EM_AARCH64},
    {.Name = "elf32-littlearm",
     .Format = TObjectFormat::Elf,
     .Is64Bit = false,
     .Machine = EM_ARM,
     .ElfFlags = EF_ARM_EABI_VER5 | EF_ARM_ABI_FLOAT_HARD},
    {.Name = "elf64-littleriscv",
     .Format = TObjectFormat::Elf,
     .Is64Bit = true,
     .Machine = EM_RISCV,
     .ElfFlags = EF_RISCV_FLOAT_ABI_DOUBLE},
    {.Name = "elf64-powerpcle",
     .Format = TObjectFormat::Elf,
     .Is64Bit = true,
     .Machine = EM_PPC64,
     .ElfFlags = EF_PPC64_ABI_V2},
    {.Name = "elf64-tradlittlemips",
     .Format = TObjectFormat::Elf,
     .Is64Bit = true,
     .Machine = EM_MIPS,
     .ElfFlags = EF_MIPS_ARCH_64R2 | EF_MIPS_CPIC | EF_MIPS_PIC},
    {.Name = "elf32-tradlittlemips",
     .Format = TObjectFormat::Elf,
     .Is64Bit = false,
     .Machine = EM_MIPS,
     .ElfFlags = EF_MIPS_ARCH_32R2 | EF_MIPS_ABI_O32 | EF_MIPS_CPIC | EF_MIPS_PIC},
    {.Name = "elf64-s390", .Format = TObjectFormat::Elf, .Is64Bit = true, .Machine = EM_S390, .Order = TByteOrder::Big},
    {.Name = "pe-x86-64", .Format = TObjectFormat::Coff, .Is64Bit = true, .Machine = IMAGE_FILE_MACHINE_AMD64},
    {.Name = "pe-i386",
     .Format = TObjectFormat::Coff,
     .Is64Bit = false,
     .Machine = IMAGE_FILE_MACHINE_I386,
     .SymbolPrefix = "_",
     .CoffFeatures = Feat00SafeSeh},
    {.Name = "pe-aarch64-little", .Format = TObjectFormat::Coff, .Is64Bit = true, .Machine = IMAGE_FILE_MACHINE_ARM64},
    {.Name = "mach-o-x86-64",
     .Format = TObjectFormat::MachO,
     .Is64Bit = true,
     .Machine = CPU_TYPE_X86_64,
     .SymbolPrefix = "_",
     .MachOSubtype = CPU_SUBTYPE_X86_64_ALL,
     .MachOMinimumOs = MacOS10_13},
    {.Name = "mach-o-arm64",
     .Format = TObjectFormat::MachO,
     .Is64Bit = true,
     .Machine = CPU_TYPE_ARM64,
     .SymbolPrefix = "_",
     .MachOSubtype = CPU_SUBTYPE_ARM64_ALL,
     .MachOMinimumOs = MacOS11},
}};

// The system this program was built for (object/HostTarget.h).
constexpr std::string_view HostName = TESSALOOM_HOST_TARGET;

const TObjectTarget* FindInTable(std::string_view name) noexcept
{
    for (const TObjectTarget& target : Targets) {
        if (target.Name == name)
            return &target;
    }
    return nullptr;
}

// "elf64-x86-64, ..., mach-o-arm64": the table's names.
std::string TableNames()
{
    std::string names;
    for (const TObjectTarget& target : Targets) {
        if (!names.empty())
            names += ", ";
        names += target.Name;
    }
    return names;
}

} // namespace

std::span<const TObjectTarget> ObjectTargets() noexcept
{
    return Targets;
}

const TObjectTarget* HostObjectTarget() noexcept
{
    return HostName.empty() ? nullptr : FindInTable(HostName);
}

const TObjectTarget* FindObjectTarget(std::string_view name) noexcept
{
    return name == HostTargetName ? HostObjectTarget() : FindInTable(name);
}

std::string ObjectTargetNames()
{
    return TableNames() + ", " + std::string(HostTargetName);
}

std::string UnknownObjectTargetMessage(std::string_view name)
{
    if (name == HostTargetName)
        return "cannot be host here: this program was built for a system whose object files it cannot "
               "write; name one of " +
               TableNames();
    return "needs " + TableNames() + " or " + std::string(HostTargetName) + ", not '" + std::string(name) + "'";
}
