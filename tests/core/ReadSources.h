// Sources for the tests of the parallel read: bytes that show misplaced
// chunks, a reader over memory, a descriptor whose reads fail for a real
// reason, and a progress that asks to stop.
#pragma once

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>

#include "io/ParallelRead.h"
#include "platform/Platform.h"

// Bytes that differ from their neighbours, so a chunk put in the wrong
// place or cut short shows.
inline std::string Pattern(size_t count, uint32_t seed)
{
    std::string bytes(count, '\0');
    uint32_t state = seed;
    for (char& c : bytes) {
        state = state * 1664525u + 1013904223u;
        c = static_cast<char>(state >> 24);
    }
    return bytes;
}

// Reads from `source` as a file would.
inline TReadAt ReaderOf(const std::string& source)
{
    return [&source](uint8_t* to, size_t count, int64_t offset) -> int64_t {
        const auto from = static_cast<size_t>(offset);
        if (from >= source.size())
            return 0;
        const size_t n = std::min(count, source.size() - from);
        std::memcpy(to, source.data() + from, n);
        return static_cast<int64_t>(n);
    };
}

// A file opened for writing only: reading it fails with a real reason of
// the system's.
struct TWriteOnly {
    explicit TWriteOnly(const std::string& path) : Fd(Platform::OpenForWriting(path, false)) {}
    ~TWriteOnly() { Platform::Close(Fd); }
    TWriteOnly(const TWriteOnly&) = delete;
    TWriteOnly& operator=(const TWriteOnly&) = delete;

    // A read that fails, as a TReadAt returns it.
    int64_t FailedRead(uint8_t* to, size_t count, int64_t offset) const
    {
        return Platform::ReadAt(Fd, to, count, offset);
    }
    // The system's words for that failure.
    std::string Reason() const
    {
        uint8_t byte;
        return FailedRead(&byte, 1, 0) < 0 ? Platform::LastErrorText() : "(the read did not fail)";
    }

    int Fd;
};

// Asks to stop at report number `reports` (1 for the first).
class TStopAt : public TProgress {
public:
    explicit TStopAt(int reports) : left_(reports) {}
    bool Step(int64_t, int64_t) override { return --left_ > 0; }

private:
    int left_;
};
