// The memory stream: the whole content of one file, held in memory.
#pragma once

#include <cstdint>
#include <cstring>
#include <string>
#include <utility>

#include "io/MemoryBlock.h"
#include "io/Progress.h"
#include "io/StreamErrors.h"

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
