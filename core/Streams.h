// The two base streams of the conversion: a memory stream that holds a whole
// file, and a buffered, write-only file stream.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <utility>

#include "MemoryBlock.h"
#include "Progress.h"
#include "StreamErrors.h"
#include "format/Sink.h"

// A block of memory holding the bytes of one file, with a read position.
// Content is limited to a signed 32-bit length (2^31 - 1 bytes).
class TMemoryStream {
public:
    static constexpr int64_t MaxSize = 0x7FFFFFFF;

    TMemoryStream() = default;
    TMemoryStream(const TMemoryStream&) = delete;
    TMemoryStream& operator=(const TMemoryStream&) = delete;
    // The stream moved from is left empty.
    TMemoryStream(TMemoryStream&& other) noexcept { *this = std::move(other); }
    TMemoryStream& operator=(TMemoryStream&& other) noexcept
    {
        if (this != &other) {
            data_ = std::move(other.data_);
            size_ = std::exchange(other.size_, 0);
            position_ = std::exchange(other.position_, 0);
        }
        return *this;
    }
    virtual ~TMemoryStream() = default;

    // Size 0, position 0, memory released.
    void Clear() noexcept;

    // Replaces the content with the whole file at `path` and rewinds. Regular
    // files are read by their size; pipes, terminals and other files of
    // unknown size are read to their end. Throws EFOpenError when the file
    // cannot be opened or read, or its size changed while it was read (a
    // program writing it meanwhile), and EMemoryStreamError when it is larger than
    // MaxSize or memory runs out. On failure the stream is left unchanged.
    // With a `progress`, the load reports to it and stops with EAbort when
    // it asks; a pipe that no one writes to then waits without blocking, so
    // the wait can be stopped as well.
    void LoadFromFile(const std::string& path, TProgress* progress = nullptr);

    // As LoadFromFile, from a descriptor that is already open (standard
    // input, say). `path` names the file in error messages. The descriptor
    // is not closed.
    void LoadFromHandle(int fd, const std::string& path, TProgress* progress = nullptr);

    // Replaces the content with a copy of `count` bytes and rewinds.
    void Assign(const void* data, int64_t count);

    int64_t Size() const noexcept { return size_; }
    int64_t Position() const noexcept { return position_; }
    void SetPosition(int64_t position) noexcept { position_ = position < 0 ? 0 : position; }
    const uint8_t* Memory() const noexcept { return data_.Data(); }

    // Reads exactly `count` bytes at Position and advances it. Throws
    // EReadError, storing nothing and leaving Position put, when fewer bytes
    // are left.
    void ReadBuffer(void* buffer, int64_t count)
    {
        if (count < 0 || position_ > size_ || count > size_ - position_)
            throw EReadError();
        if (count > 0)
            std::memcpy(buffer, data_.Data() + position_, static_cast<size_t>(count));
        position_ += count;
    }

private:
    void Adopt(TMemoryBlock data, int64_t size) noexcept;

    TMemoryBlock data_;
    int64_t size_ = 0;
    int64_t position_ = 0;
};

// A file opened for writing from its start. Writes are collected in a buffer
// and handed to the system in large blocks. Any write that fails, also while
// the buffer is flushed by Close, throws EWriteError, whose detail names the
// file and the system's reason; after such a failure the handle is closed.
class TFileStream : public TOutputSink {
public:
    static constexpr size_t BufferSize = MaxReserve;

    // Creates the file, or truncates it to length 0. Throws EFCreateError
    // with `path` as passed when that is not possible.
    explicit TFileStream(const std::string& path);

    // The same, for a caller that must be able to give up. A named pipe is
    // written without ever blocking for good: while no program has it open
    // for reading, and while its reader takes nothing in, the stream waits
    // in short steps, telling `progress` the bytes written so far (the total
    // unknown) at each; a stop request there throws EAbort, and the stream
    // is closed. Any other file is opened and written as above.
    TFileStream(const std::string& path, TProgress* progress);

    // Writes to a descriptor that is already open, such as standard output,
    // without reopening or truncating it. The descriptor is left open.
    // `name` stands for it in error details.
    struct AdoptHandle {};
    TFileStream(AdoptHandle, int fd, std::string name = "standard output");

    // Writes to a descriptor opened for it, and closes it when done. `path`
    // names it in error details; `progress` as above.
    struct TakeHandle {};
    TFileStream(TakeHandle, int fd, std::string path, TProgress* progress = nullptr);

    TFileStream(const TFileStream&) = delete;
    TFileStream& operator=(const TFileStream&) = delete;

    // Closes the file; a flush that fails here is not reported. Call Close
    // to learn whether everything reached the file.
    ~TFileStream() override;

    // Writes exactly `count` bytes. Throws EWriteError once the stream is
    // closed.
    void WriteBuffer(const void* data, size_t count) override
    {
        if (fd_ < 0)
            throw EWriteError();
        if (count <= BufferSize - used_) {
            std::memcpy(buffer_.get() + used_, data, count);
            used_ += count;
        } else {
            WriteLarge(data, count);
        }
    }

    // Room for at least `count` bytes (count <= BufferSize) at the end of the
    // buffer: write into the returned memory, then Commit what was used. For
    // hot loops that fill the buffer directly.
    char* Reserve(size_t count) override
    {
        if (fd_ < 0)
            throw EWriteError();
        if (count > BufferSize - used_)
            Flush();
        return buffer_.get() + used_;
    }
    void Commit(size_t count) noexcept override { used_ += count; }

    // Hands everything buffered to the system.
    void Flush();

    // Flushes, and waits until the system has put everything on the disk.
    void Sync();

    // Flushes and closes. Safe to call more than once.
    void Close();

    // Closes without writing what is still buffered: the text is not
    // wanted any more.
    void Abandon() noexcept { CloseAfterFailure(); }

    bool IsOpen() const noexcept { return fd_ >= 0; }

private:
    void WatchIfPipe(TProgress* progress);
    void WriteLarge(const void* data, size_t count);
    void WriteAll(const char* data, size_t count);
    [[noreturn]] void Fail();
    void CloseAfterFailure() noexcept;
    void WaitUntilWritable();

    std::unique_ptr<char[]> buffer_;
    size_t used_ = 0;
    int fd_ = -1;
    bool ownsHandle_ = true;
    std::string path_; // names the file in error details
    TProgress* progress_ = nullptr; // set while writing to a pipe in steps
    int64_t written_ = 0; // bytes handed to the system
};
