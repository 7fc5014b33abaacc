/*
 * Holds one descriptor from construction to destruction; a failed open, query or read throws
 * EFOpenError with the stored path.
 */
#include "io/FileReader.h"

#include "io/StreamErrors.h"

// path_ is declared before fd_, so the open can use it; the parameter is already moved from.
TFileReader::TFileReader(std::string path, bool nonBlocking)
    : path_(std::move(path))
    , fd_(Platform::OpenForReading(path_, nonBlocking))
{
    if (fd_ < 0)
        throw EFOpenError(path_, Platform::LastErrorText());
}

TFileReader::~TFileReader()
{
    Platform::Close(fd_);
}

Platform::TFileInfo TFileReader::Info() const
{
    Platform::TFileInfo info;
    if (!Platform::InfoOfHandle(fd_, info))
        throw EFOpenError(path_, Platform::LastErrorText());
    return info;
}

size_t TFileReader::Read(void* buffer, size_t count)
{
    const int64_t n = Platform::Read(fd_, buffer, count);
    if (n < 0)
        throw EFOpenError(path_, Platform::LastErrorText());
    return static_cast<size_t>(n);
}

void TFileReader::ReadAt(uint64_t offset, void* buffer, size_t count)
{
    auto* p = static_cast<char*>(buffer);
    for (size_t done = 0; done < count;) {
        // After 4 of 10 bytes, the next pass asks for 6 at offset + 4.
        const int64_t n = Platform::ReadAt(fd_, p + done, count - done, static_cast<int64_t>(offset + done));
        // A 0 must throw too, or the loop would never advance.
        if (n <= 0)
            throw EFOpenError(path_, n < 0 ? Platform::LastErrorText() : "the file ended early");
        done += static_cast<size_t>(n);
    }
}
