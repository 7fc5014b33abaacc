// The zstd dictionary of a bundle with many small files: trained over
// their starts when the bundle is made, stored once in the bundle, and
// every small file compressed with it (TSLNAME_METHOD_ZSTD_DICTIONARY). A
// small file alone gives zstd little to refer back to; with the words and
// phrases its neighbours share already known, it shrinks by a quarter and
// more (the C++ library's headers: docs/performance.md).
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "bundle/BundleInputs.h"

struct ZSTD_CDict_s;

// The files that are compressed with the dictionary, when the bundle has
// one: those of at most 128 KiB, the size up to which zstd itself tunes its
// levels for small inputs. A bigger file finds enough in itself.
inline constexpr uint64_t DictionaryFileLimit = 128 << 10;

constexpr bool TakesDictionary(int64_t size) noexcept
{
    return size > 0 && static_cast<uint64_t>(size) <= DictionaryFileLimit;
}

// A dictionary ready to compress with, shared by every thread (zstd only
// reads it).
class TZstdDictionary {
public:
    // `bytes` as a dictionary for frames of `level`. Throws
    // EMemoryStreamError when zstd gives no memory for it.
    TZstdDictionary(std::vector<uint8_t> bytes, int level);
    ~TZstdDictionary();
    TZstdDictionary(const TZstdDictionary&) = delete;
    TZstdDictionary& operator=(const TZstdDictionary&) = delete;

    // What the bundle stores.
    const std::vector<uint8_t>& Bytes() const noexcept { return bytes_; }
    const ZSTD_CDict_s* Prepared() const noexcept { return prepared_; }

private:
    std::vector<uint8_t> bytes_;
    ZSTD_CDict_s* prepared_ = nullptr;
};

// Trains the dictionary of `files` for frames of `level`: over the starts
// of the files TakesDictionary takes (about 2 MiB in all, from every file
// or from files spread evenly among them), each read once more (as
// SourceRead.h reads, so a file that changed is found out), leaving out
// those that zstd's fastest level does not shrink by an eighth. Returns
// none when too few files are left to learn from, or when the dictionary
// would not save its own size on those starts. The same files give the
// same dictionary, on every machine. Throws what reading a file throws,
// EMemoryStreamError.
std::unique_ptr<TZstdDictionary> TrainZstdDictionary(const std::vector<TBundleFile>& files, int level);
