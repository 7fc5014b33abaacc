// The object target of the system a compiler builds for, as its own
// predefined macros say: TESSALOOM_HOST_TARGET is the table's name of it
// (object/ObjectTarget.h), or "" when the system is none of the table's or
// uses another ABI than the entry writes (x32, soft-float ARM, RISC-V
// without double floats, ARM64EC, ELFv1 PowerPC, MIPS of release 6, of
// 2008 NaNs or without abicalls, big-endian machines other than s390x).
// Plain preprocessor, so that every cross compiler can be asked what it
// makes of it without building the tool for it.
#pragma once

#if defined(_WIN32)
#if (defined(_M_X64) || defined(__x86_64__)) && !defined(_M_ARM64EC)
#define TESSALOOM_HOST_TARGET "pe-x86-64"
#elif defined(_M_IX86) || defined(__i386__)
#define TESSALOOM_HOST_TARGET "pe-i386"
#elif defined(_M_ARM64) || defined(__aarch64__)
#define TESSALOOM_HOST_TARGET "pe-aarch64-little"
#endif
#elif defined(__APPLE__) && defined(__MACH__) && defined(__LP64__)
#if defined(__x86_64__)
#define TESSALOOM_HOST_TARGET "mach-o-x86-64"
#elif defined(__aarch64__) || defined(__arm64__)
#define TESSALOOM_HOST_TARGET "mach-o-arm64"
#endif
#elif defined(__ELF__)
#if defined(__x86_64__) && !defined(__ILP32__)
#define TESSALOOM_HOST_TARGET "elf64-x86-64"
#elif defined(__i386__)
#define TESSALOOM_HOST_TARGET "elf32-i386"
#elif defined(__aarch64__) && defined(__AARCH64EL__) && !defined(__ILP32__)
#define TESSALOOM_HOST_TARGET "elf64-littleaarch64"
#elif defined(__arm__) && defined(__ARMEL__) && defined(__ARM_EABI__) && defined(__ARM_PCS_VFP)
#define TESSALOOM_HOST_TARGET "elf32-littlearm"
#elif defined(__riscv) && __riscv_xlen == 64 && defined(__riscv_float_abi_double)
#define TESSALOOM_HOST_TARGET "elf64-littleriscv"
#elif defined(__powerpc64__) && defined(__LITTLE_ENDIAN__) && defined(_CALL_ELF) && _CALL_ELF == 2
#define TESSALOOM_HOST_TARGET "elf64-powerpcle"
// GNU ld refuses to link objects of release 6 with older ones and of 2008
// NaNs with legacy ones, and warns of abicalls objects linked with others.
#elif defined(__mips__) && defined(__MIPSEL__) && defined(__mips_abicalls) && defined(__mips_isa_rev) && \
    __mips_isa_rev >= 2 && __mips_isa_rev < 6 && !defined(__mips_nan2008)
#if _MIPS_SIM == _ABI64
#define TESSALOOM_HOST_TARGET "elf64-tradlittlemips"
#elif _MIPS_SIM == _ABIO32
#define TESSALOOM_HOST_TARGET "elf32-tradlittlemips"
#endif
#elif defined(__s390x__)
#define TESSALOOM_HOST_TARGET "elf64-s390"
#endif
#endif

#ifndef TESSALOOM_HOST_TARGET
#define TESSALOOM_HOST_TARGET ""
#endif
