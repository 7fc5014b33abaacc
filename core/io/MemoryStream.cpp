#include "io/MemoryStream.h"

#include <algorithm>
#include <thread>

#include "io/ParallelRead.h"
#include "io/StreamSteps.h"
#include "platform/Platform.h"

void TMemoryStream::Clear() noexcept
{
    Adopt(TMemoryBlock(), 0);
}

void TMemoryStream::Adopt(TMemoryBlock data, int64_t size) noexcept
{
    data_ = std::move(data);
    size_ = size;
    position_ = 0;
}

void TMemoryStream::Assign(const void* data, int64_t count)
{
    if (count < 0 || count > MaxSize)
        throw EMemoryStreamError();
    TMemoryBlock block = TMemoryBlock::Allocate(static_cast<size_t>(count));
    if (count > 0)
        std::memcpy(block.Data(), data, static_cast<size_t>(count));
    Adopt(std::move(block), count);
}

namespace {

// Closes a descriptor when the load is done, however it ends.
struct HandleCloser {
    int fd;
    ~HandleCloser()
    {
        if (fd >= 0)
            Platform::Close(fd);
    }
};

// Reads up to `count` bytes, at most ReadChunk at a time, retrying after
// short reads. Returns the number read (less than `count`
// only at the end of the file), or -1 on an error. After each read it tells
// `progress` (if any) the bytes in so far, counting the `before` bytes read
// earlier, of `total`. A source of unknown total may be non-blocking (see
// LoadFromFile): with a progress, each read first waits for data.
int64_t ReadFully(int fd, uint8_t* buffer, int64_t count, TProgress* progress = nullptr,
                  int64_t before = 0, int64_t total = TProgress::UnknownTotal)
{
    const bool wait = progress && total == TProgress::UnknownTotal;
    int64_t done = 0;
    while (done < count) {
        if (wait) // until there is data, or the end, or an error for the read to find
            WaitInSteps([fd](int ms) { return Platform::WaitReadable(fd, ms); }, progress, before + done);
        const int64_t n = Platform::Read(fd, buffer + done, static_cast<size_t>(std::min(count - done, ReadChunk)));
        if (n == Platform::WouldBlock && wait)
            continue;
        if (n < 0)
            return -1;
        if (n == 0)
            break;
        done += n;
        ReportProgress(progress, before + done, total);
    }
    return done;
}

} // namespace

void TMemoryStream::LoadFromFile(const std::string& path, TProgress* progress)
{
    // With a progress, a FIFO is opened without waiting for a writer; the
    // reads then wait in steps that the progress can stop.
    const int fd = Platform::OpenForReading(path, progress != nullptr);
    if (fd < 0)
        throw EFOpenError(path, Platform::LastErrorText());
    HandleCloser closer{fd};
    LoadFromHandle(fd, path, progress);
}

namespace {

// The reason given when a file's size changed while it was read.
constexpr const char* ChangedWhileRead = "the file changed while it was read";

// A file past the limit: the window tells it as memory run out, as it
// always has; the detail says which file and what the limit is.
EMemoryStreamError TooLarge(const std::string& path)
{
    return EMemoryStreamError(path + ": an input holds at most " + std::to_string(TMemoryStream::MaxSize) + " bytes");
}

// Whether the file `fd`, read again from `start`, holds exactly the `count`
// bytes at `data`, and nothing after them.
bool ReadsAgainAs(int fd, int64_t start, const uint8_t* data, int64_t count)
{
    if (!Platform::SetOffset(fd, start))
        return false;
    TMemoryBlock again = TMemoryBlock::Allocate(static_cast<size_t>(count + 1));
    return ReadFully(fd, again.Data(), count + 1) == count &&
           (count == 0 || std::memcmp(again.Data(), data, static_cast<size_t>(count)) == 0);
}

} // namespace

void TMemoryStream::LoadFromHandle(int fd, const std::string& path, TProgress* progress)
{
    Platform::TFileInfo info;
    if (!Platform::InfoOfHandle(fd, info))
        throw EFOpenError(path, Platform::LastErrorText());
    if (info.Kind == Platform::TFileKind::Directory)
        throw EFOpenError(path, "Is a directory");

    if (info.Kind == Platform::TFileKind::Regular && info.Size > 0) {
        // The size is known: check it against the limit before allocating,
        // then read exactly that much. The content is a copy, never a
        // mapping of the file, so a later change on disk cannot reach it.
        const int64_t size = info.Size;
        if (size > MaxSize)
            throw TooLarge(path);
        TMemoryBlock block = TMemoryBlock::Allocate(static_cast<size_t>(size));
        // A descriptor handed over mid-file is read from where it stands.
        const int64_t start = std::clamp<int64_t>(Platform::Offset(fd), 0, size);
        const bool parallel = size >= ParallelReadMin && start == 0 &&
                              std::thread::hardware_concurrency() > 1;
        int64_t got;
        if (parallel) {
            const TParallelRead read = ReadFileInParallel(fd, block.Data(), size, progress);
            if (read.Failed)
                throw EFOpenError(path, read.Error);
            got = read.Got;
        } else {
            got = ReadFully(fd, block.Data(), size, progress, 0, size);
            if (got < 0)
                throw EFOpenError(path, Platform::LastErrorText());
        }
        if (parallel)
            Platform::SetOffset(fd, got); // where reading it in turn would have left it
        // A file that shrank or grew while it was read (another program
        // writing it) would give an array of a length the file never had.
        Platform::TFileInfo after;
        if (!Platform::InfoOfHandle(fd, after) || after.Size != size)
            throw EFOpenError(path, ChangedWhileRead);
        // Ended early with its size unchanged: a file whose stated size is
        // not its length, as under /sys, where every file states 4096. What
        // it holds counts when a second read gives the same bytes.
        if (got != size - start && !ReadsAgainAs(fd, start, block.Data(), got))
            throw EFOpenError(path, ChangedWhileRead);
        Adopt(std::move(block), got);
        return;
    }

    // A pipe, terminal or device, or a file that reports no size (as those
    // under /proc do): its size is known only at its end, so grow the block
    // as the data arrives. Doubling keeps the block a whole number of huge
    // pages once it is large enough to have them.
    int64_t capacity = 64 * 1024;
    int64_t size = 0;
    TMemoryBlock block = TMemoryBlock::Allocate(static_cast<size_t>(capacity));
    for (;;) {
        if (size == capacity) {
            if (capacity > MaxSize) // one byte past the limit is already in
                throw TooLarge(path);
            const int64_t grown = std::min<int64_t>(capacity * 2, MaxSize + 1);
            block.Grow(static_cast<size_t>(grown));
            capacity = grown;
        }
        const int64_t got = ReadFully(fd, block.Data() + size, capacity - size, progress, size);
        if (got < 0)
            throw EFOpenError(path, Platform::LastErrorText());
        size += got;
        if (size < capacity)
            break; // end of data
    }
    if (size > MaxSize)
        throw TooLarge(path);
    Adopt(std::move(block), size);
}
