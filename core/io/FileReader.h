// A file opened for reading in pieces, closed when it goes; every failure
// is an EFOpenError naming the file with the system's reason.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "platform/Platform.h"

class TFileReader {
public:
    // Opens `path`. Throws EFOpenError. `nonBlocking` opens a named pipe or
    // a device without waiting for it, for a caller that checks what it
    // opened before it reads (and then calls SetBlocking).
    explicit TFileReader(std::string path, bool nonBlocking = false);
    ~TFileReader();
    TFileReader(const TFileReader&) = delete;
    TFileReader& operator=(const TFileReader&) = delete;

    // What the open file is now. Throws EFOpenError.
    Platform::TFileInfo Info() const;

    // Makes the reads wait again, after a non-blocking open.
    void SetBlocking() { Platform::SetBlocking(fd_); }

    // The descriptor, for a reader that takes it whole; it stays open.
    int Handle() const noexcept { return fd_; }

    // Up to `count` bytes from the current offset; 0 at the end. Throws
    // EFOpenError.
    size_t Read(void* buffer, size_t count);

    // Exactly `count` bytes from `offset`, leaving the current offset as it
    // was. Throws EFOpenError, also when the file ends before.
    void ReadAt(uint64_t offset, void* buffer, size_t count);

    const std::string& Path() const noexcept { return path_; }

private:
    std::string path_;
    int fd_;
};
