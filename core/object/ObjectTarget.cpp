#include "object/ObjectTarget.h"

#include <array>

#include "binary/Coff.h"
#include "binary/Elf.h"
#include "binary/MachO.h"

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
//
// 32-bit Windows objects state SafeSEH in @feat.00: that the object has no
// exception handler to register. MSVC's linker and lld-link refuse
// /SAFESEH with a 32-bit object that lacks it; 64-bit code has no SafeSEH.
constexpr std::array<TObjectTarget, 10> Targets{{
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

// The system this program was built for, from the compiler's predefined
// macros; empty when it is none of the table's, or uses another ABI than
// the entry writes (x32, big-endian, soft-float ARM, RISC-V without double
// floats, ARM64EC).
constexpr std::string_view HostName =
#if defined(_WIN32)
#if (defined(_M_X64) || defined(__x86_64__)) && !defined(_M_ARM64EC)
    "pe-x86-64"
#elif defined(_M_IX86) || defined(__i386__)
    "pe-i386"
#elif defined(_M_ARM64) || defined(__aarch64__)
    "pe-aarch64-little"
#else
    ""
#endif
#elif defined(__APPLE__) && defined(__MACH__) && defined(__LP64__)
#if defined(__x86_64__)
    "mach-o-x86-64"
#elif defined(__aarch64__) || defined(__arm64__)
    "mach-o-arm64"
#else
    ""
#endif
#elif defined(__ELF__)
#if defined(__x86_64__) && !defined(__ILP32__)
    "elf64-x86-64"
#elif defined(__i386__)
    "elf32-i386"
#elif defined(__aarch64__) && defined(__AARCH64EL__) && !defined(__ILP32__)
    "elf64-littleaarch64"
#elif defined(__arm__) && defined(__ARMEL__) && defined(__ARM_EABI__) && defined(__ARM_PCS_VFP)
    "elf32-littlearm"
#elif defined(__riscv) && __riscv_xlen == 64 && defined(__riscv_float_abi_double)
    "elf64-littleriscv"
#else
    ""
#endif
#else
    ""
#endif
    ;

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
