// Compiled by bench/bundle against two bundles of its corpus, "plain"
// (stored) and "packed" (zstd): the time of a lookup by path through the
// bundle's table, std::map and std::unordered_map of the same paths, taken
// in turn, round by round; and the speed of reading the packed files back.
// Prints one line a round:
//   find <ns> map <ns> unordered <ns> read <GB/s of the compressed files> all <GB/s of every file>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <map>
#include <random>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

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
    for (size_t i = 0; i < packed_count(); ++i) {
        const packed_file* f = packed_at(i);
        largest = std::max(largest, packed_size(f));
        allBytes += packed_size(f);
        if (packed_data(f) == nullptr)
            packedBytes += packed_size(f);
    }
    std::vector<unsigned char> buffer(largest);
    for (int round = 0; round < rounds; ++round) {
        const double find = timeLookups([](const char* p) { return plain_find(p) != nullptr ? 1 : 0; });
        const double map = timeLookups([&](const char* p) { return ordered.find(std::string_view(p)) != ordered.end() ? 1 : 0; });
        const double unordered =
            timeLookups([&](const char* p) { return hashed.find(std::string_view(p)) != hashed.end() ? 1 : 0; });
        // Reading: the compressed files alone, then every file.
        auto start = Clock::now();
        for (size_t i = 0; i < packed_count(); ++i)
            if (packed_data(packed_at(i)) == nullptr && packed_read(packed_at(i), buffer.data(), buffer.size()) == 0)
                std::fprintf(stderr, "a read failed\n");
        const double compressedSeconds = Since(start);
        start = Clock::now();
        for (size_t i = 0; i < packed_count(); ++i)
            sink = packed_read(packed_at(i), buffer.data(), buffer.size());
        const double allSeconds = Since(start);
        std::printf("find %.1f map %.1f unordered %.1f read %.2f all %.2f\n", find, map, unordered,
                    packedBytes / compressedSeconds / 1e9, allBytes / allSeconds / 1e9);
    }
    return 0;
}
