// Compiled by bench/bundle against two bundles of its corpus, "plain"
// (stored) and "packed" (zstd), and "headers" (zstd, the C++ library's
// headers): the time of a lookup by path through the bundle's table,
// std::map and std::unordered_map of the same paths; and the speed of
// reading the compressed files back through the bundle and, for scale,
// of zstd's ZSTD_decompressDCtx on the same frames with one context (and
// the bundle's dictionary, prepared once, for the frames made with it).
// The measures of a round are taken in turn. Prints one line a round:
//   find <ns> map <ns> unordered <ns> read <GB/s> zstd <GB/s> all <GB/s> headers <GB/s>
// where read and zstd are the packed bundle's compressed files, all every
// file of it, headers the compressed files of the headers' bundle.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <map>
#include <random>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "headers.h"
#include "packed.h"
#include "plain.h"

namespace {

using Clock = std::chrono::steady_clock;

double Since(Clock::time_point start)
{
    return std::chrono::duration<double>(Clock::now() - start).count();
}

volatile size_t sink;

} // namespace

int main(int argc, char* argv[])
{
    const int rounds = argc > 1 ? std::atoi(argv[1]) : 9;
    std::vector<std::string> paths;
    for (size_t i = 0; i < plain_count(); ++i)
        paths.emplace_back(plain_path(plain_at(i)));
    std::map<std::string_view, size_t, std::less<>> ordered;
    std::unordered_map<std::string_view, size_t> hashed;
    for (size_t i = 0; i < paths.size(); ++i) {
        ordered.emplace(paths[i], i);
        hashed.emplace(paths[i], i);
    }
    // Looked up in a shuffled order, each from a copy of its own, so no
    // lookup finds its path where the table keeps it.
    std::vector<std::string> asked = paths;
    std::shuffle(asked.begin(), asked.end(), std::mt19937(7));
    constexpr int Repeats = 2000;

    const auto timeLookups = [&](auto&& find) {
        size_t found = 0;
        const auto start = Clock::now();
        for (int r = 0; r < Repeats; ++r)
            for (const std::string& path : asked)
                found += find(path.c_str());
        sink = found;
        if (found != asked.size() * Repeats)
            std::fprintf(stderr, "a lookup failed\n");
        return Since(start) / (static_cast<double>(asked.size()) * Repeats) * 1e9;
    };

    size_t packedBytes = 0, allBytes = 0, largest = 0;
    // The frames of the packed bundle's compressed files, where its table
    // says they are (bundle/BundleLayout.h: a file's data offset at 0 of
    // its entry, its stored size at 8).
    struct TFrame {
        const unsigned char* Bytes;
        size_t Size, Original;
        bool WithDictionary;
    };
    std::vector<TFrame> frames;
    for (size_t i = 0; i < packed_count(); ++i) {
        const packed_file* f = packed_at(i);
        largest = std::max(largest, packed_size(f));
        allBytes += packed_size(f);
        if (packed_data(f) == nullptr) {
            packedBytes += packed_size(f);
            frames.push_back({packed_base_() + packed_u64_(f->packed_entry_ + packed_FILE_DATA),
                              static_cast<size_t>(packed_u64_(f->packed_entry_ + packed_FILE_STORED_SIZE)),
                              packed_size(f),
                              packed_u32_(f->packed_entry_ + packed_FILE_METHOD) == packed_METHOD_ZSTD_DICTIONARY});
        }
    }
    ZSTD_DDict* dictionary = ZSTD_createDDict(packed_part_(packed_HEAD_DICTIONARY),
                                              packed_u64_(packed_base_() + packed_HEAD_DICTIONARY_SIZE));
    size_t headerBytes = 0;
    for (size_t i = 0; i < headers_count(); ++i) {
        largest = std::max(largest, headers_size(headers_at(i)));
        if (headers_data(headers_at(i)) == nullptr)
            headerBytes += headers_size(headers_at(i));
    }
    std::vector<unsigned char> buffer(largest);
    ZSTD_DCtx* context = ZSTD_createDCtx();
    // Each read measure goes over its files three times, some 75 ms of work.
    constexpr int Passes = 3;
    const auto timeReads = [&](auto&& read, size_t bytes) {
        const auto start = Clock::now();
        for (int pass = 0; pass < Passes; ++pass)
            read();
        return static_cast<double>(bytes) * Passes / Since(start) / 1e9;
    };
    const auto viaBundle = [&] {
        for (size_t i = 0; i < packed_count(); ++i)
            if (packed_data(packed_at(i)) == nullptr && packed_read(packed_at(i), buffer.data(), buffer.size()) == 0)
                std::fprintf(stderr, "a read failed\n");
    };
    const auto viaZstd = [&] {
        for (const TFrame& frame : frames)
            if ((frame.WithDictionary ? ZSTD_decompress_usingDDict(context, buffer.data(), buffer.size(), frame.Bytes,
                                                                   frame.Size, dictionary)
                                      : ZSTD_decompressDCtx(context, buffer.data(), buffer.size(), frame.Bytes,
                                                            frame.Size)) != frame.Original)
                std::fprintf(stderr, "a read failed\n");
    };
    const auto everyFile = [&] {
        for (size_t i = 0; i < packed_count(); ++i)
            sink = packed_read(packed_at(i), buffer.data(), buffer.size());
    };
    const auto viaHeaders = [&] {
        for (size_t i = 0; i < headers_count(); ++i)
            if (headers_data(headers_at(i)) == nullptr &&
                headers_read(headers_at(i), buffer.data(), buffer.size()) == 0)
                std::fprintf(stderr, "a read failed\n");
    };
    for (int round = 0; round < rounds; ++round) {
        const double find = timeLookups([](const char* p) { return plain_find(p) != nullptr ? 1 : 0; });
        const double map = timeLookups([&](const char* p) { return ordered.find(std::string_view(p)) != ordered.end() ? 1 : 0; });
        const double unordered =
            timeLookups([&](const char* p) { return hashed.find(std::string_view(p)) != hashed.end() ? 1 : 0; });
        // The bundle's reads and zstd's own in turn, the first of the
        // pair alternating round by round.
        double read, zstd;
        if (round % 2 == 0) {
            read = timeReads(viaBundle, packedBytes);
            zstd = timeReads(viaZstd, packedBytes);
        } else {
            zstd = timeReads(viaZstd, packedBytes);
            read = timeReads(viaBundle, packedBytes);
        }
        const double all = timeReads(everyFile, allBytes);
        const double headers = timeReads(viaHeaders, headerBytes);
        std::printf("find %.1f map %.1f unordered %.1f read %.3f zstd %.3f all %.2f headers %.3f\n", find, map,
                    unordered, read, zstd, all, headers);
    }
    ZSTD_freeDCtx(context);
    ZSTD_freeDDict(dictionary);
    return 0;
}
