// The content-codings of HTTP a bundle stores its files in besides their
// stored form, ready to be sent as they are (--encodings): brotli, gzip and
// zstd made anew for each file, and a file's stored bytes taken as they
// are where HTTP takes them as a coding.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

#include "bundle/BundleLayout.h"

struct ZSTD_CCtx_s;

// The codings --encodings names: the ones a file is encoded in anew.
inline constexpr TCodingSet EncodableCodings = BitOf(TCoding::Br) | BitOf(TCoding::Gzip) | BitOf(TCoding::Zstd);

// The levels: for each coding the highest that still encodes a web
// application's files (swagger-ui-dist, 13 MB of JavaScript, CSS and their
// maps) at 5 MB/s or more on one core, since a change to any file makes
// the whole bundle again (docs/performance.md). brotli's quality 10 and 11
// shrink those files by another 6% and 8% in 5 and 13 times the time of
// 9; zstd's level 19 by another 5% in 3 times that of 15; gzip's level 9
// costs little more than 6. zstd's window is held within what RFC 9659 lets
// a decoder of HTTP ask for, 8 MiB.
inline constexpr int BrotliQuality = 9;
inline constexpr int GzipLevel = 9;
inline constexpr int ZstdCodingLevel = 15;
inline constexpr int ZstdCodingMaxWindowLog = 23;

// Whether this build encodes `coding`: brotli is left out of a build
// configured without its library (TESSALOOM_WITH_BROTLI off).
bool CanEncode(TCoding coding) noexcept;

// Encodes files one after another on one thread, keeping zstd's context
// between them.
class TEncoder {
public:
    // Throws EMemoryStreamError when zstd gives no context.
    TEncoder();
    ~TEncoder();
    TEncoder(const TEncoder&) = delete;
    TEncoder& operator=(const TEncoder&) = delete;

    // `size` bytes at `bytes` in `coding` (br, gzip or zstd, one this build
    // encodes) into `out`, which only ever grows; returns their number, or
    // 0 for a file too big for gzip's one call. Throws EMemoryStreamError
    // when the library fails, as Compress does.
    size_t Encode(TCoding coding, const uint8_t* bytes, size_t size, std::vector<uint8_t>& out);

private:
    ZSTD_CCtx_s* zstd_ = nullptr;
};

// The coding that a file's stored bytes are as they stand, where HTTP takes
// them as one: a zstd frame with no dictionary and a window of at most
// 8 MiB is "zstd", a zlib stream with no dictionary is "deflate" (RFC
// 9110, section 8.4.1.2). None for a file stored as it is, or a frame
// that does not fit.
std::optional<TCoding> StoredCoding(TBundleMethod method, const uint8_t* bytes, size_t size) noexcept;
