#include "platform/InterruptRegistry.h"

#include <atomic>

#include "platform/Platform.h"

namespace Platform {

namespace {

constexpr int CleanupSlots = 16;
std::atomic<const char*> cleanupPaths[CleanupSlots];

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
            return;
    }
}

void ForEachRegisteredFile(void (*remove)(const char* path)) noexcept
{
    for (auto& slot : cleanupPaths)
        if (const char* path = slot.load())
            remove(path);
}

} // namespace Platform
