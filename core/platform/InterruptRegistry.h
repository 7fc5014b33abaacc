// The files to remove when an interrupt stops the process: kept here for
// both systems, removed by each system's own interrupt handler.
#pragma once

namespace Platform {

// Calls `remove` with every registered path. Uses only lock-free atomics,
// so it may run in a signal handler or on the console handler's thread
// while the program changes the registry; a path taken back meanwhile
// (KeepOnInterrupt) stays valid until `remove` is done with it, since
// KeepOnInterrupt waits for every reading handler to finish.
void ForEachRegisteredFile(void (*remove)(const char* path)) noexcept;

} // namespace Platform
