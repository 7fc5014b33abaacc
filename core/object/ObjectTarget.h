// The systems an object file can be written for, by binutils' (objcopy's)
// names: each one's file format, machine code, byte order and the rules its
// linkers hold an object to. A target can also be read from an object that
// a compiler made (object/ObjectLike.h).
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "binary/ByteWriter.h"
#include "binary/MachO.h"

enum class TObjectFormat { Elf, Coff, MachO };

struct TObjectTarget {
    // Every field has a value, so the table names only those that differ.
    std::string_view Name = {};  // as objcopy names it: "elf64-x86-64", "pe-i386", ...
    TObjectFormat Format = TObjectFormat::Elf;
    bool Is64Bit = false;        // ELF class and Mach-O header; COFF has one layout
    uint32_t Machine = 0;        // ELF e_machine, COFF Machine, Mach-O cputype
    // The order of every number in the file: big-endian on s390x only, as
    // COFF and the Mach-O targets are little-endian.
    TByteOrder Order = TByteOrder::Little;
    // The C compiler's spelling of a name: "_" on Mach-O and 32-bit Windows.
    std::string_view SymbolPrefix = {};
    // ELF: e_flags, the ABI the platform's objects declare (a linker refuses
    // to mix objects of different float ABIs), and e_ident's OS/ABI and ABI
    // version.
    uint32_t ElfFlags = 0;
    uint8_t ElfOsAbi = 0;
    uint8_t ElfAbiVersion = 0;
    // COFF: the value of the @feat.00 symbol, where there is one.
    std::optional<uint32_t> CoffFeatures = {};
    // Mach-O: cpusubtype; the command that states the system (0 for none),
    // the platform (LC_BUILD_VERSION's; the older commands each imply
    // theirs), the oldest version of it the object declares itself built
    // for and the SDK's version (X.Y.Z as 0xXXXXYYZZ; 0 for none).
    uint32_t MachOSubtype = 0;
    uint32_t MachOVersionCommand = LC_BUILD_VERSION;
    uint32_t MachOPlatform = PLATFORM_MACOS;
    uint32_t MachOMinimumOs = 0;
    uint32_t MachOSdk = 0;

    friend bool operator==(const TObjectTarget&, const TObjectTarget&) = default;
};

// Every target, in the order the help lists them ("host" not included).
std::span<const TObjectTarget> ObjectTargets() noexcept;

// The name that stands for the system this program was built for.
inline constexpr std::string_view HostTargetName = "host";

// The target of the system this program was built for, or nullptr when
// that system is not in the table (or its ABI is not the one the table's
// entry writes, such as soft-float ARM).
const TObjectTarget* HostObjectTarget() noexcept;

// The target called `name` (HostTargetName included), or nullptr.
const TObjectTarget* FindObjectTarget(std::string_view name) noexcept;

// The names a user may give, for the help and error messages:
// "elf64-x86-64, elf32-i386, ..., host".
std::string ObjectTargetNames();

// Why `name` names no target, worded to follow the option that took it, as
// the command line's usage errors are ("option '--object' " + message):
// "needs elf64-x86-64, ..., mach-o-arm64 or host, not 'NAME'"; for "host"
// on a system not in the table, that it cannot be used there.
std::string UnknownObjectTargetMessage(std::string_view name);
