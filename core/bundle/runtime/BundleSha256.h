/* SHA-256 (FIPS 180-4) and the entity tag made of it, for the reader of a
   bundle on the disk (BundleDisk.h), which hashes a file when it is first
   asked for its hash or its tag: so a file read from the disk has the
   hash and the tag the embedded bundle gives the same bytes. The core
   makes its tags with TSLNAME_tag_ too (bundle/EntityTag.cpp); its hashes
   come from the system's library. The header written for a bundle read
   from the disk carries this file with TSLNAME replaced. */
#pragma once

#include <stddef.h>
#include <stdint.h>
#include <string.h>

#include "BundleSpelling.h"

#define TSLNAME_SHA256_BLOCK_ 64

/* A hash being fed: its state, the bytes fed so far, and those of a block
   not yet full. */
typedef struct TSLNAME_sha256_ {
    uint32_t TSLNAME_h_[8];
    uint64_t TSLNAME_fed_;
    unsigned char TSLNAME_block_[TSLNAME_SHA256_BLOCK_];
} TSLNAME_sha256_;

static inline void TSLNAME_sha256_start_(TSLNAME_sha256_ *s_)
{
    static const uint32_t start_[8] = {0x6a09e667u, 0xbb67ae85u, 0x3c6ef372u, 0xa54ff53au,
                                       0x510e527fu, 0x9b05688cu, 0x1f83d9abu, 0x5be0cd19u};
    memcpy(s_->TSLNAME_h_, start_, sizeof start_);
    s_->TSLNAME_fed_ = 0;
}

static inline uint32_t TSLNAME_rotate_(uint32_t x_, unsigned n_)
{
    return x_ >> n_ | x_ << (32 - n_);
}

/* Mixes the 64 bytes at `p_` into the state. */
static inline void TSLNAME_sha256_block_(TSLNAME_sha256_ *s_, const unsigned char *p_)
{
    static const uint32_t k_[64] = {
        0x428a2f98u, 0x71374491u, 0xb5c0fbcfu, 0xe9b5dba5u, 0x3956c25bu, 0x59f111f1u, 0x923f82a4u, 0xab1c5ed5u,
        0xd807aa98u, 0x12835b01u, 0x243185beu, 0x550c7dc3u, 0x72be5d74u, 0x80deb1feu, 0x9bdc06a7u, 0xc19bf174u,
        0xe49b69c1u, 0xefbe4786u, 0x0fc19dc6u, 0x240ca1ccu, 0x2de92c6fu, 0x4a7484aau, 0x5cb0a9dcu, 0x76f988dau,
        0x983e5152u, 0xa831c66du, 0xb00327c8u, 0xbf597fc7u, 0xc6e00bf3u, 0xd5a79147u, 0x06ca6351u, 0x14292967u,
        0x27b70a85u, 0x2e1b2138u, 0x4d2c6dfcu, 0x53380d13u, 0x650a7354u, 0x766a0abbu, 0x81c2c92eu, 0x92722c85u,
        0xa2bfe8a1u, 0xa81a664bu, 0xc24b8b70u, 0xc76c51a3u, 0xd192e819u, 0xd6990624u, 0xf40e3585u, 0x106aa070u,
        0x19a4c116u, 0x1e376c08u, 0x2748774cu, 0x34b0bcb5u, 0x391c0cb3u, 0x4ed8aa4au, 0x5b9cca4fu, 0x682e6ff3u,
        0x748f82eeu, 0x78a5636fu, 0x84c87814u, 0x8cc70208u, 0x90befffau, 0xa4506cebu, 0xbef9a3f7u, 0xc67178f2u};
    uint32_t w_[64], v_[8];
    unsigned i_;
    for (i_ = 0; i_ < 16; ++i_)
        w_[i_] = TSLNAME_CAST_(uint32_t, p_[4 * i_]) << 24 | TSLNAME_CAST_(uint32_t, p_[4 * i_ + 1]) << 16 |
                 TSLNAME_CAST_(uint32_t, p_[4 * i_ + 2]) << 8 | TSLNAME_CAST_(uint32_t, p_[4 * i_ + 3]);
    for (; i_ < 64; ++i_)
        w_[i_] = w_[i_ - 16] +
                 (TSLNAME_rotate_(w_[i_ - 15], 7) ^ TSLNAME_rotate_(w_[i_ - 15], 18) ^ w_[i_ - 15] >> 3) +
                 w_[i_ - 7] + (TSLNAME_rotate_(w_[i_ - 2], 17) ^ TSLNAME_rotate_(w_[i_ - 2], 19) ^ w_[i_ - 2] >> 10);
    memcpy(v_, s_->TSLNAME_h_, sizeof v_);
    for (i_ = 0; i_ < 64; ++i_) {
        const uint32_t t1_ = v_[7] +
                             (TSLNAME_rotate_(v_[4], 6) ^ TSLNAME_rotate_(v_[4], 11) ^ TSLNAME_rotate_(v_[4], 25)) +
                             ((v_[4] & v_[5]) ^ (~v_[4] & v_[6])) + k_[i_] + w_[i_];
        const uint32_t t2_ = (TSLNAME_rotate_(v_[0], 2) ^ TSLNAME_rotate_(v_[0], 13) ^ TSLNAME_rotate_(v_[0], 22)) +
                             ((v_[0] & v_[1]) ^ (v_[0] & v_[2]) ^ (v_[1] & v_[2]));
        memmove(v_ + 1, v_, 7 * sizeof v_[0]);
        v_[4] += t1_;
        v_[0] = t1_ + t2_;
    }
    for (i_ = 0; i_ < 8; ++i_)
        s_->TSLNAME_h_[i_] += v_[i_];
}

/* Feeds the `n_` bytes at `p_`. */
static inline void TSLNAME_sha256_feed_(TSLNAME_sha256_ *s_, const unsigned char *p_, size_t n_)
{
    size_t held_ = TSLNAME_TO_SIZE_(s_->TSLNAME_fed_ % TSLNAME_SHA256_BLOCK_);
    s_->TSLNAME_fed_ += n_;
    while (n_ > 0) {
        size_t take_ = TSLNAME_SHA256_BLOCK_ - held_;
        if (take_ > n_)
            take_ = n_;
        if (held_ == 0 && take_ == TSLNAME_SHA256_BLOCK_) {
            TSLNAME_sha256_block_(s_, p_);
        } else {
            memcpy(s_->TSLNAME_block_ + held_, p_, take_);
            if (held_ + take_ == TSLNAME_SHA256_BLOCK_)
                TSLNAME_sha256_block_(s_, s_->TSLNAME_block_);
        }
        held_ = (held_ + take_) % TSLNAME_SHA256_BLOCK_;
        p_ += take_;
        n_ -= take_;
    }
}

/* Ends the hash, its 32 bytes into `out_`. */
static inline void TSLNAME_sha256_end_(TSLNAME_sha256_ *s_, unsigned char *out_)
{
    const uint64_t bits_ = s_->TSLNAME_fed_ * 8;
    unsigned char tail_[TSLNAME_SHA256_BLOCK_ + 8];
    size_t held_ = TSLNAME_TO_SIZE_(s_->TSLNAME_fed_ % TSLNAME_SHA256_BLOCK_), pad_, i_;
    pad_ = (held_ < 56 ? 56u : 120u) - held_;
    memset(tail_, 0, sizeof tail_);
    tail_[0] = 0x80;
    for (i_ = 0; i_ < 8; ++i_)
        tail_[pad_ + i_] = TSLNAME_CAST_(unsigned char, bits_ >> (56 - 8 * i_));
    TSLNAME_sha256_feed_(s_, tail_, pad_ + 8);
    for (i_ = 0; i_ < 32; ++i_)
        out_[i_] = TSLNAME_CAST_(unsigned char, s_->TSLNAME_h_[i_ / 4] >> (24 - 8 * (i_ % 4)));
}

/* The bytes of the hash a tag is made of: 128 bits, 22 characters. */
#define TSLNAME_TAG_HASH_BYTES 16
/* A tag's characters: the quotes, the hash's, and a NUL. */
#define TSLNAME_TAG_BYTES 25

/* The strong entity tag of bytes whose SHA-256 is `sha256_`, for an ETag
   header: the first TSLNAME_TAG_HASH_BYTES of the hash in base64url (RFC
   4648, section 5) without padding, which a quoted tag takes with no '+',
   '/' or '=', between quotes; TSLNAME_TAG_BYTES into `out_`, its NUL too. */
static inline void TSLNAME_tag_(const unsigned char *sha256_, char *out_)
{
    static const char alphabet_[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-_";
    uint32_t bits_ = 0;
    unsigned held_ = 0;
    size_t i_, at_ = 0;
    out_[at_++] = '"';
    for (i_ = 0; i_ < TSLNAME_TAG_HASH_BYTES; ++i_) {
        bits_ = (bits_ << 8 | TSLNAME_CAST_(uint32_t, sha256_[i_])) & 0xFFFFu;
        for (held_ += 8; held_ >= 6;) {
            held_ -= 6;
            out_[at_++] = alphabet_[(bits_ >> held_) & 0x3F];
        }
    }
    out_[at_++] = alphabet_[(bits_ << (6 - held_)) & 0x3F];
    out_[at_++] = '"';
    out_[at_] = '\0';
}
