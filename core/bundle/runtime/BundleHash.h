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

static inline uint64_t TSLNAME_mix_(uint64_t h_, uint64_t word_)
{
    h_ = (h_ ^ word_) * TSLNAME_U64_(0xBF58476Du, 0x1CE4E5B9u);
    return h_ ^ (h_ >> 31);
}

/* The hash of the `n_` bytes at `p_` under `seed_`: 8 bytes at a time, read
   little-endian whatever the machine, each mixed in by a multiplication. */
static inline uint64_t TSLNAME_hash_(const unsigned char *p_, size_t n_, uint64_t seed_)
{
    uint64_t h_ = seed_ ^ (n_ * TSLNAME_U64_(0x9E3779B9u, 0x7F4A7C15u));
    for (; n_ >= 8; n_ -= 8, p_ += 8)
        h_ = TSLNAME_mix_(h_, TSLNAME_u64_(p_));
    if (n_ > 0) {
        uint64_t word_ = 0;
        size_t i_;
        for (i_ = 0; i_ < n_; ++i_)
            word_ |= TSLNAME_CAST_(uint64_t, p_[i_]) << (8 * i_);
        h_ = TSLNAME_mix_(h_, word_);
    }
    h_ ^= h_ >> 33;
    h_ *= TSLNAME_U64_(0xFF51AFD7u, 0xED558CCDu);
    return h_ ^ (h_ >> 33);
}

/* A number in [0, range_) from the 32 bits of x_ (a multiplication and a
   shift, with no division). */
static inline uint32_t TSLNAME_scale_(uint32_t x_, uint32_t range_)
{
    return TSLNAME_CAST_(uint32_t, (TSLNAME_CAST_(uint64_t, x_) * range_) >> 32);
}

/* The bucket of the hash `h_` among `buckets_`, from its high half. */
static inline uint32_t TSLNAME_bucket_(uint64_t h_, uint32_t buckets_)
{
    return TSLNAME_scale_(TSLNAME_CAST_(uint32_t, h_ >> 32), buckets_);
}

/* The slot among `slots_` that the pilot `pilot_` gives the hash `h_`. */
static inline uint32_t TSLNAME_slot_(uint64_t h_, uint32_t pilot_, uint32_t slots_)
{
    uint64_t mixed_ = (h_ ^ (TSLNAME_CAST_(uint64_t, pilot_) * TSLNAME_U64_(0x9E3779B9u, 0x7F4A7C15u))) *
                      TSLNAME_U64_(0xD6E8FEB8u, 0x6659FD93u);
    return TSLNAME_scale_(TSLNAME_CAST_(uint32_t, mixed_ >> 32), slots_);
}
