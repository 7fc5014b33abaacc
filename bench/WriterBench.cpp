// The writer over 64 MiB of random bytes into a real file, with a few option
// sets. Run: build/bench/writer_bench [--benchmark_filter=...]
// The output goes to $TMPDIR (or /tmp); set BENCH_OUT to name another file,
// for example /dev/null to leave the disk out of the figure.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <cstring>
#include <random>
#include <string>

#include "format/CArrayWriter.h"

namespace {

const TkelMemoryStream& Source()
{
    static TkelMemoryStream source = [] {
        std::string bytes(64u << 20, '\0');
        std::mt19937_64 random(42);
        for (size_t k = 0; k + 8 <= bytes.size(); k += 8) {
            const uint64_t r = random();
            std::memcpy(&bytes[k], &r, 8);
        }
        TkelMemoryStream s;
        s.Assign(bytes.data(), static_cast<int64_t>(bytes.size()));
        return s;
    }();
    return source;
}

std::string OutputPath()
{
    if (const char* out = std::getenv("BENCH_OUT"))
        return out;
    const char* tmp = std::getenv("TMPDIR");
    return std::string(tmp ? tmp : "/tmp") + "/tessaloom-writer-bench.c";
}

void Run(benchmark::State& state, const SaveOptions& options)
{
    auto& source = const_cast<TkelMemoryStream&>(Source());
    const std::string path = OutputPath();
    for (auto _ : state) {
        TkelFileStream out(path);
        WriteCArray(source, out, options);
        out.Close();
    }
    state.SetBytesProcessed(state.iterations() * source.Size());
}

void Defaults(benchmark::State& state) { Run(state, SaveOptions{}); }

void Hex(benchmark::State& state)
{
    SaveOptions o;
    o.HexOutput = true;
    Run(state, o);
}

void SignedPaddedOneLine(benchmark::State& state)
{
    SaveOptions o;
    o.DataType = "char";
    o.PadNumbers = true;
    o.PadLength = 5;
    o.SplitLines = false;
    Run(state, o);
}

void StringLiteral(benchmark::State& state)
{
    SaveOptions o;
    o.StringLiteral = true;
    Run(state, o);
}

void StringLiteralOnePiece(benchmark::State& state)
{
    SaveOptions o;
    o.StringLiteral = true;
    o.SplitLines = false;
    Run(state, o);
}

} // namespace

BENCHMARK(Defaults)->Unit(benchmark::kMillisecond);
BENCHMARK(Hex)->Unit(benchmark::kMillisecond);
BENCHMARK(SignedPaddedOneLine)->Unit(benchmark::kMillisecond);
BENCHMARK(StringLiteral)->Unit(benchmark::kMillisecond);
BENCHMARK(StringLiteralOnePiece)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv)
{
    Source(); // make the input before anything is timed
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
