// Compiles the generated text with the system C compiler (and, through the
// header, C++) and checks that the array holds exactly the input bytes.
#include <gtest/gtest.h>

#include "tests/support/CliProcess.h"
#include "tests/support/SkipOnWindows.h"

namespace {

// Every byte value once, then a run of scrambled bytes, 301 in all: not a
// multiple of any boundary above 1 that is tried below.
std::string SampleBytes()
{
    std::string bytes;
    for (int b = 0; b < 256; ++b)
        bytes.push_back(static_cast<char>(b));
    uint32_t state = 12345;
    while (bytes.size() < 301) {
        state = state * 1103515245u + 12345u;
        bytes.push_back(static_cast<char>(state >> 24));
    }
    return bytes;
}

// Writes the array's bytes to standard output.
const char* const Driver = R"(#include <stdint.h>
#include <stdio.h>
#include "array.inc"
int main(void)
{
    return fwrite(ARRAY, 1, sizeof ARRAY, stdout) == sizeof ARRAY ? 0 : 1;
}
)";

struct TRoundTripCase {
    std::vector<std::string> Args;
    std::string Name = "tarnwick";
    size_t Boundary = 1; // the --pad-file boundary, 1 without it
};

TEST(CliRoundTrip, CompiledArrayHoldsTheInputBytes)
{
    SKIP_ON_WINDOWS("runs the system C compiler");
    // Zero-filled decimal padding is left out on purpose: C reads 016 as
    // octal 14, so that text does not compile back to the input.
    const TRoundTripCase cases[] = {
        {{}},
        {{"-t", "char"}},
        {{"-x"}},
        {{"-t", "char", "-x"}},
        {{"-p", "4", "--pad-char", "space"}},
        {{"-t", "char", "-p", "16", "--pad-char", "space", "--eol", "cr"}},
        {{"-b", "16"}, "tarnwick", 16},
        {{"-t", "char", "-x", "--pad-file=7"}, "tarnwick", 7},
        {{"--no-split", "-x"}},
        {{"-t", "char", "--no-split"}},
        {{"-s", "-a", "-n", "blob", "--eol", "lf", "-l", "128"}, "blob"},
        {{"--const", "-s", "-x"}},
    };

    TScratchDir dir;
    const std::string bytes = SampleBytes();
    const std::string input = dir.Write("in.bin", bytes);
    dir.Write("main.c", Driver);

    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::PrintToString(c.Args));
        std::vector<std::string> args = c.Args;
        args.insert(args.end(), {"-o", dir.File("array.inc"), input});
        const TProcessResult conv = RunCli(args);
        ASSERT_EQ(conv.ExitCode, 0) << conv.Err;

        const TProcessResult cc = RunProcess(
            "cc", {"-std=c99", "-DARRAY=" + c.Name, "-o", "prog", "main.c"}, TProcessSetup::InDir(dir.Path()));
        ASSERT_EQ(cc.ExitCode, 0) << cc.Err;

        std::string expected = bytes;
        expected.resize((bytes.size() + c.Boundary - 1) / c.Boundary * c.Boundary, '\0');
        const TProcessResult run = RunProcess(dir.File("prog"), {});
        EXPECT_EQ(run.ExitCode, 0);
        EXPECT_EQ(run.Out.size(), expected.size());
        EXPECT_TRUE(run.Out == expected) << "the compiled array differs from the input";
    }
}

// Writes the array's bytes to standard output, from C++, knowing the array
// only by the header's declaration: std::size needs the declared bound.
const char* const CppReader = R"(#include <cstdio>
#include <iterator>
#include "array.h"
int main()
{
    return std::fwrite(ARRAY, 1, std::size(ARRAY), stdout) == std::size(ARRAY) ? 0 : 1;
}
)";

// The definition compiled after the header's declaration: a C compiler
// refuses the pair when they disagree on const, type, name or bound.
const char* const HeaderThenDefinition = R"(#include "array.h"
#include "array.inc"
)";

TEST(CliRoundTrip, CppReadsTheArrayThroughTheHeader)
{
    SKIP_ON_WINDOWS("runs the system C compiler");
    const TRoundTripCase cases[] = {
        {{}},
        {{"--const"}},
        {{"--const", "-a", "-b", "16", "--eol", "lf"}, "tarnwick", 16},
        {{"-t", "char", "-x", "--pad-file=7", "--no-split"}, "tarnwick", 7},
        {{"-t", "signed char", "--eol", "cr", "-n", "blob"}, "blob"},
        {{"--string", "--const", "-b", "16", "-l", "7"}, "tarnwick", 16},
    };

    TScratchDir dir;
    const std::string bytes = SampleBytes();
    const std::string input = dir.Write("in.bin", bytes);
    dir.Write("reader.cpp", CppReader);
    dir.Write("both.c", HeaderThenDefinition);
    const TProcessSetup inDir = TProcessSetup::InDir(dir.Path());

    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::PrintToString(c.Args));
        std::vector<std::string> args = c.Args;
        args.insert(args.end(), {"-o", dir.File("array.inc"), "--header", dir.File("array.h"), input});
        const TProcessResult conv = RunCli(args);
        ASSERT_EQ(conv.ExitCode, 0) << conv.Err;

        const TProcessResult cc = RunProcess("cc", {"-std=c99", "-c", "-o", "array.o", "both.c"}, inDir);
        ASSERT_EQ(cc.ExitCode, 0) << cc.Err;
        const TProcessResult cxx = RunProcess(
            "c++", {"-std=c++17", "-Wall", "-Wextra", "-Werror", "-DARRAY=" + c.Name, "-o", "prog", "reader.cpp", "array.o"},
            inDir);
        ASSERT_EQ(cxx.ExitCode, 0) << cxx.Err;

        std::string expected = bytes;
        expected.resize((bytes.size() + c.Boundary - 1) / c.Boundary * c.Boundary, '\0');
        const TProcessResult run = RunProcess(dir.File("prog"), {});
        EXPECT_EQ(run.ExitCode, 0);
        EXPECT_EQ(run.Out.size(), expected.size());
        EXPECT_TRUE(run.Out == expected) << "the array read through the header differs from the input";
    }
}

// The sequences a string literal can get wrong, then every byte value
// upwards and downwards.
std::string TrickyBytes()
{
    // Every trigraph, and three question marks in a row.
    std::string bytes = "?\?=?\?/?\?'?\?(?\?)?\?!?\?<?\?>?\?-?\?\?";
    bytes += "\\\"\"\\\\\"\\";
    // Digits right after escapes, NUL followed by digits.
    bytes += std::string("\x01" "234\x07" "8\x7F" "9\x00" "0\x00" "123\x00", 15);
    // CR and LF, also after a backslash.
    bytes += "\r\n\r\r\n\n\\\r\\\n?\r\n";
    for (int b = 0; b < 256; ++b)
        bytes.push_back(static_cast<char>(b));
    for (int b = 255; b >= 0; --b)
        bytes.push_back(static_cast<char>(b));
    return bytes; // 577 bytes: not a multiple of any boundary above 1 tried below
}

struct TStringCase {
    std::vector<std::string> Args; // --string is added
    std::string Name = "tarnwick";
    size_t Boundary = 1;
    bool EmptyInput = false;
    size_t Copies = 1; // of the tricky bytes: 8 make a literal longer than C99's 4095
};

// Compiles the string form with gcc and clang in strict C99, C11 and C2x
// (trigraphs on) and in gnu17, each with -Wall -Wextra -pedantic: no
// warning, for literals longer than C asks compilers to take too, and the
// array holds exactly the input bytes, its size included. (An empty file's
// array of 0 bytes, which gcc and clang take, is no ISO C: -pedantic is
// left off for it.)
TEST(CliRoundTrip, CompiledStringHoldsTheInputBytes)
{
    SKIP_ON_WINDOWS("runs the system C compiler");
    const TStringCase cases[] = {
        {{}},
        {{"-l", "1"}},
        {{"-l", "2", "--eol", "lf"}},
        {{"-l", "3", "--eol", "cr"}},
        {{"-l", "128", "--eol", "lf"}},
        {{"--no-split"}},
        {{"-t", "char", "--const"}},
        {{"-t", "signed char", "-s"}},
        {{"-t", "uint8_t", "-s", "--const", "-a", "-n", "blob"}, "blob"},
        {{"-b", "16", "-l", "5"}, "tarnwick", 16},
        {{"--pad-file=7", "--no-split", "-t", "char"}, "tarnwick", 7},
        {{}, "tarnwick", 1, true},
        {{"--no-split", "-b", "16", "-s", "--const"}, "tarnwick", 16, true},
        {{"-l", "128", "--eol", "lf"}, "tarnwick", 1, false, 8},
        {{"--no-split", "--const"}, "tarnwick", 1, false, 8},
    };
    const std::vector<std::string> compilers = {"gcc", "clang"};
    const std::vector<std::string> standards = {"-std=c99", "-std=c11", "-std=gnu17", "-std=c2x"};

    TScratchDir dir;
    const std::string tricky = TrickyBytes();
    dir.Write("main.c", Driver);

    for (const auto& c : cases) {
        std::string bytes;
        for (size_t copy = 0; copy < (c.EmptyInput ? 0 : c.Copies); ++copy)
            bytes += tricky;
        const std::string input = dir.Write("in.bin", bytes);
        std::vector<std::string> args = c.Args;
        args.insert(args.end(), {"--string", "-o", dir.File("array.inc"), input});
        SCOPED_TRACE(::testing::PrintToString(args));
        const TProcessResult conv = RunCli(args);
        ASSERT_EQ(conv.ExitCode, 0) << conv.Err;

        std::string expected = bytes;
        expected.resize((bytes.size() + c.Boundary - 1) / c.Boundary * c.Boundary, '\0');
        for (const auto& compiler : compilers) {
            for (const auto& standard : standards) {
                SCOPED_TRACE(compiler + " " + standard);
                std::vector<std::string> flags{standard, "-Wall", "-Wextra", "-DARRAY=" + c.Name,
                                               "-o", "prog", "main.c"};
                if (!bytes.empty())
                    flags.push_back("-pedantic");
                const TProcessResult cc = RunProcess(compiler, flags, TProcessSetup::InDir(dir.Path()));
                ASSERT_EQ(cc.ExitCode, 0) << cc.Err;
                EXPECT_EQ(cc.Err, "") << "the compiler warned";

                const TProcessResult run = RunProcess(dir.File("prog"), {});
                EXPECT_EQ(run.ExitCode, 0);
                EXPECT_EQ(run.Out.size(), expected.size());
                EXPECT_TRUE(run.Out == expected) << "the compiled array differs from the input";
            }
        }
    }
}

} // namespace
