// The same array in C++: the header gives it C linkage and its length.
#include <cstdint>
#include <cstdio>
#include <iterator>
#include <numeric>

#include "message_txt.h"

extern "C" void print_from_cpp()
{
    const std::uint32_t hash =
        std::accumulate(std::begin(message_txt), std::end(message_txt), std::uint32_t{2166136261u},
                        [](std::uint32_t h, unsigned char byte) { return (h ^ byte) * 16777619u; });
    std::printf("C++: %zu bytes, FNV-1a %08lx\n", std::size(message_txt), static_cast<unsigned long>(hash));
}
