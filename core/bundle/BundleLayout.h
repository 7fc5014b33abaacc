// Laying out a bundle's bytes: one read-only block of the head, the file
// table, the pilots and slots of the perfect hash, the paths and the
// files' bytes, every offset counted from its start. Where each part and
// field lies, the numbers of the methods and the alignment are stated once,
// in C, in bundle/runtime/BundleFormat.h, which the run-time reader reads
// the block by; here they are spelled under the placeholder name TSLNAME
// that the header for a bundle replaces.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "bundle/BundleInputs.h"
#include "bundle/runtime/BundleFormat.h"

enum class TBundleMethod : uint32_t {
    Stored = TSLNAME_METHOD_STORED,
    Zstd = TSLNAME_METHOD_ZSTD,
    Zlib = TSLNAME_METHOD_ZLIB,
};

// How one file is stored.
struct TStoredFile {
    TBundleMethod Method = TBundleMethod::Stored;
    uint64_t StoredSize = 0;  // the bytes in the bundle
    uint64_t SpillOffset = 0; // where compressed bytes wait in the spill file
};

inline constexpr uint64_t BundleDataAlignment = TSLNAME_DATA_ALIGNMENT;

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
