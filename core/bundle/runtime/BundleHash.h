/* The hash that finds a path in one step, spelled once: the core makes a
   bundle's pilots and slots with these functions (bundle/PerfectHash.cpp)
   and the reader of BundleReader.h follows them with the same ones, so
   the two cannot drift apart. The header written for a bundle carries
   this file with TSLNAME replaced by the bundle's name. */
#pragma once

#include <stddef.h>
#include <stdint.h>

#include "BundleFormat.h"

/* A perfect hash in the manner of "hash and displace": a path's 64-bit
   hash picks a bucket, and the bucket's pilot, chosen when the bundle was
   made, sends each of its paths to a slot no other path has. */

static inline uint64_t TSLNAME_mix_(uint64_t h, uint64_t word)
{
    h = (h ^ word) * UINT64_C(0xBF58476D1CE4E5B9);
    return h ^ (h >> 31);
}

/* The hash of the `n` bytes at `p` under `seed`: 8 bytes at a time, read
   little-endian whatever the machine, each mixed in by a multiplication. */
static inline uint64_t TSLNAME_hash_(const unsigned char *p, size_t n, uint64_t seed)
{
    uint64_t h = seed ^ ((uint64_t)n * UINT64_C(0x9E3779B97F4A7C15));
    for (; n >= 8; n -= 8, p += 8)
        h = TSLNAME_mix_(h, TSLNAME_u64_(p));
    if (n > 0) {
        uint64_t word = 0;
        size_t i;
        for (i = 0; i < n; ++i)
            word |= (uint64_t)p[i] << (8 * i);
        h = TSLNAME_mix_(h, word);
    }
    h ^= h >> 33;
    h *= UINT64_C(0xFF51AFD7ED558CCD);
    return h ^ (h >> 33);
}

/* A number in [0, range) from the 32 bits of x (a multiplication and a
   shift, with no division). */
static inline uint32_t TSLNAME_scale_(uint32_t x, uint32_t range)
{
    return (uint32_t)(((uint64_t)x * range) >> 32);
}

/* The bucket of the hash `h` among `buckets`, from its high half. */
static inline uint32_t TSLNAME_bucket_(uint64_t h, uint32_t buckets)
{
    return TSLNAME_scale_((uint32_t)(h >> 32), buckets);
}

/* The slot among `slots` that the pilot `pilot` gives the hash `h`. */
static inline uint32_t TSLNAME_slot_(uint64_t h, uint32_t pilot, uint32_t slots)
{
    uint64_t mixed = (h ^ ((uint64_t)pilot * UINT64_C(0x9E3779B97F4A7C15))) * UINT64_C(0xD6E8FEB86659FD93);
    return TSLNAME_scale_((uint32_t)(mixed >> 32), slots);
}
