// The header that --header writes next to the array.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>

#include "tests/support/CliProcess.h"
#include "tests/support/SkipOnWindows.h"

namespace {

// A header with the given guard and declaration, every line ended by `eol`.
std::string HeaderText(const std::string& guard, const std::string& declaration, const std::string& eol)
{
    std::string text;
    for (const std::string& line :
         {"#ifndef " + guard, "#define " + guard, std::string(), std::string("#ifdef __cplusplus"),
          std::string("extern \"C\" {"), std::string("#endif"), std::string(), declaration, std::string(),
          std::string("#ifdef __cplusplus"), std::string("}"), std::string("#endif"), std::string(),
          std::string("#endif")})
        text += line + eol;
    return text;
}

struct THeaderCase {
    std::vector<std::string> Args; // "-o out.c" and the input are added
    std::string HeaderName;        // where the header goes, in the scratch directory
    std::string Array;             // the text of out.c
    std::string Header;
};

TEST(CliHeader, DeclaresTheArrayItWritesBeside)
{
    const std::string fiveLines = "unsigned char tarnwick[] = {\r\n0,127,128,255,16};\r\n";
    const THeaderCase cases[] = {
        {{}, "data.h", fiveLines, HeaderText("TESSALOOM_DATA_H", "extern unsigned char tarnwick[5];", "\r\n")},
        // The bound counts the padding; const, type and the trimmed name
        // are those of the definition.
        {{"--const", "-t", "char", "-n", " blob\t", "-b", "4", "--eol", "lf", "-x", "-l", "4"},
         "gen/blob-data.v2.h",
         "const char blob[] = {\n0x00,0x7F,0xFFFFFF80,0xFFFFFFFF,\n0x10,0x00,0x00,0x00};\n",
         HeaderText("TESSALOOM_BLOB_DATA_V2_H", "extern const char blob[8];", "\n")},
        // Without split lines the array has no line break, but the header
        // keeps its lines, ended by --eol's break.
        {{"--no-split", "-a", "--eol", "cr"}, "x.h",
         "unsigned char tarnwick[] __attribute__ ((aligned (8))) = {0,127,128,255,16};",
         HeaderText("TESSALOOM_X_H", "extern unsigned char tarnwick[5];", "\r")},
        {{"--no-split"}, "x.h", "unsigned char tarnwick[] = {0,127,128,255,16};",
         HeaderText("TESSALOOM_X_H", "extern unsigned char tarnwick[5];", "\r\n")},
        {{"-t", "uint8_t", "-b", "16", "--no-split", "--header=Uint8.H", "-n", "u"}, "",
         "uint8_t u[] = {0,127,-128,-1,16,0,0,0,0,0,0,0,0,0,0,0};",
         HeaderText("TESSALOOM_UINT8_H", "extern uint8_t u[16];", "\r\n")},
#ifdef _WIN32
        // The guard comes from the file's own name, after either separator.
        {{"--no-split"}, "gen\\sub.h", "unsigned char tarnwick[] = {0,127,128,255,16};",
         HeaderText("TESSALOOM_SUB_H", "extern unsigned char tarnwick[5];", "\r\n")},
#endif
    };

    for (const auto& c : cases) {
        TScratchDir dir;
        std::filesystem::create_directory(dir.File("gen"));
        dir.Write("five.bin", FiveBytes);
        std::vector<std::string> args = c.Args;
        if (!c.HeaderName.empty())
            args.insert(args.end(), {"--header", c.HeaderName});
        args.insert(args.end(), {"-o", "out.c", "five.bin"});
        SCOPED_TRACE(::testing::PrintToString(args));
        const TProcessResult r = RunCli(args, TProcessSetup::InDir(dir.Path()));
        ASSERT_EQ(r.ExitCode, 0) << r.Err;
        EXPECT_EQ(r.Err, "");
        EXPECT_EQ(dir.Read("out.c"), c.Array);
        EXPECT_EQ(dir.Read(c.HeaderName.empty() ? "Uint8.H" : c.HeaderName), c.Header);
    }
}

TEST(CliHeader, WorksWithStandardStreamsAndEmptyInput)
{
    TScratchDir dir;
    TProcessSetup setup = TProcessSetup::WithInput(FiveBytes);
    setup.WorkDir = dir.Path();
    const TProcessResult piped = RunCli({"--eol", "lf", "--header", "d.h", "-"}, setup);
    ASSERT_EQ(piped.ExitCode, 0) << piped.Err;
    EXPECT_EQ(piped.Out, "unsigned char tarnwick[] = {\n0,127,128,255,16};\n");
    EXPECT_EQ(dir.Read("d.h"), HeaderText("TESSALOOM_D_H", "extern unsigned char tarnwick[5];", "\n"));

    dir.Write("empty.bin", "");
    const TProcessResult empty = RunCli({"--eol", "lf", "-b", "8", "--header", "d.h", "empty.bin"},
                                        TProcessSetup::InDir(dir.Path()));
    ASSERT_EQ(empty.ExitCode, 0) << empty.Err;
    EXPECT_EQ(empty.Out, "unsigned char tarnwick[] = {\n};\n");
    EXPECT_EQ(dir.Read("d.h"), HeaderText("TESSALOOM_D_H", "extern unsigned char tarnwick[0];", "\n"));
}

// Both files are created only after the input has been read whole, so an
// existing header is replaced and even the input itself may be overwritten.
TEST(CliHeader, ReplacesFilesAfterReadingTheInput)
{
    TScratchDir dir;
    dir.Write("five.bin", FiveBytes);
    dir.Write("d.h", std::string(5000, '#'));
    const TProcessResult r = RunCli({"--no-split", "--header", "d.h", "-o", "out.c", "five.bin"},
                                    TProcessSetup::InDir(dir.Path()));
    ASSERT_EQ(r.ExitCode, 0) << r.Err;
    EXPECT_EQ(dir.Read("d.h"), HeaderText("TESSALOOM_D_H", "extern unsigned char tarnwick[5];", "\r\n"));

    const TProcessResult inPlace = RunCli({"--no-split", "--header", "five.bin", "-o", "out.c", "five.bin"},
                                          TProcessSetup::InDir(dir.Path()));
    ASSERT_EQ(inPlace.ExitCode, 0) << inPlace.Err;
    EXPECT_EQ(dir.Read("out.c"), "unsigned char tarnwick[] = {0,127,128,255,16};");
    EXPECT_EQ(dir.Read("five.bin"), HeaderText("TESSALOOM_FIVE_BIN", "extern unsigned char tarnwick[5];", "\r\n"));
}

// New data of the same size gives the same header: it is left alone, time
// and all, so what includes it is not rebuilt; the array is replaced.
TEST(CliHeader, UnchangedHeaderKeepsItsTime)
{
    TScratchDir dir;
    const std::vector<std::string> args = {"in.bin", "-o", "out.c", "--header", "out.h"};
    dir.Write("in.bin", "abc");
    ASSERT_EQ(RunCli(args, TProcessSetup::InDir(dir.Path())).ExitCode, 0);
    // Whole seconds, as some file systems keep no finer times.
    const auto stamp = std::chrono::floor<std::chrono::seconds>(
        std::filesystem::last_write_time(dir.File("out.h")) - std::chrono::hours(1));
    std::filesystem::last_write_time(dir.File("out.h"), stamp);
    const std::string array = dir.Read("out.c");

    dir.Write("in.bin", "xyz");
    ASSERT_EQ(RunCli(args, TProcessSetup::InDir(dir.Path())).ExitCode, 0);
    EXPECT_EQ(std::filesystem::last_write_time(dir.File("out.h")), stamp);
    EXPECT_NE(dir.Read("out.c"), array);

    dir.Write("in.bin", "abcd"); // a new length is a new header
    ASSERT_EQ(RunCli(args, TProcessSetup::InDir(dir.Path())).ExitCode, 0);
    EXPECT_NE(std::filesystem::last_write_time(dir.File("out.h")), stamp);
}

TEST(CliHeader, FailedHeaderWriteExitsOne)
{
    SKIP_ON_WINDOWS("no device like /dev/full");
    TScratchDir dir;
    const TProcessResult r = RunCli({"--header", "/dev/full", "-o", "out.c", dir.Write("five.bin", FiveBytes)},
                                    TProcessSetup::InDir(dir.Path()));
    EXPECT_EQ(r.ExitCode, 1);
    EXPECT_EQ(r.Err, "tessaloom-cli: Stream write error: /dev/full: No space left on device\n");
    EXPECT_FALSE(dir.Exists("out.c")); // the pair lands whole or not at all
}

} // namespace
