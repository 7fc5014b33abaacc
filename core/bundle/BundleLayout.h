// Laying out a bundle's bytes: one read-only block of the head, the file
// table, the pilots and slots of the perfect hash, the coding table, the
// paths, the strings (media types, entity tags) and the files' bytes in
// their stored form and their content-codings, every offset counted from
// its start. Where each part and field lies, the numbers of the methods
// and codings and the alignment are stated once, in C, in
// bundle/runtime/BundleFormat.h, which the run-time reader reads the block
// by; here they are spelled under the placeholder name TSLNAME that the
// header for a bundle replaces.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "bundle/BundleInputs.h"
#include "bundle/runtime/BundleFormat.h"
#include "platform/Platform.h"

enum class TBundleMethod : uint32_t {
    Stored = TSLNAME_METHOD_STORED,
    Zstd = TSLNAME_METHOD_ZSTD,
    Zlib = TSLNAME_METHOD_ZLIB,
    ZstdDictionary = TSLNAME_METHOD_ZSTD_DICTIONARY,
};

// A content-coding of HTTP: its bit in a file's coding set.
enum class TCoding : uint32_t {
    Br = TSLNAME_CODING_BR,
    Gzip = TSLNAME_CODING_GZIP,
    Zstd = TSLNAME_CODING_ZSTD,
    Deflate = TSLNAME_CODING_DEFLATE,
};
inline constexpr size_t CodingCount = TSLNAME_CODING_COUNT;
// In the order of their bits, which is the order of a file's records.
inline constexpr TCoding Codings[CodingCount] = {TCoding::Br, TCoding::Gzip, TCoding::Zstd, TCoding::Deflate};
using TCodingSet = uint32_t; // a bit for each coding

constexpr TCodingSet BitOf(TCoding coding) noexcept
{
    return static_cast<TCodingSet>(coding);
}

// "br", "gzip", "zstd", "deflate": as HTTP names it.
std::string_view CodingName(TCoding coding) noexcept;

// Bytes of one file that the block holds, and where the writer finds them:
// in the spill file, or (for the stored bytes of a file stored as it is)
// in the file itself.
struct TPiece {
    uint64_t Size = 0;
    uint64_t SpillOffset = 0;
    bool Spilled = false;
};

// How one file is held.
struct TStoredFile {
    TBundleMethod Method = TBundleMethod::Stored;
    TPiece Stored;                       // its stored bytes
    Platform::TSha256Digest Sha256{};    // of the original's bytes
    TCodingSet CodingSet = 0;            // the codings it has
    TCodingSet StoredCodings = 0;        // those of them that its stored bytes are
    std::array<TPiece, CodingCount> Coded; // the others' bytes, by the codings' order
};

inline constexpr uint64_t BundleDataAlignment = TSLNAME_DATA_ALIGNMENT;

// One run of bytes of the data: a file's stored bytes (Coding -1) or a
// coding's (its index in Codings), at its offset in the block.
struct TPlacedPiece {
    size_t File;
    int Coding;
    uint64_t Offset;
};

struct TBundleLayout {
    // The header, the tables and the dictionary, padded to where the first
    // file's data starts.
    std::string Head;
    std::vector<TPlacedPiece> Pieces; // in the order of their offsets
    uint64_t Size = 0;                // of the whole block
};

// The piece of `file` that `placed` names.
const TPiece& PieceOf(const TStoredFile& file, const TPlacedPiece& placed) noexcept;

// Lays the bundle out: the tables for `inputs`' files stored as `stored`
// says, of the media types `types` (one for each file), with their
// modification times when `withTimes` (else 0, so the same files give the
// same bytes whenever they were written), and the zstd `dictionary` the
// files of TSLNAME_METHOD_ZSTD_DICTIONARY were made with (empty for none),
// which goes into the head. Throws ETooLarge when the paths and strings
// take more than 4 GiB.
TBundleLayout LayOutBundle(const TBundleInputs& inputs, const std::vector<TStoredFile>& stored,
                           const std::vector<std::string_view>& types, bool withTimes,
                           const std::vector<uint8_t>& dictionary = {});
