// The files an interrupt removes: the interrupt's handler reads the
// registry on a thread of its own (Windows' console handler) or wherever a
// signal lands, while the program registers and frees paths.
#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <memory>
#include <string>
#include <thread>

#include "platform/InterruptRegistry.h"
#include "platform/Platform.h"

namespace {

std::atomic<const char*> reading{nullptr}; // the path the handler has begun to read
std::atomic<long> pathsSpoilt{0};

// Stands in for removing a file, which takes the handler a while: reads
// the whole path again and again.
void LookAtPath(const char* path) noexcept
{
    reading = path;
    const volatile char* read = path; // read anew each time
    for (int look = 0; look < 200; ++look)
        for (int k = 0; k <= 64; ++k)
            if (read[k] != (k < 64 ? 'a' : '\0')) {
                ++pathsSpoilt;
                return;
            }
}

// The program registers a path, and takes it back while the handler reads
// it; then it spoils the path's memory, as freeing it may. The handler must
// never meet a path once it was taken back.
TEST(InterruptRegistry, AHandlerNeverReadsAPathTakenBack)
{
    constexpr int Rounds = 2000;
    std::atomic<bool> done{false};
    std::thread handler([&] {
        while (!done.load())
            Platform::ForEachRegisteredFile(LookAtPath);
    });
    for (int round = 0; round < Rounds; ++round) {
        auto path = std::make_unique<char[]>(65);
        std::memset(path.get(), 'a', 64);
        path[64] = '\0';
        ASSERT_TRUE(Platform::RemoveOnInterrupt(path.get()));
        while (reading.load() != path.get())
            std::this_thread::yield();
        Platform::KeepOnInterrupt(path.get());
        volatile char* spoil = path.get(); // kept by the compiler, unlike a store before a free
        for (int k = 0; k < 64; ++k)
            spoil[k] = 'x';
        reading = nullptr;
    }
    done = true;
    handler.join();
    EXPECT_EQ(pathsSpoilt.load(), 0) << "paths read after they were taken back, in " << Rounds << " rounds";
}

} // namespace
