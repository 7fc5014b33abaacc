#include "bundle/Compression.h"

#include <algorithm>
#include <chrono>
#include <exception>
#include <mutex>
#include <random>
#include <thread>

#include <zlib.h>
#include <zstd.h>

#include "bundle/SourceRead.h"
#include "io/StreamErrors.h"
#include "platform/Platform.h"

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

TSpillFile::TSpillFile(const std::string& nextTo)
{
    std::string folder;
    std::string name = nextTo;
    for (size_t i = nextTo.size(); i > 0; --i) {
        if (Platform::IsPathSeparator(nextTo[i - 1])) {
            folder = nextTo.substr(0, i);
            name = nextTo.substr(i);
            break;
        }
    }
    std::mt19937_64 random(static_cast<uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count()) ^
                           std::random_device{}());
    for (int attempt = 0; attempt < 100; ++attempt) {
        path_ = folder + "." + name + ".tessaloom-spill-" + std::to_string(random() % 1000000000);
        writeFd_ = Platform::CreateExclusive(path_, 0600);
        if (writeFd_ >= 0 || Platform::LastFailure() != Platform::TFailure::Exists)
            break;
    }
    if (writeFd_ < 0)
        throw EFCreateError(path_, Platform::LastErrorText());
    Platform::RemoveOnInterrupt(path_.c_str());
}

TSpillFile::~TSpillFile()
{
    if (readFd_ >= 0)
        Platform::Close(readFd_);
    if (writeFd_ >= 0)
        Platform::Close(writeFd_);
    Platform::RemoveFile(path_);
    Platform::KeepOnInterrupt(path_.c_str());
}

uint64_t TSpillFile::Append(const void* bytes, size_t count)
{
    if (writeFd_ < 0)
        throw EWriteError(path_);
    const uint64_t at = size_;
    const auto* p = static_cast<const char*>(bytes);
    for (size_t done = 0; done < count;) {
        const int64_t n = Platform::Write(writeFd_, p + done, count - done);
        if (n <= 0)
            throw EWriteError(path_ + ": " + Platform::LastErrorText());
        done += static_cast<size_t>(n);
    }
    size_ += count;
    return at;
}

void TSpillFile::ReadAt(uint64_t offset, void* buffer, size_t count)
{
    // The writing is over. Windows lets no second handle open a file that
    // the first may delete, so the first goes before the second comes.
    if (writeFd_ >= 0) {
        const bool closed = Platform::Close(writeFd_);
        writeFd_ = -1;
        if (!closed)
            throw EWriteError(path_ + ": " + Platform::LastErrorText());
    }
    if (readFd_ < 0)
        readFd_ = Platform::OpenForReading(path_, false);
    if (readFd_ < 0)
        throw EFOpenError(path_, Platform::LastErrorText());
    auto* p = static_cast<char*>(buffer);
    for (size_t done = 0; done < count;) {
        const int64_t n = Platform::ReadAt(readFd_, p + done, count - done, static_cast<int64_t>(offset + done));
        if (n <= 0)
            throw EFOpenError(path_, n < 0 ? Platform::LastErrorText() : "the file ended early");
        done += static_cast<size_t>(n);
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
        std::vector<uint8_t> buffer(ReadPiece), bytes, packed;
        try {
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
    for (unsigned i = 1; i < threads && i < files.size(); ++i)
        helpers.emplace_back(work);
    work();
    for (std::thread& helper : helpers)
        helper.join();
    if (failure)
        std::rethrow_exception(failure);
    return stored;
}
