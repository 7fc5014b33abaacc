#include "bundle/Compression.h"

#include <algorithm>
#include <exception>
#include <mutex>
#include <thread>

#include <zlib.h>
#include <zstd.h>

#include "bundle/SourceRead.h"
#include "io/StreamErrors.h"
#include "platform/Platform.h"
#include "save/OutputFile.h"

namespace {

constexpr size_t ReadPiece = 1 << 20;

// `bytes` compressed into `out`, which only ever grows (a vector zeroes
// what it grows by); returns the compressed size, or 0 when the library
// fails.
size_t Compress(TBundleCompression compression, const std::vector<uint8_t>& bytes, std::vector<uint8_t>& out,
                ZSTD_CCtx* context)
{
    if (compression == TBundleCompression::Zstd) {
        const size_t bound = ZSTD_compressBound(bytes.size());
        if (out.size() < bound)
            out.resize(bound);
        const size_t n = ZSTD_compressCCtx(context, out.data(), bound, bytes.data(), bytes.size(), BundleZstdLevel);
        return ZSTD_isError(n) ? 0 : n;
    }
    uLongf n = compressBound(static_cast<uLong>(bytes.size()));
    if (out.size() < n)
        out.resize(n);
    return compress2(out.data(), &n, bytes.data(), static_cast<uLong>(bytes.size()), BundleZlibLevel) == Z_OK ? n : 0;
}

} // namespace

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

std::vector<TStoredFile> CompressFiles(const TBundleInputs& inputs, TBundleCompression compression,
                                       TSpillFile& spill)
{
    const std::vector<TBundleFile>& files = inputs.Files;
    std::vector<TStoredFile> stored(files.size());
    std::mutex lock;
    size_t next = 0;
    std::exception_ptr failure;

    const auto work = [&] {
        ZSTD_CCtx* context = compression == TBundleCompression::Zstd ? ZSTD_createCCtx() : nullptr;
        std::vector<uint8_t> buffer, bytes, packed;
        try {
            buffer.resize(ReadPiece); // memory may be short: a failure here is told as any other
            for (;;) {
                size_t index;
                {
                    std::lock_guard<std::mutex> hold(lock);
                    if (failure || next == files.size())
                        break;
                    index = next++;
                }
                const TBundleFile& file = files[index];
                bytes.clear();
                bytes.reserve(static_cast<size_t>(file.Size));
                ReadBundleFile(file, buffer, [&](const uint8_t* piece, size_t count) {
                    bytes.insert(bytes.end(), piece, piece + count);
                });
                if (compression == TBundleCompression::Zstd && context == nullptr)
                    throw EMemoryStreamError();
                const size_t packedSize = bytes.empty() ? 0 : Compress(compression, bytes, packed, context);
                const bool packedWell = packedSize > 0 && WorthCompressing(bytes.size(), packedSize);
                const uint8_t* keep = packedWell ? packed.data() : bytes.data();
                const size_t keepSize = packedWell ? packedSize : bytes.size();
                std::lock_guard<std::mutex> hold(lock);
                stored[index].Method = !packedWell                              ? TBundleMethod::Stored
                                       : compression == TBundleCompression::Zstd ? TBundleMethod::Zstd
                                                                                 : TBundleMethod::Zlib;
                stored[index].StoredSize = keepSize;
                stored[index].SpillOffset = spill.Append(keep, keepSize);
            }
        } catch (...) {
            std::lock_guard<std::mutex> hold(lock);
            if (!failure)
                failure = std::current_exception();
        }
        ZSTD_freeCCtx(context);
    };

    const unsigned threads = std::clamp<unsigned>(std::thread::hardware_concurrency(), 1, 4);
    std::vector<std::thread> helpers;
    helpers.reserve(threads);
    for (unsigned i = 1; i < threads && i < files.size(); ++i) {
        // A thread the system cannot start (memory or threads run out)
        // leaves the work to those that run; the files are the same.
        try {
            helpers.emplace_back(work);
        } catch (const std::exception&) {
            break;
        }
    }
    work();
    for (std::thread& helper : helpers)
        helper.join();
    if (failure)
        std::rethrow_exception(failure);
    return stored;
}
