#include "bundle/Compression.h"

#include <zlib.h>
#define ZSTD_STATIC_LINKING_ONLY // ZSTD_getCParams (the window a level gives a file), the block splitter
#include <zstd.h>

#include "bundle/CodecFailure.h"
#include "bundle/ZstdDictionary.h"
#include "io/StreamErrors.h"
#include "platform/Platform.h"
#include "save/OutputFile.h"


const TWordLevels& LevelsOf(TBundleCompression compression) noexcept
{
    static_assert(std::size(CompressionWords) == 2, "each compression has its levels");
    return OptionOf(TOptionId::Compress).Levels[compression == TBundleCompression::Zstd ? 0 : 1];
}

TCompressor::TCompressor(TBundleCompression compression, int level)
    : compression_(compression)
    , level_(level)
    , context_(compression == TBundleCompression::Zstd ? ZSTD_createCCtx() : nullptr)
{
    if (compression == TBundleCompression::Zstd && context_ == nullptr)
        throw EMemoryStreamError();
}

TCompressor::~TCompressor()
{
    ZSTD_freeCCtx(context_);
}

TPacked TCompressor::Compress(const uint8_t* bytes, size_t size, std::vector<uint8_t>& out,
                              const TZstdDictionary* dictionary)
{
    if (compression_ == TBundleCompression::Zstd) {
        // The checksum lets the reader tell damaged data from the file
        // (docs/bundles.md); the window stays what HTTP takes, which only
        // levels 20 to 22 would pass; a frame of the dictionary names none,
        // as the bundle has one. zstd splits blocks where their statistics
        // change only from level 16 (13 for small files) by itself: at 14,
        // splitting made a web application's JavaScript 0.4% smaller in
        // about the same time (docs/performance.md). A library that does
        // not know the parameter makes the frames without it.
        ZSTD_CCtx_reset(context_, ZSTD_reset_session_and_parameters);
        ZSTD_CCtx_setParameter(context_, ZSTD_c_useBlockSplitter, ZSTD_ps_enable);
        const unsigned windowLog = ZSTD_getCParams(level_, size, 0).windowLog;
        ZstdChecked(ZSTD_CCtx_setParameter(context_, ZSTD_c_compressionLevel, level_));
        ZstdChecked(ZSTD_CCtx_setParameter(context_, ZSTD_c_checksumFlag, 1));
        if (windowLog > BundleZstdMaxWindowLog)
            ZstdChecked(ZSTD_CCtx_setParameter(context_, ZSTD_c_windowLog, BundleZstdMaxWindowLog));
        if (dictionary) {
            ZstdChecked(ZSTD_CCtx_setParameter(context_, ZSTD_c_dictIDFlag, 0));
            ZstdChecked(ZSTD_CCtx_refCDict(context_, dictionary->Prepared()));
        }
        const size_t bound = ZSTD_compressBound(size);
        if (out.size() < bound)
            out.resize(bound);
        const size_t n = ZstdChecked(ZSTD_compress2(context_, out.data(), bound, bytes, size));
        return {n, dictionary ? TBundleMethod::ZstdDictionary : TBundleMethod::Zstd};
    }
    // zlib's sizes are uLong, 32 bits on 64-bit Windows: a file past that is
    // stored as it is, on every machine alike.
    if (static_cast<uLong>(size) != size)
        return {};
    uLongf n = compressBound(static_cast<uLong>(size));
    if (out.size() < n)
        out.resize(n);
    if (const int result = compress2(out.data(), &n, bytes, static_cast<uLong>(size), level_); result != Z_OK)
        CodecFailed(zError(result));
    return {n, TBundleMethod::Zlib};
}

bool TCompressor::LooksIncompressible(const uint8_t* bytes, size_t size)
{
    // A small file costs little to compress, and the dictionary may shrink
    // one that zstd alone cannot (its frame's own bytes weigh on it).
    if (size < ProbedFrom)
        return false;
    // Three pieces, from the start, the middle and the end: a file that
    // begins with a compressed picture may hold text after it.
    constexpr size_t Piece = 16 << 10;
    const size_t pieces = size <= 3 * Piece ? 1 : 3;
    const size_t length = pieces == 1 ? size : Piece;
    if (probe_.size() < ZSTD_compressBound(length))
        probe_.resize(ZSTD_compressBound(length));
    size_t packed = 0;
    for (size_t p = 0; p < pieces; ++p) {
        const size_t at = p * (size - length) / (pieces == 1 ? 1 : pieces - 1);
        packed += ZstdChecked(ZSTD_compressCCtx(context_, probe_.data(), probe_.size(), bytes + at, length, 1));
    }
    const size_t sampled = pieces * length;
    return packed > sampled - sampled / 16;
}

bool WorthCompressing(uint64_t size, uint64_t compressedSize) noexcept
{
    return compressedSize <= size - size / 8 && compressedSize < size;
}

namespace {

// A folder as messages show it: without its final separator, "." for none.
std::string ShownFolder(std::string folder)
{
    while (folder.size() > 1 && Platform::IsPathSeparator(folder.back()))
        folder.pop_back();
    return folder.empty() ? std::string(".") : folder;
}

// Whether the spill may go beside `output`: a file, or a name where none
// is yet. Beside a device (/dev/null) or a pipe, or standard output, there
// is no folder of the output's own to use.
bool BesideOutput(const std::string& output)
{
    Platform::TFileInfo info;
    return output != "-" && (!Platform::InfoOfPath(output, info) || info.Kind == Platform::TFileKind::Regular);
}

} // namespace

TSpillFile::TSpillFile(const std::string& output)
{
    const std::string shownOutput = output == "-" ? std::string("standard output") : output;
    int fd = -1;
    std::string folder;
    if (BesideOutput(output)) {
        const std::string target = FinalTarget(output);
        folder = FolderOf(target);
        fd = file_.Create(StemBeside(target, ".tessaloom-spill-"), 0600);
    }
    // A folder that takes no new file (read-only, full, gone) leaves the
    // system's temporary folder; the output's own error, if it has one,
    // comes when it is saved.
    if (fd < 0) {
        folder = Platform::TemporaryFolder();
        fd = file_.Create(folder + Platform::PathSeparator() + "tessaloom-spill-", 0600);
    }
    shown_ = shownOutput + ": a temporary file in " + ShownFolder(folder);
    if (fd < 0)
        throw EFCreateError(shownOutput, "a temporary file in " + ShownFolder(folder) + ": " +
                                             Platform::LastErrorText());
    writer_ = std::make_unique<TFileStream>(TFileStream::TakeHandle{}, fd, shown_);
}

// The file goes before its name: Windows removes no file that is open.
TSpillFile::~TSpillFile()
{
    reader_.reset();
    writer_.reset();
}

uint64_t TSpillFile::Append(const void* bytes, size_t count)
{
    // After a failed write the stream is closed; a thread that appends
    // next is told the first failure too, whichever is reported.
    if (!failure_.empty())
        throw EWriteError(failure_);
    if (!writer_)
        throw EWriteError(shown_);
    const uint64_t at = size_;
    if (count == 0)
        return at; // an empty file's bytes may be no memory at all
    try {
        writer_->WriteBuffer(bytes, count);
    } catch (const EWriteError& e) {
        failure_ = e.Detail().empty() ? shown_ : e.Detail();
        throw;
    }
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
    try {
        if (!reader_)
            reader_ = std::make_unique<TFileReader>(file_.Path());
        reader_->ReadAt(offset, buffer, count);
    } catch (const EFOpenError& e) {
        throw EWriteError(shown_ + ": " + e.Detail());
    }
}
