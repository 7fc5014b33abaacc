/*
 * Encodes a file's bytes in HTTP's codings, and recognizes stored bytes that already are one. Each
 * encoding path grows the caller's buffer to the library's worst case, makes one call and returns
 * the length used, which can be less than the buffer's size. A length of 0 means that no coding
 * was made, while a library's failure throws.
 */
#include "bundle/ContentCodings.h"

#include <algorithm>

#include <zlib.h>
#define ZSTD_STATIC_LINKING_ONLY // ZSTD_getFrameHeader: is the frame one HTTP takes?
#include <zstd.h>
#ifdef TESSALOOM_WITH_BROTLI
#include <brotli/encode.h>
#endif

#include "bundle/CodecFailure.h"
#include "io/StreamErrors.h"

namespace {

// The largest window a zstd coding of HTTP may need (RFC 9659, section 3).
constexpr uint64_t HttpZstdWindow = uint64_t{1} << ZstdCodingMaxWindowLog;

#ifdef TESSALOOM_WITH_BROTLI
size_t Brotli(const uint8_t* bytes, size_t size, std::vector<uint8_t>& out)
{
    size_t n = BrotliEncoderMaxCompressedSize(size);
    // The library answers 0 when the bound does not fit a size_t.
    if (n == 0)
        return 0;
    if (out.size() < n)
        out.resize(n);
    // `n` goes in as the room in `out` and comes back as the bytes written.
    if (!BrotliEncoderCompress(BrotliQuality, BROTLI_DEFAULT_WINDOW, BROTLI_MODE_GENERIC, size, bytes, &n,
                               out.data()))
        CodecFailed("brotli failed");
    return n;
}
#endif

// RFC 1952's member, as zlib writes it with window bits 31: its header
// says no name, no time and, whatever the system, an unknown one (zlib
// would write its own system's number), so that every build writes the
// same bytes.
size_t Gzip(const uint8_t* bytes, size_t size, std::vector<uint8_t>& out)
{
    if (size > UINT32_MAX)
        return 0; // one call of deflate takes a 32-bit count
    z_stream stream{};
    // 31 is 15, a window of 32 KiB, plus 16, which asks for gzip's wrapper instead of zlib's.
    if (const int result = deflateInit2(&stream, GzipLevel, Z_DEFLATED, 31, 8, Z_DEFAULT_STRATEGY); result != Z_OK)
        CodecFailed(zError(result));
    gz_header header{};
    header.os = 255;
    const uLong bound = deflateBound(&stream, static_cast<uLong>(size)) + 32;
    if (out.size() < bound)
        out.resize(bound);
    stream.next_in = const_cast<Bytef*>(bytes);
    stream.avail_in = static_cast<uInt>(size);
    stream.next_out = out.data();
    // Near 4 GiB of input the bound can pass 32 bits; a plain cast would wrap it to a small count.
    stream.avail_out = static_cast<uInt>(std::min<uLong>(bound, UINT32_MAX));
    // The header has to be set before the first deflate, which writes it. Only Z_STREAM_END says
    // that everything, the trailer included, fitted.
    const bool done = deflateSetHeader(&stream, &header) == Z_OK && deflate(&stream, Z_FINISH) == Z_STREAM_END;
    const size_t n = stream.total_out;
    // Runs before the throw below, so a failure frees zlib's state too; total_out is read before
    // it.
    deflateEnd(&stream);
    if (!done)
        CodecFailed("zlib failed");
    return n;
}

bool IsZlibStream(const uint8_t* bytes, size_t size) noexcept
{
    if (size < 2)
        return false;
    const unsigned cmf = bytes[0], flg = bytes[1];
    // For the bytes 78 9C: the low half of 78 is 8, deflate; the high half is 7, a 32 KiB window;
    // 0x789C is 30876, 31 times 996; and bit 0x20 of 9C, a preset dictionary, is clear.
    return (cmf & 0x0F) == Z_DEFLATED && (cmf >> 4) <= 7 && (cmf << 8 | flg) % 31 == 0 && (flg & 0x20) == 0;
}

bool IsHttpZstdFrame(const uint8_t* bytes, size_t size) noexcept
{
    ZSTD_frameHeader header;
    // Anything but 0 is an error or a header cut short. The last test wants one frame that fills
    // the bytes exactly, and an error code there does not equal `size` either.
    return ZSTD_getFrameHeader(&header, bytes, size) == 0 && header.frameType == ZSTD_frame &&
           header.dictID == 0 && header.windowSize <= HttpZstdWindow &&
           ZSTD_findFrameCompressedSize(bytes, size) == size;
}

} // namespace

bool CanEncode(TCoding coding) noexcept
{
#ifndef TESSALOOM_WITH_BROTLI
    if (coding == TCoding::Br)
        return false;
#endif
    // EncodableCodings names brotli in every build, so the test above has to come first.
    return (EncodableCodings & BitOf(coding)) != 0;
}

TEncoder::TEncoder() : zstd_(ZSTD_createCCtx())
{
    if (zstd_ == nullptr)
        throw EMemoryStreamError();
}

TEncoder::~TEncoder()
{
    ZSTD_freeCCtx(zstd_);
}

size_t TEncoder::Encode(TCoding coding, const uint8_t* bytes, size_t size, std::vector<uint8_t>& out)
{
    switch (coding) {
#ifdef TESSALOOM_WITH_BROTLI
    case TCoding::Br: return Brotli(bytes, size, out);
#endif
    case TCoding::Gzip: return Gzip(bytes, size, out);
    case TCoding::Zstd: {
        // The level's own window where it is within HTTP's, else HTTP's.
        const unsigned windowLog = ZSTD_getCParams(ZstdCodingLevel, size, 0).windowLog;
        // The context is reused, so the last file's parameters are dropped before new ones are
        // set.
        ZSTD_CCtx_reset(zstd_, ZSTD_reset_session_and_parameters);
        ZstdChecked(ZSTD_CCtx_setParameter(zstd_, ZSTD_c_compressionLevel, ZstdCodingLevel));
        ZstdChecked(ZSTD_CCtx_setParameter(zstd_, ZSTD_c_windowLog,
                                           static_cast<int>(std::min<unsigned>(windowLog, ZstdCodingMaxWindowLog))));
        ZstdChecked(ZSTD_CCtx_setParameter(zstd_, ZSTD_c_checksumFlag, 1));
        const size_t bound = ZSTD_compressBound(size);
        if (out.size() < bound)
            out.resize(bound);
        return ZstdChecked(ZSTD_compress2(zstd_, out.data(), bound, bytes, size));
    }
    default: return 0;
    }
}

std::optional<TCoding> StoredCoding(TBundleMethod method, const uint8_t* bytes, size_t size) noexcept
{
    // The method is asked first: a source that happens to be a zstd file, stored as it is, must
    // not be announced as a coding, or the receiver would unpack it.
    if (method == TBundleMethod::Zstd && IsHttpZstdFrame(bytes, size))
        return TCoding::Zstd;
    if (method == TBundleMethod::Zlib && IsZlibStream(bytes, size))
        return TCoding::Deflate;
    return std::nullopt;
}
