// The failures of reading and writing files, each carrying the message the
// user reads in the error box; the detail, where there is one, says which
// file and the system's reason (error/Errors.h).
#pragma once

#include <string>

#include "error/Errors.h"

// Fewer bytes were left in a stream than an exact-count read asked for.
class EReadError : public EStreamError {
public:
    EReadError() : EStreamError("Stream read error") {}
};

// A write to a file did not complete (disk full, device gone, pipe closed).
class EWriteError : public EStreamError {
public:
    explicit EWriteError(std::string detail = {}) : EStreamError("Stream write error", std::move(detail)) {}
};

// A file could not be opened or read for loading.
class EFOpenError : public EStreamError {
public:
    explicit EFOpenError(const std::string& path, std::string reason = {})
        : EStreamError("Cannot open file " + path, std::move(reason))
    {
    }
};

// An output file could not be created or truncated, or not put in place.
class EFCreateError : public EStreamError {
public:
    explicit EFCreateError(const std::string& path, std::string reason = {})
        : EStreamError("Cannot create file " + path, std::move(reason))
    {
    }
};

// A memory stream could not grow to hold the content it was asked to hold.
// The detail, where there is one, names the file and the limit it passed.
class EMemoryStreamError : public EStreamError {
public:
    explicit EMemoryStreamError(std::string detail = {})
        : EStreamError("Out of memory while expanding memory stream", std::move(detail))
    {
    }
};
