#include "platform/InterruptRegistry.h"

#include <atomic>
#include <thread>

#include "platform/Platform.h"

namespace Platform {

namespace {

constexpr int CleanupSlots = 16;
std::atomic<const char*> cleanupPaths[CleanupSlots];

// How many handlers are reading the registry now. A path taken out of its
// slot may still be in a handler's hands until this is back at 0: a handler
// that loaded the slot before it was cleared counted itself in first.
std::atomic<int> handlersReading{0};

} // namespace

bool RemoveOnInterrupt(const char* path)
{
    for (auto& slot : cleanupPaths) {
        const char* empty = nullptr;
        if (slot.compare_exchange_strong(empty, path))
            return true;
    }
    return false;
}

void KeepOnInterrupt(const char* path)
{
    for (auto& slot : cleanupPaths) {
        const char* registered = path;
        if (slot.compare_exchange_strong(registered, nullptr))
            break;
    }
    // The caller may free the path once this returns. A handler is only
    // ever reading while an interrupt ends the process, so this waits for
    // the end, and never otherwise.
    while (handlersReading.load() > 0)
        std::this_thread::yield();
}

void ForEachRegisteredFile(void (*remove)(const char* path)) noexcept
{
    ++handlersReading;
    for (auto& slot : cleanupPaths)
        if (const char* path = slot.load())
            remove(path);
    --handlersReading;
}

} // namespace Platform
