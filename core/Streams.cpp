#include "Streams.h"

#include <algorithm>
#include <atomic>
#include <thread>

#include "platform/Platform.h"

// ---------------------------------------------------------------------------
// TMemoryStream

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

// The most one read asks for: a load reports its progress in steps of this.
constexpr int64_t ReadChunk = 8 << 20;

// How long a load waits on a silent source before telling its progress
// again, in milliseconds.
constexpr int WaitStep = 100;

// Waits until `fd` has data or is at its end, telling `progress` every
// WaitStep meanwhile. An error is left for the read to find.
void WaitForData(int fd, TProgress* progress, int64_t done)
{
    while (!Platform::WaitReadable(fd, WaitStep))
        ReportProgress(progress, done, TProgress::UnknownTotal);
}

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
        if (wait)
            WaitForData(fd, progress, before + done);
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

// Files at least this large are read by two threads (ReadFileInParallel).
constexpr int64_t ParallelReadMin = 2 * ReadChunk;

// Reads the `size` bytes of a regular file from its start into `buffer` with
// two threads that take chunks of ReadChunk bytes in turn. Filling memory the
// process has not touched yet costs a page fault per page, and on a virtual
// machine that has handed idle memory back to its host each fault is slow;
// two threads take those faults on two cores, which nearly halves the time
// of a large load. The calling thread tells `progress` (if any) the bytes in
// so far as chunks complete; a stop request there stops both. Returns the
// bytes read (fewer when the file shrank meanwhile), or -1 on an error.
int64_t ReadFileInParallel(int fd, uint8_t* buffer, int64_t size, TProgress* progress)
{
    std::atomic<int64_t> next{0}; // the start of the next chunk to read
    std::atomic<int64_t> done{0};
    std::atomic<int64_t> end{size}; // lowered where the file turned out to end
    std::atomic<bool> failed{false};
    std::atomic<bool> stop{false};
    std::atomic<int> helperEvents{0}; // a chunk done, or the helper finished
    std::atomic<bool> helperFinished{false};

    // Reads chunks until none is left; `afterChunk` runs after each.
    const auto readChunks = [&](const auto& afterChunk) {
        while (!stop.load()) {
            const int64_t from = next.fetch_add(ReadChunk);
            if (from >= size)
                return;
            const int64_t count = std::min(ReadChunk, size - from);
            int64_t got = 0;
            while (got < count) {
                const int64_t n = Platform::ReadAt(fd, buffer + from + got, static_cast<size_t>(count - got), from + got);
                if (n < 0) {
                    failed = true;
                    stop = true;
                    return;
                }
                if (n == 0)
                    break;
                got += n;
            }
            done += got;
            if (got < count) {
                int64_t known = end.load();
                while (from + got < known && !end.compare_exchange_weak(known, from + got)) {
                }
                return;
            }
            afterChunk();
        }
    };

    int64_t reported = 0;
    const auto report = [&] {
        const int64_t now = done.load();
        if (progress && now > reported) {
            reported = now;
            ReportProgress(progress, now, size);
        }
    };
    {
        std::jthread helper([&] {
            const auto signal = [&] {
                ++helperEvents;
                helperEvents.notify_one();
            };
            readChunks(signal);
            helperFinished = true;
            signal();
        });
        // However the calling thread leaves (a stop request throws), the
        // helper is told to stop, and is joined before what it uses goes
        // away.
        struct StopOnExit {
            std::atomic<bool>& stop;
            ~StopOnExit() { stop = true; }
        } stopOnExit{stop};
        readChunks(report);
        // Tell the helper's chunks as they come in, until it is done.
        for (;;) {
            const int seen = helperEvents.load();
            report();
            if (helperFinished.load())
                break;
            helperEvents.wait(seen);
        }
    }
    if (failed)
        return -1;
    report();
    return std::min(end.load(), done.load());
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
            throw EMemoryStreamError();
        TMemoryBlock block = TMemoryBlock::Allocate(static_cast<size_t>(size));
        // A descriptor handed over mid-file is read from where it stands.
        const int64_t start = std::clamp<int64_t>(Platform::Offset(fd), 0, size);
        const bool parallel = size >= ParallelReadMin && start == 0 &&
                              std::thread::hardware_concurrency() > 1;
        const int64_t got = parallel ? ReadFileInParallel(fd, block.Data(), size, progress)
                                     : ReadFully(fd, block.Data(), size, progress, 0, size);
        if (got < 0)
            throw EFOpenError(path, Platform::LastErrorText());
        if (parallel)
            Platform::SetOffset(fd, got); // where reading it in turn would have left it
        // A file that shrank or grew while it was read (another program
        // writing it) would give an array of a length the file never had.
        Platform::TFileInfo after;
        if (got != size - start || !Platform::InfoOfHandle(fd, after) || after.Size != size)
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
                throw EMemoryStreamError();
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
        throw EMemoryStreamError();
    Adopt(std::move(block), size);
}

// ---------------------------------------------------------------------------
// TFileStream

TFileStream::TFileStream(const std::string& path)
    : TFileStream(path, nullptr)
{
}

TFileStream::TFileStream(const std::string& path, TProgress* progress)
    : buffer_(new char[BufferSize])
    , path_(path)
{
    fd_ = Platform::OpenForWriting(path, progress != nullptr);
    // Opened without blocking, a named pipe that no one reads fails instead
    // of waiting for a reader: try again in steps.
    while (fd_ < 0 && progress && Platform::LastFailure() == Platform::TFailure::NoReader) {
        ReportProgress(progress, 0, TProgress::UnknownTotal);
        Platform::Sleep(WaitStep);
        fd_ = Platform::OpenForWriting(path, true);
    }
    if (fd_ < 0)
        throw EFCreateError(path, Platform::LastErrorText());
    if (progress)
        WatchIfPipe(progress);
}

TFileStream::TFileStream(AdoptHandle, int fd, std::string name)
    : buffer_(new char[BufferSize])
    , fd_(fd)
    , ownsHandle_(false)
    , path_(std::move(name))
{
}

TFileStream::TFileStream(TakeHandle, int fd, std::string path, TProgress* progress)
    : buffer_(new char[BufferSize])
    , fd_(fd)
    , path_(std::move(path))
{
    if (progress)
        WatchIfPipe(progress);
}

void TFileStream::WatchIfPipe(TProgress* progress)
{
    Platform::TFileInfo info;
    if (Platform::InfoOfHandle(fd_, info) && info.Kind == Platform::TFileKind::Fifo)
        progress_ = progress; // written in steps, see WaitUntilWritable
    else
        Platform::SetBlocking(fd_);
}

TFileStream::~TFileStream()
{
    try {
        Close();
    } catch (...) {
        // A destructor cannot report; callers who care call Close first.
    }
}

void TFileStream::WriteAll(const char* data, size_t count)
{
    if (fd_ < 0)
        throw EWriteError();
    while (count > 0) {
        const int64_t n = Platform::Write(fd_, data, count);
        if (n == Platform::WouldBlock && progress_) {
            WaitUntilWritable();
            continue;
        }
        if (n <= 0)
            Fail();
        data += n;
        count -= static_cast<size_t>(n);
        written_ += n;
    }
}

// The pipe is full: wait until its reader takes some of it in, or the reader
// is gone (the write that follows fails), telling the progress each step.
void TFileStream::WaitUntilWritable()
{
    while (!Platform::WaitWritable(fd_, WaitStep)) {
        try {
            ReportProgress(progress_, written_, TProgress::UnknownTotal);
        } catch (...) {
            CloseAfterFailure();
            throw;
        }
    }
}

void TFileStream::Flush()
{
    if (used_ == 0)
        return;
    // Empty the buffer before writing, so a failed flush is not retried by
    // the destructor with the same bytes.
    const size_t count = used_;
    used_ = 0;
    WriteAll(buffer_.get(), count);
}

void TFileStream::WriteLarge(const void* data, size_t count)
{
    Flush();
    if (count < BufferSize) {
        std::memcpy(buffer_.get(), data, count);
        used_ = count;
    } else {
        WriteAll(static_cast<const char*>(data), count);
    }
}

void TFileStream::Sync()
{
    Flush();
    if (fd_ >= 0 && !Platform::SyncToDisk(fd_))
        Fail();
}

void TFileStream::Close()
{
    if (fd_ < 0) {
        used_ = 0;
        return;
    }
    Flush();
    const int fd = fd_;
    fd_ = -1;
    if (ownsHandle_ && !Platform::Close(fd))
        throw EWriteError(path_ + ": " + Platform::LastErrorText());
}

void TFileStream::Fail()
{
    // The reason is taken before closing, which may fail in its own way.
    std::string detail = path_ + ": " + Platform::LastErrorText();
    CloseAfterFailure();
    throw EWriteError(std::move(detail));
}

void TFileStream::CloseAfterFailure() noexcept
{
    used_ = 0;
    if (fd_ >= 0 && ownsHandle_)
        Platform::Close(fd_);
    fd_ = -1;
}
