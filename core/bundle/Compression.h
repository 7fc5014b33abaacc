// Compressing a bundle's files one by one, before the bundle is written
// (bundle/FilePreparation.h): the compressed bytes wait in a spill file
// beside the output (else in the system's temporary folder), so memory
// holds at most one file per thread, never the whole bundle.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "bundle/BundleLayout.h"
#include "io/FileReader.h"
#include "io/FileStream.h"
#include "save/TemporaryFile.h"

enum class TBundleCompression { None, Zstd, Zlib };

// The zstd level: 3, zstd's default. On bench/bundle's files it comes within
// 2% of rcc's size at rcc's level (14) in a fraction of rcc's time, and
// decompresses nearly as fast as level 1, which misses that 2%. Higher
// levels shrink source-like text more, but compress ten times slower and
// decompress word-like text more slowly (docs/performance.md). The zlib
// level is zlib's default.
inline constexpr int BundleZstdLevel = 3;
inline constexpr int BundleZlibLevel = 6;

// A file keeps its compressed form only when that saves at least an eighth;
// else it is stored as it is, and read in place. The same holds for each
// of its content-codings.
bool WorthCompressing(uint64_t size, uint64_t compressedSize) noexcept;

struct ZSTD_CCtx_s;

// Compresses files for --compress one after another on one thread,
// keeping zstd's context between them.
class TCompressor {
public:
    // `compression` is not None. Throws EMemoryStreamError when zstd gives
    // no context.
    explicit TCompressor(TBundleCompression compression);
    ~TCompressor();
    TCompressor(const TCompressor&) = delete;
    TCompressor& operator=(const TCompressor&) = delete;

    // `size` bytes at `bytes` compressed into `out`, which only ever grows
    // (a vector zeroes what it grows by); returns the compressed size, or 0
    // when the library fails.
    size_t Compress(const uint8_t* bytes, size_t size, std::vector<uint8_t>& out);
    // How a file is stored in what Compress gives.
    TBundleMethod Method() const noexcept;

private:
    TBundleCompression compression_;
    ZSTD_CCtx_s* context_ = nullptr;
};

// A temporary file that holds compressed files until the bundle is
// written, removed when it goes (and by an interrupt). It lies beside the
// output, on the disk the bundle goes to, where that folder takes a new
// file; else (the output is standard output, a device or a pipe, or its
// folder is read-only or full) in the system's temporary folder. Its
// errors name the output and the folder, never the spill's own name,
// which the user never gave: "Stream write error: out.o: a temporary file
// in /tmp: No space left on device".
class TSpillFile {
public:
    // Creates the file for the bundle `output` ("-" is standard output).
    // Throws EFCreateError naming the output.
    explicit TSpillFile(const std::string& output);
    ~TSpillFile();
    TSpillFile(const TSpillFile&) = delete;
    TSpillFile& operator=(const TSpillFile&) = delete;

    // Appends `count` bytes; returns the offset they start at. Throws
    // EWriteError, also once anything has been read, and with the first
    // failure's detail once a write has failed.
    uint64_t Append(const void* bytes, size_t count);
    // Reads `count` bytes at `offset` into `buffer`, once every Append is
    // done. Throws EWriteError when the writing did not complete or the
    // reading fails.
    void ReadAt(uint64_t offset, void* buffer, size_t count);

    const std::string& Path() const noexcept { return file_.Path(); }

private:
    TTemporaryFile file_;
    std::string shown_;   // "out.o: a temporary file in out", for messages
    std::string failure_; // the detail of the first write that failed
    std::unique_ptr<TFileStream> writer_;
    std::unique_ptr<TFileReader> reader_;
    uint64_t size_ = 0;
};
