// Compiled by bench/bundle against three bundles: "bigzstd" and "bigzlib",
// one text file of 32 MiB compressed by --compress zstd and zlib, and
// "packed", the corpus's zstd bundle. It measures the streaming read:
//   - the peak of the heap while a file is read through NAME_open and
//     NAME_stream_read in pieces of 4 KiB, against NAME_read into a buffer
//     of the file's size (the buffer counted), by a counting allocator: this
//     program's malloc, calloc, realloc and free stand in front of the C
//     library's, so they see every allocation, zstd's and zlib's included;
//   - the window the zstd frame states, and for every level zstd offers the
//     window its frame of the same text states, made as the bundle's writer
//     makes its frames, and the peak of a
//     ZSTD_DStream reading it in pieces of 4 KiB, the decoder the stream
//     holds (the stream adds its own few bytes, printed);
//   - the speed of the stream against NAME_read, in turn, round by round,
//     on the big files and on the corpus's compressed files (each one
//     opened, read and closed, as a server does for a request).
// Prints lines of "key value..." (see main); LEVELS="1 3 19" picks levels.
#define ZSTD_STATIC_LINKING_ONLY // ZSTD_getFrameHeader, the window a frame states
#include <malloc.h>
#include <zstd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "bigzlib.h"
#include "bigzstd.h"
#include "packed.h"

// The C library's own allocator, under the names glibc gives it.
extern "C" {
void* __libc_malloc(size_t);
void* __libc_calloc(size_t, size_t);
void* __libc_realloc(void*, size_t);
void* __libc_memalign(size_t, size_t);
void __libc_free(void*);
}

namespace {

size_t held, peak;

void Took(void* p)
{
    if (p != nullptr) {
        held += malloc_usable_size(p);
        peak = std::max(peak, held);
    }
}

void Gave(void* p)
{
    if (p != nullptr)
        held -= malloc_usable_size(p);
}

} // namespace

extern "C" {
void* malloc(size_t n)
{
    void* p = __libc_malloc(n);
    Took(p);
    return p;
}
void* calloc(size_t count, size_t n)
{
    void* p = __libc_calloc(count, n);
    Took(p);
    return p;
}
void* realloc(void* old, size_t n)
{
    Gave(old);
    void* p = __libc_realloc(old, n);
    Took(p != nullptr ? p : (n == 0 ? nullptr : old));
    return p;
}
void* memalign(size_t alignment, size_t n)
{
    void* p = __libc_memalign(alignment, n);
    Took(p);
    return p;
}
void* aligned_alloc(size_t alignment, size_t n)
{
    return memalign(alignment, n);
}
int posix_memalign(void** p, size_t alignment, size_t n)
{
    *p = memalign(alignment, n);
    return *p != nullptr || n == 0 ? 0 : ENOMEM;
}
void free(void* p)
{
    Gave(p);
    __libc_free(p);
}
}

namespace {

using Clock = std::chrono::steady_clock;

double Since(Clock::time_point start)
{
    return std::chrono::duration<double>(Clock::now() - start).count();
}

volatile size_t sink;

// What the heap held at most while `work` ran, over what it held before.
template <class TWork>
size_t PeakOf(TWork&& work)
{
    const size_t before = held;
    peak = held;
    work();
    return peak - before;
}

// Reads a file through the stream in pieces of `piece` bytes; the number
// of bytes it gave, or 0 on an error.
template <class TStream, class TFile, class TOpen, class TRead, class TError, class TClose>
size_t Stream(const TFile* f, unsigned char* buffer, size_t piece, TOpen open, TRead read, TError error, TClose close)
{
    TStream* s = open(f);
    size_t total = 0, n;
    while ((n = read(s, buffer, piece)) > 0) {
        total += n;
        sink = buffer[n - 1];
    }
    if (error(s))
        total = 0;
    close(s);
    return total;
}

size_t StreamZstd(const bigzstd_file* f, unsigned char* buffer, size_t piece)
{
    return Stream<bigzstd_stream>(f, buffer, piece, bigzstd_open, bigzstd_stream_read, bigzstd_stream_error,
                                  bigzstd_close);
}

size_t StreamZlib(const bigzlib_file* f, unsigned char* buffer, size_t piece)
{
    return Stream<bigzlib_stream>(f, buffer, piece, bigzlib_open, bigzlib_stream_read, bigzlib_stream_error,
                                  bigzlib_close);
}

size_t StreamPacked(const packed_file* f, unsigned char* buffer, size_t piece)
{
    return Stream<packed_stream>(f, buffer, piece, packed_open, packed_stream_read, packed_stream_error, packed_close);
}

// The window a zstd frame states, from its header.
unsigned long long Window(const void* frame, size_t size)
{
    ZSTD_frameHeader header;
    return ZSTD_getFrameHeader(&header, frame, size) == 0 ? header.windowSize : 0;
}

// The peak of a ZSTD_DStream reading `frame` in pieces of 4 KiB, created,
// read to its end and freed.
size_t DStreamPeak(const std::vector<unsigned char>& frame, size_t size)
{
    unsigned char piece[4096];
    size_t made = 0;
    const size_t heap = PeakOf([&] {
        ZSTD_DStream* stream = ZSTD_createDStream();
        ZSTD_inBuffer in{frame.data(), frame.size(), 0};
        for (;;) {
            ZSTD_outBuffer out{piece, sizeof piece, 0};
            const size_t left = ZSTD_decompressStream(stream, &out, &in);
            made += out.pos;
            if (ZSTD_isError(left) || left == 0 || (out.pos == 0 && in.pos == in.size))
                break;
        }
        ZSTD_freeDStream(stream);
    });
    return made == size ? heap : 0;
}

std::vector<int> Levels()
{
    std::vector<int> levels;
    if (const char* chosen = std::getenv("LEVELS")) {
        for (const char* p = chosen; *p;) {
            char* end = nullptr;
            const long level = std::strtol(p, &end, 10);
            if (end == p)
                break;
            levels.push_back(static_cast<int>(level));
            p = end;
        }
        return levels;
    }
    for (int level = 1; level <= ZSTD_maxCLevel(); ++level)
        levels.push_back(level);
    return levels;
}

} // namespace

int main(int argc, char* argv[])
{
    const int rounds = argc > 1 ? std::atoi(argv[1]) : 9;
    const bigzstd_file* zstdFile = bigzstd_at(0);
    const bigzlib_file* zlibFile = bigzlib_at(0);
    const size_t size = bigzstd_size(zstdFile);
    if (bigzstd_data(zstdFile) != nullptr || bigzlib_data(zlibFile) != nullptr || bigzlib_size(zlibFile) != size) {
        std::fprintf(stderr, "bench/BundleStream: the big file is not stored compressed\n");
        return 2;
    }
    const unsigned char* frame = bigzstd_base_() + bigzstd_u64_(zstdFile->bigzstd_entry_ + bigzstd_FILE_DATA);
    const size_t frameSize = static_cast<size_t>(bigzstd_u64_(zstdFile->bigzstd_entry_ + bigzstd_FILE_STORED_SIZE));
    std::vector<unsigned char> piece(4096);

    // Memory: the stream in pieces of 4 KiB, and the whole read with its
    // buffer. A first stream, not counted, leaves the C library's allocator
    // as a long-running program has it: its first block of this size comes
    // from mmap, rounded up to a page, and the next from the heap.
    size_t given = StreamZstd(zstdFile, piece.data(), piece.size());
    if (given != size) {
        std::fprintf(stderr, "bench/BundleStream: a stream failed\n");
        return 2;
    }
    const size_t zstdStream = PeakOf([&] { given = StreamZstd(zstdFile, piece.data(), piece.size()); });
    const size_t zlibStream = PeakOf([&] { given += StreamZlib(zlibFile, piece.data(), piece.size()); });
    const size_t zstdWhole = PeakOf([&] {
        auto* buffer = static_cast<unsigned char*>(std::malloc(size));
        sink = bigzstd_read(zstdFile, buffer, size);
        std::free(buffer);
    });
    const size_t zlibWhole = PeakOf([&] {
        auto* buffer = static_cast<unsigned char*>(std::malloc(size));
        sink = bigzlib_read(zlibFile, buffer, size);
        std::free(buffer);
    });
    if (given != 2 * size) {
        std::fprintf(stderr, "bench/BundleStream: a stream failed\n");
        return 2;
    }
    std::printf("file %zu zstd-frame %zu zlib-stream %zu\n", size, frameSize,
                static_cast<size_t>(bigzlib_u64_(zlibFile->bigzlib_entry_ + bigzlib_FILE_STORED_SIZE)));
    std::printf("memory zstd-window %llu zstd-stream %zu zstd-read %zu zlib-stream %zu zlib-read %zu stream-struct %zu %zu\n",
                Window(frame, frameSize), zstdStream, zstdWhole, zlibStream, zlibWhole, sizeof(bigzstd_stream),
                sizeof(bigzlib_stream));

    // Speed, the stream and the whole read in turn, the first of the pair
    // alternating round by round.
    std::vector<unsigned char> whole(size);
    size_t largest = 0, packedBytes = 0;
    for (size_t i = 0; i < packed_count(); ++i)
        if (packed_data(packed_at(i)) == nullptr) {
            largest = std::max(largest, packed_size(packed_at(i)));
            packedBytes += packed_size(packed_at(i));
        }
    std::vector<unsigned char> small(largest);
    const auto speed = [](size_t bytes, auto&& work) {
        const auto start = Clock::now();
        work();
        return static_cast<double>(bytes) / Since(start) / 1e9;
    };
    const auto measures = [&](int round) {
        double results[6];
        // Each measure reads its bytes three times, a tenth of a second and more.
        const auto thrice = [](auto&& work) {
            for (int pass = 0; pass < 3; ++pass)
                work();
        };
        const auto streamZstd = [&] {
            results[0] = speed(size * 3, [&] { thrice([&] { sink = StreamZstd(zstdFile, piece.data(), 4096); }); });
        };
        const auto readZstd = [&] {
            results[1] = speed(size * 3, [&] { thrice([&] { sink = bigzstd_read(zstdFile, whole.data(), size); }); });
        };
        const auto streamZlib = [&] {
            results[2] = speed(size * 3, [&] { thrice([&] { sink = StreamZlib(zlibFile, piece.data(), 4096); }); });
        };
        const auto readZlib = [&] {
            results[3] = speed(size * 3, [&] { thrice([&] { sink = bigzlib_read(zlibFile, whole.data(), size); }); });
        };
        const auto streamPacked = [&] {
            results[4] = speed(packedBytes * 3, [&] {
                thrice([&] {
                    for (size_t i = 0; i < packed_count(); ++i)
                        if (packed_data(packed_at(i)) == nullptr)
                            sink = StreamPacked(packed_at(i), piece.data(), 4096);
                });
            });
        };
        const auto readPacked = [&] {
            results[5] = speed(packedBytes * 3, [&] {
                thrice([&] {
                    for (size_t i = 0; i < packed_count(); ++i)
                        if (packed_data(packed_at(i)) == nullptr)
                            sink = packed_read(packed_at(i), small.data(), small.size());
                });
            });
        };
        if (round % 2 == 0) {
            streamZstd(), readZstd(), streamZlib(), readZlib(), streamPacked(), readPacked();
        } else {
            readZstd(), streamZstd(), readZlib(), streamZlib(), readPacked(), streamPacked();
        }
        std::printf("speed zstd-stream %.3f zstd-read %.3f zlib-stream %.3f zlib-read %.3f packed-stream %.3f "
                    "packed-read %.3f\n",
                    results[0], results[1], results[2], results[3], results[4], results[5]);
    };
    for (int round = 0; round < rounds; ++round)
        measures(round);

    // Every level's window and its decoder's peak, on the same text.
    std::vector<unsigned char> text(size);
    if (bigzstd_read(zstdFile, text.data(), size) != size)
        return 2;
    for (const int level : Levels()) {
        std::vector<unsigned char> packedText(ZSTD_compressBound(size));
        // As the bundle's writer makes them (bundle/Compression.cpp): the
        // level, the checksum, the window held to 8 MiB, the blocks split.
        ZSTD_CCtx* context = ZSTD_createCCtx();
        ZSTD_CCtx_setParameter(context, ZSTD_c_compressionLevel, level);
        ZSTD_CCtx_setParameter(context, ZSTD_c_checksumFlag, 1);
        ZSTD_CCtx_setParameter(context, ZSTD_c_useBlockSplitter, ZSTD_ps_enable);
        if (ZSTD_getCParams(level, size, 0).windowLog > 23)
            ZSTD_CCtx_setParameter(context, ZSTD_c_windowLog, 23);
        const size_t n = ZSTD_compress2(context, packedText.data(), packedText.size(), text.data(), size);
        ZSTD_freeCCtx(context);
        if (ZSTD_isError(n))
            return 2;
        packedText.resize(n);
        std::printf("level %d window %llu frame %zu decoder %zu estimate %zu\n", level,
                    Window(packedText.data(), n), n, DStreamPeak(packedText, size),
                    ZSTD_estimateDStreamSize_fromFrame(packedText.data(), n));
        std::fflush(stdout);
    }
    return 0;
}
