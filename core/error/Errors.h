// Every failure Tessaloom reports, in one small hierarchy whose classes
// alone decide what a run's exit status is: the order in which a caller's
// handlers stand changes nothing.
//
//   ETessaloomError              a message and, where there is one, a detail
//     EStreamError               status 1: a file cannot be read or written
//       ETooLarge                  ... or is too big for its format
//     EUsageError                status 2: the run asked for what is not offered
//       ERefusal                   ... found once the arguments were read
//
// The message is what the window's error box shows; the command line adds
// the detail (which file, the system's reason) after it.
#pragma once

#include <exception>
#include <string>

inline constexpr int ExitSuccess = 0;
inline constexpr int ExitFailure = 1;
inline constexpr int ExitUsage = 2;

class ETessaloomError : public std::exception {
public:
    const char* what() const noexcept override { return message_.c_str(); }
    // The file and the reason, e.g. "out/x.c: No space left on device";
    // empty when the message says all there is.
    const std::string& Detail() const noexcept { return detail_; }
    virtual int ExitStatus() const noexcept = 0;
    // Whether the command line follows the message with a pointer to --help.
    virtual bool PointsToHelp() const noexcept { return false; }

protected:
    explicit ETessaloomError(std::string message, std::string detail = {})
        : message_(std::move(message))
        , detail_(std::move(detail))
    {
    }

private:
    std::string message_;
    std::string detail_;
};

// A file that cannot be read or written, and every failure of the work
// itself (memory exhausted, a stop request).
class EStreamError : public ETessaloomError {
public:
    explicit EStreamError(std::string message, std::string detail = {})
        : ETessaloomError(std::move(message), std::move(detail))
    {
    }
    int ExitStatus() const noexcept override { return ExitFailure; }
};

// Data too big for the fields of the format it is to be written in.
class ETooLarge : public EStreamError {
public:
    using EStreamError::EStreamError;
};

// The arguments asked for something the program does not offer: an unknown
// option, a bad value, options that do not go together. The message names
// the problem.
class EUsageError : public ETessaloomError {
public:
    explicit EUsageError(std::string message) : ETessaloomError(std::move(message)) {}
    int ExitStatus() const noexcept override { return ExitUsage; }
    bool PointsToHelp() const noexcept override { return true; }
};

// A request whose arguments were read right but that cannot be carried
// out as asked, whatever is on the disk (two inputs giving one stored
// path, say): a usage error that needs no pointer to --help.
class ERefusal : public EUsageError {
public:
    using EUsageError::EUsageError;
    bool PointsToHelp() const noexcept override { return false; }
};

// The exit status for `error`: its class's, and 1 for anything else that
// stopped the work (memory exhausted, a fault of the program's own).
int ExitStatusOf(const std::exception& error) noexcept;

// The line a program prints for `error`, after its name: the message, the
// detail where there is one, and words for what the library reports in
// its own terms ("out of memory" for std::bad_alloc).
std::string ErrorLine(const std::exception& error);
