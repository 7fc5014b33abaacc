#include "bundle/Compression.h"

#include <zlib.h>
#include <zstd.h>

#include "io/StreamErrors.h"
#include "platform/Platform.h"
#include "save/OutputFile.h"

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
