// Compiled by bench/bundle against "coded", the corpus's bundle with
// --encodings br,gzip,zstd: the time NAME_negotiate takes to choose a
// content-coding for Accept-Encoding values that browsers and tools send,
// each call for the next file of the bundle in path order (the random
// half has no coding, the text half all three). Prints one line a round:
//   negotiate <label> <ns> ...
// for the values below in their order, taken in turn, 100,000 calls each.
#include <chrono>
#include <cstdio>
#include <cstdlib>

#include "coded.h"

namespace {

using Clock = std::chrono::steady_clock;

const struct {
    const char* Label;
    const char* Value;
} Values[] = {
    {"chrome", "gzip, deflate, br, zstd"},   // Chromium and Firefox over HTTPS
    {"safari", "gzip, deflate, br"},         // Safari; Chromium over HTTP asks for no br
    {"curl", "deflate, gzip, br, zstd"},     // curl --compressed
    {"weighted", "br;q=1.0, gzip;q=0.8, *;q=0.1"},
    {"identity", "identity"},
    {"empty", ""},
    {"none", nullptr},                       // no Accept-Encoding at all
};

volatile size_t sink;

} // namespace

int main(int argc, char* argv[])
{
    const int rounds = argc > 1 ? std::atoi(argv[1]) : 9;
    constexpr int Calls = 100000;
    const size_t files = coded_count();
    for (int round = 0; round < rounds; ++round) {
        std::printf("negotiate");
        for (const auto& v : Values) {
            size_t chosen = 0;
            const auto start = Clock::now();
            for (int i = 0; i < Calls; ++i) {
                const char* coding = coded_negotiate(coded_at(static_cast<size_t>(i) % files), v.Value);
                chosen += coding != nullptr ? static_cast<size_t>(coding[0]) : 0;
            }
            const double ns = std::chrono::duration<double>(Clock::now() - start).count() / Calls * 1e9;
            sink = chosen;
            std::printf(" %s %.1f", v.Label, ns);
        }
        std::printf("\n");
        std::fflush(stdout);
    }
    return 0;
}
