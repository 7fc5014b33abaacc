// The file stream: a buffered, write-only file.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>

#include "io/Progress.h"
#include "io/StreamErrors.h"
#include "io/Sink.h"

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
        if (count == 0)
            return; // `data` may then be null, which memcpy must never get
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
