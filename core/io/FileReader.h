// A file opened for reading in pieces, closed when it goes; every failure
// is an EFOpenError naming the file with the system's reason.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "platform/Platform.h"

class TFileReader {
public:
    // Opens `path`. Throws EFOpenError.
    explicit TFileReader(std::string path);
    ~TFileReader();
    TFileReader(const TFileReader&) = delete;
    TFileReader& operator=(const TFileReader&) = delete;

    // What the open file is now. Throws EFOpenError.
    Platform::TFileInfo Info() const;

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
