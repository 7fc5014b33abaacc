// The bytes of a bundle, as the run-time header reads them: one read-only
// block, every offset counted from its start, so nothing needs relocating.
// Every number is little-endian, read byte by byte, so the block means the
// same to every machine.
//
//   header   64 bytes
//     0  "TSLBNDL1"
//     8  u32 files            12 u32 buckets        16 u32 slots    20 u32 0
//     24 u64 hash seed        32 u64 file table     40 u64 pilots
//     48 u64 slot table       56 u64 paths
//   file table    48 bytes a file, in path order
//     0  u64 data offset      8  u64 stored size    16 u64 size
//     24 i64 modified (s)     32 u32 path offset    36 u32 path length
//     40 u32 method (0 stored as it is, 1 zstd, 2 zlib)  44 u32 0
//   pilots        u32 a bucket   (bundle/PerfectHash.h)
//   slot table    u32 a slot: a file's index, or 0xFFFFFFFF
//   paths         each followed by a NUL
//   data          each file's stored bytes at an offset aligned to 16
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "bundle/BundleInputs.h"

enum class TBundleMethod : uint32_t { Stored = 0, Zstd = 1, Zlib = 2 };

// How one file is stored.
struct TStoredFile {
    TBundleMethod Method = TBundleMethod::Stored;
    uint64_t StoredSize = 0;  // the bytes in the bundle
    uint64_t SpillOffset = 0; // where compressed bytes wait in the spill file
};

inline constexpr uint64_t BundleHeaderSize = 64, BundleEntrySize = 48, BundleDataAlignment = 16;

struct TBundleLayout {
    // The header and the tables, padded to where the first file's data starts.
    std::string Head;
    std::vector<uint64_t> DataOffsets; // of each file
    uint64_t Size = 0;                 // of the whole block
};

// Lays the bundle out: the tables for `inputs`' files stored as `stored`
// says, with their modification times when `withTimes` (else 0, so the same
// files give the same bytes whenever they were written). Throws
// ETooLarge when the paths take more than 4 GiB.
TBundleLayout LayOutBundle(const TBundleInputs& inputs, const std::vector<TStoredFile>& stored, bool withTimes);
