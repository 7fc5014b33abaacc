// The target of an object file that a C compiler made, read from the file:
// so that an object written for it links into the same program as the
// compiler's own, whatever ABI, system version or flags that compiler was
// given. Nothing is guessed: what the linkers compare is copied.
#pragma once

#include <cstdint>
#include <span>

#include "error/Errors.h"
#include "object/ObjectTarget.h"

// Why a file gives no target: what the file is, worded to follow
// "cannot take FILE: " ("it is a program, not a relocatable object (.o)").
class EObjectLikeRefused : public ERefusal {
public:
    using ERefusal::ERefusal;
};

// The target of the relocatable object in `file`, one of:
// - ELF, 32 or 64-bit, in either byte order, for x86-64, i386, AArch64,
//   ARM, RISC-V, 64-bit PowerPC, MIPS or s390: its class, byte order,
//   machine, e_flags (the float ABI, the EABI version, the ELFv2 ABI, MIPS'
//   ABI, ISA and PIC), OS/ABI and ABI version;
// - COFF (also /bigobj) for x86-64, i386 or ARM64: its machine, and its
//   @feat.00 value where it has one;
// - 64-bit Mach-O for x86-64 or arm64: its CPU type and subtype, and the
//   system it states (LC_BUILD_VERSION's platform, minimum version and SDK,
//   or the older LC_VERSION_MIN_*);
// - an ar archive (a static library), for its first object.
// The name is the table's for the same format, class, machine and byte
// order, else binutils' own ("elf32-x86-64", "elf64-powerpc") or generic
// one ("elf64-little"). Throws EObjectLikeRefused for anything else:
// another format, another kind of file (a program, a library, LLVM
// bitcode), a big-endian or 32-bit Mach-O object, another machine, or a
// file cut short.
TObjectTarget ObjectTargetLike(std::span<const uint8_t> file);
