// Compressing a bundle's files one by one, before the bundle is written
// (bundle/FilePreparation.h): the compressed bytes wait in a spill file
// beside the output (else in the system's temporary folder), so memory
// holds at most one file per thread, never the whole bundle.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "bundle/BundleLayout.h"
#include "options/Options.h"
#include "io/FileReader.h"
#include "io/FileStream.h"
#include "save/TemporaryFile.h"

enum class TBundleCompression { None, Zstd, Zlib };

// The compressions of --compress's words, in their order in the option
// table, which also gives each one's levels.
inline constexpr TBundleCompression CompressionWords[] = {TBundleCompression::Zstd, TBundleCompression::Zlib};

// The levels `compression` (not None) takes after --compress's word, and
// the one it has without, from the option table. zstd's default is chosen
// on bench/bundle's corpora, the C++ library's headers and two web
// applications (docs/bundles.md); zlib's is zlib's own.
const TWordLevels& LevelsOf(TBundleCompression compression) noexcept;

// A file keeps its compressed form only when that saves at least an eighth;
// else it is stored as it is, and read in place. The same holds for each
// of its content-codings.
bool WorthCompressing(uint64_t size, uint64_t compressedSize) noexcept;

// zstd frames never need a window of more than 8 MiB, what RFC 9659 lets
// a decoder of HTTP ask for: a frame without the dictionary is then a
// "zstd" coding as it stands, and a stream of any file holds at most that.
inline constexpr int BundleZstdMaxWindowLog = 23;

struct ZSTD_CCtx_s;
class TZstdDictionary;

// What Compress made: its size (0 when the file is not compressed: too
// big for zlib's one call) and how the file is stored in it.
struct TPacked {
    size_t Size = 0;
    TBundleMethod Method = TBundleMethod::Stored;
};

// Compresses files for --compress one after another on one thread,
// keeping zstd's context between them.
class TCompressor {
public:
    // `compression` is not None; `level` is in its LevelsOf range. Throws
    // EMemoryStreamError when zstd gives no context.
    TCompressor(TBundleCompression compression, int level);
    ~TCompressor();
    TCompressor(const TCompressor&) = delete;
    TCompressor& operator=(const TCompressor&) = delete;

    // `size` bytes at `bytes` compressed into `out`, which only ever grows
    // (a vector zeroes what it grows by), as one zstd frame with its
    // checksum (with `dictionary`'s when it is given) or one zlib stream.
    // Throws EMemoryStreamError when the library fails: a file stored as it
    // is for want of memory would make the bundle's bytes depend on the
    // memory and the threads of the run.
    TPacked Compress(const uint8_t* bytes, size_t size, std::vector<uint8_t>& out,
                     const TZstdDictionary* dictionary = nullptr);

    // Whether zstd's fastest level saves less than a sixteenth on a few
    // pieces of the `size` bytes at `bytes` (all of them up to 48 KiB):
    // such a file would not save the eighth that keeps it compressed, and
    // a high level spends as long on bytes that do not shrink as on those
    // that do (level 14 took 17 MB/s on random bytes, level 1 770). A file
    // of less than ProbedFrom bytes is always compressed. Only for zstd;
    // throws EMemoryStreamError when zstd fails.
    static constexpr size_t ProbedFrom = 8 << 10;
    bool LooksIncompressible(const uint8_t* bytes, size_t size);

private:
    TBundleCompression compression_;
    int level_;
    ZSTD_CCtx_s* context_ = nullptr;
    std::vector<uint8_t> probe_;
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
