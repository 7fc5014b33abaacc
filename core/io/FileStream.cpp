#include "io/FileStream.h"

#include "io/StreamSteps.h"
#include "platform/Platform.h"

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
    if (fd_ < 0 && progress && Platform::LastFailure() == Platform::TFailure::NoReader) {
        WaitInSteps(
            [&](int ms) {
                Platform::Sleep(ms);
                fd_ = Platform::OpenForWriting(path, true);
                return fd_ >= 0 || Platform::LastFailure() != Platform::TFailure::NoReader;
            },
            progress, 0);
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
    try {
        WaitInSteps([this](int ms) { return Platform::WaitWritable(fd_, ms); }, progress_, written_);
    } catch (...) {
        CloseAfterFailure();
        throw;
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
