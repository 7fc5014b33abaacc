/* How the reader is spelled so that one text is C and C++ alike and a
   strict project takes it as it is: no warning from gcc or clang under
   -Wall -Wextra -pedantic -Wshadow -Wconversion -Wsign-conversion
   -Wcast-qual -Wold-style-cast -Wzero-as-null-pointer-constant
   -Wuseless-cast -Wundef, in C99 to C2x and C++98 to C++20, on 32-bit and
   64-bit machines. BundleFormat.h includes it, so the other files have it
   too, and the header written for a bundle carries it first, with TSLNAME
   replaced by the bundle's name. The rules it leaves to the code: every
   parameter and local name ends in '_', so that no program's global is
   shadowed by it, whatever its name; a cast stands only between types
   that differ on every machine, as g++ calls one between the same types
   useless; and no 64-bit literal is written. */
#pragma once

#include <limits.h>
#include <stddef.h>
#include <stdint.h>

/* A cast, C's own in C and the C++ cast of its kind in C++:
   TSLNAME_CAST_ between numbers and from void *, TSLNAME_PTR_CAST_ between
   pointers to other types, TSLNAME_CONST_CAST_ taking const away, which C
   does through an integer so that -Wcast-qual sees no pointer lose it. */
#ifdef __cplusplus
#define TSLNAME_CAST_(type, value) static_cast<type>(value)
#define TSLNAME_PTR_CAST_(type, value) reinterpret_cast<type>(value)
#define TSLNAME_CONST_CAST_(type, value) const_cast<type>(value)
#else
#define TSLNAME_CAST_(type, value) ((type)(value))
#define TSLNAME_PTR_CAST_(type, value) ((type)(value))
#define TSLNAME_CONST_CAST_(type, value) ((type)(uintptr_t)(value))
#endif

/* The null pointer: nullptr from C++11 on, as C++'s NULL is a 0 to clang's
   -Wzero-as-null-pointer-constant. */
#if defined(__cplusplus) && __cplusplus >= 201103L
#define TSLNAME_NULL_ nullptr
#else
#define TSLNAME_NULL_ NULL
#endif

/* A 64-bit constant from its high and low 32 bits: C++98 has no 64-bit
   literal, and UINT64_C writes one on a 32-bit machine (-Wlong-long). */
#define TSLNAME_U64_(high, low) (TSLNAME_CAST_(uint64_t, high) << 32 | (low))

/* Whether size_t holds 64 bits, and whether unsigned int and unsigned
   long hold every size_t: where they do, a conversion needs no cast (and
   g++ would call one useless where the types are the same). gcc and clang
   tell the sizes themselves; else SIZE_MAX tells, which C++ before C++11
   may lack (mingw-w64 has it from C++11 on). Where nothing tells, every
   conversion is a cast, which is right whatever the widths. */
#if defined(__SIZEOF_SIZE_T__) && defined(__SIZEOF_INT__) && defined(__SIZEOF_LONG__)
#define TSLNAME_SIZE_HOLDS_64_ (__SIZEOF_SIZE_T__ >= 8)
#define TSLNAME_UINT_HOLDS_SIZE_ (__SIZEOF_INT__ >= __SIZEOF_SIZE_T__)
#define TSLNAME_ULONG_HOLDS_SIZE_ (__SIZEOF_LONG__ >= __SIZEOF_SIZE_T__)
#elif defined(SIZE_MAX)
#define TSLNAME_SIZE_HOLDS_64_ (SIZE_MAX > 0xFFFFFFFFu)
#define TSLNAME_UINT_HOLDS_SIZE_ (UINT_MAX >= SIZE_MAX)
#define TSLNAME_ULONG_HOLDS_SIZE_ (ULONG_MAX >= SIZE_MAX)
#else
#define TSLNAME_SIZE_HOLDS_64_ 0
#define TSLNAME_UINT_HOLDS_SIZE_ 0
#define TSLNAME_ULONG_HOLDS_SIZE_ 0
#endif

/* A 64-bit number as a size_t: as it is where size_t holds 64 bits; else
   its low half, which is all a bundle that fits in the memory of a 32-bit
   program can need. */
#if TSLNAME_SIZE_HOLDS_64_
#define TSLNAME_TO_SIZE_(value) (value)
#else
#define TSLNAME_TO_SIZE_(value) TSLNAME_CAST_(size_t, value)
#endif
