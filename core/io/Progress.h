// How a long load or save tells its caller how far it has come, and how the
// caller stops it.
#pragma once

#include <cstdint>

#include "io/StreamErrors.h"

// Told about the progress of one load or save by one thread at a time: the
// one doing it, or, while a save's pieces are written by several threads
// in turn (format/PieceWriter.h), the one writing.
class TProgress {
public:
    // The total of a source whose size is known only at its end (a pipe).
    static constexpr int64_t UnknownTotal = -1;

    virtual ~TProgress() = default;

    // `done` bytes of `total` are through. Called once per chunk of some
    // MiB, and about ten times a second while a slow source keeps the work
    // waiting. Returning false stops the work: it throws EAbort.
    virtual bool Step(int64_t done, int64_t total) = 0;
};

// The work was stopped on request. Not a failure: nothing tells the user.
class EAbort : public EStreamError {
public:
    EAbort() : EStreamError("Operation aborted") {}
};

// Tells `progress` (when there is one) and throws EAbort when it answers
// false.
inline void ReportProgress(TProgress* progress, int64_t done, int64_t total)
{
    if (progress && !progress->Step(done, total))
        throw EAbort();
}
