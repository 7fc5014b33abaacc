// Exceptions raised by the stream classes. Every failure in Tessaloom is one
// of these; the message is what the user reads in the error box or on stderr.
#pragma once

#include <exception>
#include <string>

class EStreamError : public std::exception {
public:
    explicit EStreamError(std::string message) : message_(std::move(message)) {}
    const char* what() const noexcept override { return message_.c_str(); }

private:
    std::string message_;
};

// Fewer bytes were left in a stream than an exact-count read asked for.
class EReadError : public EStreamError {
public:
    EReadError() : EStreamError("Stream read error") {}
};

// A write to a file did not complete (disk full, device gone, pipe closed).
class EWriteError : public EStreamError {
public:
    EWriteError() : EStreamError("Stream write error") {}
};

// A file could not be opened or read for loading.
class EFOpenError : public EStreamError {
public:
    explicit EFOpenError(const std::string& path) : EStreamError("Cannot open file " + path) {}
};

// An output file could not be created or truncated.
class EFCreateError : public EStreamError {
public:
    explicit EFCreateError(const std::string& path) : EStreamError("Cannot create file " + path) {}
};

// A memory stream could not grow to hold the content it was asked to hold.
class EMemoryStreamError : public EStreamError {
public:
    EMemoryStreamError() : EStreamError("Out of memory while expanding memory stream") {}
};
