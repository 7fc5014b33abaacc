// Making the table that finds a stored path in one step, when the bundle
// is built: a perfect hash in the manner of "hash and displace". Each
// path's 64-bit hash picks a bucket; each bucket gets a pilot, chosen here
// so that the slot its pilot gives every path of the bucket is a slot no
// other path has. The hash and the arithmetic of buckets and slots are the
// run-time reader's, spelled once in C in bundle/runtime/BundleHash.h
// (under the placeholder name TSLNAME); a lookup is there too, in
// bundle/runtime/BundleReader.h.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

#include "bundle/runtime/BundleHash.h"

// The hash of `text` under `seed`.
inline uint64_t BundleHash(std::string_view text, uint64_t seed) noexcept
{
    return TSLNAME_hash_(reinterpret_cast<const unsigned char*>(text.data()), text.size(), seed);
}

inline uint32_t BucketOf(uint64_t hash, uint32_t buckets) noexcept
{
    return TSLNAME_bucket_(hash, buckets);
}

inline uint32_t SlotOf(uint64_t hash, uint32_t pilot, uint32_t slots) noexcept
{
    return TSLNAME_slot_(hash, pilot, slots);
}

// A slot that holds no path.
inline constexpr uint32_t EmptySlot = TSLNAME_EMPTY_SLOT;

struct TPerfectHash {
    uint64_t Seed = 0;
    std::vector<uint32_t> Pilots; // one per bucket
    std::vector<uint32_t> Slots;  // the index of the key in each slot, or EmptySlot
};

// The table for `keys`, which are all different. Tries seeds in turn until
// one gives every bucket a pilot; the result depends on the keys only.
TPerfectHash BuildPerfectHash(const std::vector<std::string_view>& keys);
