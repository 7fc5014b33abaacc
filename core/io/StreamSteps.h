// The steps in which the streams read and wait.
#pragma once

#include <cstdint>

#include "io/Progress.h"

// The most one read asks for: a load reports its progress in steps of this.
inline constexpr int64_t ReadChunk = 8 << 20;

// How long a load or save waits on a silent pipe before telling its
// progress again, in milliseconds.
inline constexpr int WaitStep = 100;

// Waits until `ready(milliseconds)` says the wait is over, telling
// `progress` the `done` bytes (of an unknown total) after every WaitStep
// meanwhile; a stop request there throws EAbort.
template <typename Ready>
void WaitInSteps(const Ready& ready, TProgress* progress, int64_t done)
{
    while (!ready(WaitStep))
        ReportProgress(progress, done, TProgress::UnknownTotal);
}
