// The table that finds a stored path in one step: a perfect hash made when
// the bundle is built, in the manner of "hash and displace". Each path's
// 64-bit hash picks a bucket; each bucket has a pilot, chosen at build time
// so that the slot its pilot gives every path of the bucket is a slot no
// other path has. A lookup is one hash, one pilot, one slot and a
// comparison of the path found there. The run-time header
// (bundle/lookup/LookupHeader.cpp) spells the same arithmetic in C; the
// tests hold the two together by looking every path up in a linked program.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

// The hash of `text` under `seed`: 8 bytes at a time, read little-endian
// whatever the machine, each mixed in by a multiplication.
uint64_t BundleHash(std::string_view text, uint64_t seed) noexcept;

// A number in [0, range) from the high bits of `x` (Lemire's multiply and
// shift, with no division).
inline uint32_t ScaleToRange(uint32_t x, uint32_t range) noexcept
{
    return static_cast<uint32_t>((uint64_t{x} * range) >> 32);
}

inline uint32_t BucketOf(uint64_t hash, uint32_t buckets) noexcept
{
    return ScaleToRange(static_cast<uint32_t>(hash >> 32), buckets);
}

inline uint32_t SlotOf(uint64_t hash, uint32_t pilot, uint32_t slots) noexcept
{
    const uint64_t mixed = (hash ^ (pilot * 0x9E3779B97F4A7C15ULL)) * 0xD6E8FEB86659FD93ULL;
    return ScaleToRange(static_cast<uint32_t>(mixed >> 32), slots);
}

// A slot that holds no path.
inline constexpr uint32_t EmptySlot = 0xFFFFFFFF;

struct TPerfectHash {
    uint64_t Seed = 0;
    std::vector<uint32_t> Pilots; // one per bucket
    std::vector<uint32_t> Slots;  // the index of the key in each slot, or EmptySlot
};

// The table for `keys`, which are all different. Tries seeds in turn until
// one gives every bucket a pilot; the result depends on the keys only.
TPerfectHash BuildPerfectHash(const std::vector<std::string_view>& keys);
