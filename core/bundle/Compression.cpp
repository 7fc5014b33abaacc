#include "bundle/Compression.h"

#include <zlib.h>
#include <zstd.h>

#include "io/StreamErrors.h"
#include "platform/Platform.h"

TCompressor::TCompressor(TBundleCompression compression)
    : compression_(compression)
    , context_(compression == TBundleCompression::Zstd ? ZSTD_createCCtx() : nullptr)
{
    if (compression == TBundleCompression::Zstd && context_ == nullptr)
        throw EMemoryStreamError();
}

TCompressor::~TCompressor()
{
    ZSTD_freeCCtx(context_);
}

size_t TCompressor::Compress(const uint8_t* bytes, size_t size, std::vector<uint8_t>& out)
{
    if (compression_ == TBundleCompression::Zstd) {
        const size_t bound = ZSTD_compressBound(size);
        if (out.size() < bound)
            out.resize(bound);
        const size_t n = ZSTD_compressCCtx(context_, out.data(), bound, bytes, size, BundleZstdLevel);
        return ZSTD_isError(n) ? 0 : n;
    }
    uLongf n = compressBound(static_cast<uLong>(size));
    if (out.size() < n)
        out.resize(n);
    return compress2(out.data(), &n, bytes, static_cast<uLong>(size), BundleZlibLevel) == Z_OK ? n : 0;
}

TBundleMethod TCompressor::Method() const noexcept
{
    return compression_ == TBundleCompression::Zstd ? TBundleMethod::Zstd : TBundleMethod::Zlib;
}

bool WorthCompressing(uint64_t size, uint64_t compressedSize) noexcept
{
    return compressedSize <= size - size / 8 && compressedSize < size;
}

TSpillFile::TSpillFile(const std::string& nextTo)
{
    const std::string stem = StemBeside(nextTo, ".tessaloom-spill-");
    const int fd = file_.Create(stem, 0600);
    if (fd < 0)
        throw EFCreateError(stem + "XXXXXX", Platform::LastErrorText());
    writer_ = std::make_unique<TFileStream>(TFileStream::TakeHandle{}, fd, file_.Path());
}

// The file goes before its name: Windows removes no file that is open.
TSpillFile::~TSpillFile()
{
    reader_.reset();
    writer_.reset();
}

uint64_t TSpillFile::Append(const void* bytes, size_t count)
{
    if (!writer_)
        throw EWriteError(file_.Path());
    const uint64_t at = size_;
    writer_->WriteBuffer(bytes, count);
    size_ += count;
    return at;
}

void TSpillFile::ReadAt(uint64_t offset, void* buffer, size_t count)
{
    // The writing is over. Windows lets no second handle open a file that
    // the first may delete, so the first goes before the second comes.
    if (writer_) {
        writer_->Close();
        writer_.reset();
    }
    if (!reader_)
        reader_ = std::make_unique<TFileReader>(file_.Path());
    reader_->ReadAt(offset, buffer, count);
}
