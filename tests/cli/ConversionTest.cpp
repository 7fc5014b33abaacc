// What tessaloom-cli writes for each option, and where it reads and writes.
#include <fcntl.h>
#include <sys/stat.h>
#include <thread>
#include <gtest/gtest.h>
#include <unistd.h>

#include "format/HeaderWriter.h"
#include "object/ObjectWriter.h"
#include "tests/support/CliProcess.h"
#include "tests/support/ReferenceFormat.h"
#include "tests/support/SkipOnWindows.h"

namespace {

struct TConversionCase {
    std::vector<std::string> Args; // the input file is added at the end
    std::string Expected;
};

const std::string ExampleTwo =
    "static char tarnwick[] __attribute__ ((aligned (8))) = {\n"
    "0x00,0x7F,\n"
    "0xFFFFFF80,0xFFFFFFFF,\n"
    "0x10,0x00,\n"
    "0x00,0x00};\n";

TEST(CliConversion, OptionsGiveTheirText)
{
    const TConversionCase cases[] = {
        {{}, "unsigned char tarnwick[] = {\r\n0,127,128,255,16};\r\n"},
        {{"-t", "char", "-x", "-l", "2", "--eol", "lf", "-s", "-a", "-b", "4"}, ExampleTwo},
        {{"--type=char", "--hex", "--line-length=2", "--eol=lf", "--static", "--align",
          "--pad-file=4"},
         ExampleTwo},
        {{"--type", "char", "--line-length", "2", "--eol", "lf", "--static", "--align",
          "--pad-file", "4", "--hex"},
         ExampleTwo},
        // const follows static and leaves the signedness to the type.
        {{"--const", "--static", "--no-split"},
         "static const unsigned char tarnwick[] = {0,127,128,255,16};"},
        // Zero-filled padding is kept as written, octal-looking or not.
        {{"-t", "char", "-p", "3", "--no-split"}, "char tarnwick[] = {000,127,-128,0-1,016};"},
        {{"--pad-numbers", "4", "--pad-char", "space", "--eol", "cr", "-n", " my data\t"},
         "unsigned char my data[] = {\r   0, 127, 128, 255,  16};\r"},
        {{"--pad-numbers=4", "--pad-char=zero", "--name", "x", "--no-split"},
         "unsigned char x[] = {0000,0127,0128,0255,0016};"},
        // Empty name and type; hex ignores number padding.
        {{"--name=", "--type=", "--hex", "--pad-numbers=5", "-l", "3"},
         " tarnwick[] = {\r\n0x00,0x7F,0xFFFFFF80,\r\n0xFFFFFFFF,0x10};\r\n"},
        {{"-t", "UNSIGNED CHAR", "-n", "   "}, "UNSIGNED CHAR tarnwick[] = {\r\n0,127,128,255,16};\r\n"},
        {{"--no-split", "-l", "2", "-b", "16"},
         "unsigned char tarnwick[] = {0,127,128,255,16,0,0,0,0,0,0,0,0,0,0,0};"},
        {{"-l", "1", "--eol", "lf", "-b", "1", "-x", "--"},
         "unsigned char tarnwick[] = {\n0x00,\n0x7F,\n0x80,\n0xFF,\n0x10};\n"},
        // Numeric options at their other limits.
        {{"-l", "128", "-p", "1", "--no-split"}, "unsigned char tarnwick[] = {0,127,128,255,16};"},
        {{"-p", "16", "--pad-char", "space", "-b", "16", "-l", "16", "--eol", "lf", "-t", "char"},
         "char tarnwick[] = {\n" + std::string(15, ' ') + "0," + std::string(13, ' ') + "127," +
             std::string(12, ' ') + "-128," + std::string(14, ' ') + "-1," + std::string(14, ' ') + "16," +
             [] {
                 std::string zeros;
                 for (int k = 0; k < 11; ++k)
                     zeros += std::string(15, ' ') + "0" + (k < 10 ? "," : "");
                 return zeros;
             }() + "};\n"},
        // Names and types are written byte for byte: bytes above 127 (not
        // UTF-8 here), tabs inside, blanks around the name trimmed. A Windows
        // command line is UTF-16, so there they arrive as UTF-8.
#ifdef _WIN32
        {{"-n", "\t\xc3\xa9t\xc3\xa9 x\t", "-t", "my\tchar\xc3\xbf", "--no-split", "-x"},
         "my\tchar\xc3\xbf \xc3\xa9t\xc3\xa9 x[] = {0x00,0x7F,0xFFFFFF80,0xFFFFFFFF,0x10};"},
#else
        {{"-n", "\t\xe9t\xe9 x\t", "-t", "my\tchar\xff", "--no-split", "-x"},
         "my\tchar\xff \xe9t\xe9 x[] = {0x00,0x7F,0xFFFFFF80,0xFFFFFFFF,0x10};"},
#endif
        // The string form: an exact bound, octal escapes, pieces of -l bytes,
        // between the pragmas for a literal of any length.
        {{"--string"},
         StringFormAround("unsigned char tarnwick[5] =\r\n\"\\000\\177\\200\\377\\020\";\r\n", "\r\n")},
        {{"--string", "-l", "2", "--eol", "lf", "-b", "8", "-s", "--const", "-a", "-t", "char", "-n", "x"},
         StringFormAround("static const char x[8] __attribute__ ((aligned (8))) =\n"
                          "\"\\000\\177\"\n\"\\200\\377\"\n\"\\020\\000\"\n\"\\000\\000\";\n",
                          "\n")},
        {{"--no-split", "--string", "--pad-char=space"},
         StringFormAround("unsigned char tarnwick[5] =\"\\000\\177\\200\\377\\020\";\r\n", "\r\n")},
    };

    TScratchDir dir;
    const std::string input = dir.Write("five.bin", FiveBytes);
    for (const auto& c : cases) {
        std::vector<std::string> args = c.Args;
        args.push_back(input);
        SCOPED_TRACE(::testing::PrintToString(args));
        const TProcessResult r = RunCli(args);
        EXPECT_EQ(r.ExitCode, 0);
        EXPECT_EQ(r.Err, "");
        EXPECT_EQ(r.Out, c.Expected);
    }
}

TEST(CliConversion, EmptyInputGivesAnEmptyArray)
{
    TScratchDir dir;
    const TProcessResult r = RunCli({"-b", "4", dir.Write("empty.bin", "")});
    EXPECT_EQ(r.ExitCode, 0);
    EXPECT_EQ(r.Out, "unsigned char tarnwick[] = {\r\n};\r\n");
    const TProcessResult s = RunCli({"--string", "-b", "4", dir.File("empty.bin")});
    EXPECT_EQ(s.ExitCode, 0);
    EXPECT_EQ(s.Out, StringFormAround("unsigned char tarnwick[0] =\r\n\"\";\r\n", "\r\n"));
}

// --object writes the object file the core's writer makes, for every
// target, and its header declares the symbol; the options that mean
// something for an object carry over. The bytes are the same on every
// system the program runs on.
TEST(CliConversion, ObjectFileIsTheWritersObject)
{
    TScratchDir dir;
    const std::string input = dir.Write("in.bin", FiveBytes + "\x1A\r\n");
    SaveOptions options;
    options.ArrayName = "blob";
    options.ConstQualifier = true;
    options.Align = true;
    options.PadFile = true;
    options.PadFileBoundary = 16;
    std::vector<std::string> targets{"host"};
    for (const TObjectTarget& target : ObjectTargets())
        targets.emplace_back(target.Name);
    for (const std::string& name : targets) {
        SCOPED_TRACE(name);
        const TObjectTarget* target = FindObjectTarget(name);
        if (target == nullptr) {
            EXPECT_EQ(name, "host"); // a system outside the table
            continue;
        }
        const TProcessResult r = RunCli({"--object", name, "--const", "-a", "-b", "16", "-n", "blob", "-o",
                                         dir.File("blob.o"), "--header", dir.File("blob.h"), input});
        ASSERT_EQ(r.ExitCode, 0) << r.Err;
        TStringSink object;
        const std::string bytes = dir.Read("in.bin");
        WriteObject({reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()}, object, options, *target);
        EXPECT_TRUE(dir.Read("blob.o") == object.Text());
        EXPECT_NE(dir.Read("blob.h").find("extern const unsigned char blob[16];"), std::string::npos);
    }
}

// --object-like writes, for each target's object given as FILE, the very
// object --object writes for that target; FILE that is no object is refused
// before any output is made, saying what it is.
TEST(CliConversion, ObjectLikeWritesForTheTargetOfItsFile)
{
    TScratchDir dir;
    const std::string input = dir.Write("in.bin", FiveBytes);
    for (const TObjectTarget& target : ObjectTargets()) {
        SCOPED_TRACE(target.Name);
        const std::vector<std::string> common{"--const", "-n", "blob", input};
        std::vector<std::string> direct{"--object", std::string(target.Name), "-o", dir.File("direct.o")};
        direct.insert(direct.end(), common.begin(), common.end());
        ASSERT_EQ(RunCli(direct).ExitCode, 0);
        std::vector<std::string> like{"--object-like", dir.File("direct.o"), "-o", dir.File("like.o")};
        like.insert(like.end(), common.begin(), common.end());
        const TProcessResult r = RunCli(like);
        ASSERT_EQ(r.ExitCode, 0) << r.Err;
        EXPECT_TRUE(dir.Read("like.o") == dir.Read("direct.o"));
    }

    const TProcessResult text = RunCli({"--object-like", input, "-o", dir.File("none.o"), input});
    EXPECT_EQ(text.ExitCode, 2);
    EXPECT_EQ(text.Err, "tessaloom-cli: option '--object-like' cannot take '" + input +
                            "': it is no object file of ELF, COFF or Mach-O, nor a static library holding one "
                            "(see 'tessaloom-cli --help')\n");
    const TProcessResult missing = RunCli({"--object-like", dir.File("missing.o"), "-o", dir.File("none.o"), input});
    EXPECT_EQ(missing.ExitCode, 2);
    EXPECT_EQ(missing.Err.rfind("tessaloom-cli: option '--object-like' cannot take '" + dir.File("missing.o") + "': ", 0),
              0u)
        << missing.Err;
    EXPECT_FALSE(dir.Exists("none.o"));
}

TEST(CliConversion, OutputFileIsReplaced)
{
    TScratchDir dir;
    const std::string input = dir.Write("five.bin", FiveBytes);
    dir.Write("out.c", std::string(1000, '#'));
    for (const char* flag : {"-o", "--output"}) {
        const TProcessResult r = RunCli({"--no-split", flag, dir.File("out.c"), input});
        EXPECT_EQ(r.ExitCode, 0) << flag;
        EXPECT_EQ(r.Out, "") << flag;
        EXPECT_EQ(dir.Read("out.c"), "unsigned char tarnwick[] = {0,127,128,255,16};") << flag;
    }
    // The input is read whole before the output is created, so a file can
    // be converted in place.
    const TProcessResult r = RunCli({"--no-split", "-o", input, input});
    EXPECT_EQ(r.ExitCode, 0);
    EXPECT_EQ(dir.Read("five.bin"), "unsigned char tarnwick[] = {0,127,128,255,16};");
}

TEST(CliConversion, StandardInputToStandardOutput)
{
    // Larger than a pipe's buffer, so the input arrives in many reads.
    std::string bytes;
    for (uint32_t i = 0; i < 300000; ++i)
        bytes.push_back(static_cast<char>((i * 7919u) >> 3));
    TScratchDir dir;
    const TProcessResult fromFile = RunCli({"-x", dir.Write("in.bin", bytes)});
    ASSERT_EQ(fromFile.ExitCode, 0);
    ASSERT_GT(fromFile.Out.size(), bytes.size() * 5);

    for (const auto& args : std::vector<std::vector<std::string>>{{"-x", "-"}, {"-x", "-o", "-", "-"}}) {
        const TProcessResult r = RunCli(args, TProcessSetup::WithInput(bytes));
        EXPECT_EQ(r.ExitCode, 0);
        EXPECT_EQ(r.Err, "");
        EXPECT_TRUE(r.Out == fromFile.Out) << "output differs from the file's";
    }
}

// A named pipe has no size to read ahead; it is read to its end.
TEST(CliConversion, ReadsANamedPipe)
{
    SKIP_ON_WINDOWS("named pipes (FIFOs) are POSIX only");
#ifndef _WIN32
    TScratchDir dir;
    const std::string fifo = dir.File("in.fifo");
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    std::thread writer([&] {
        const int fd = ::open(fifo.c_str(), O_WRONLY);
        if (fd < 0)
            return;
        const std::string bytes = std::string(200000, '\x01') + FiveBytes;
        for (size_t done = 0; done < bytes.size();) {
            const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
            if (n <= 0)
                break;
            done += static_cast<size_t>(n);
        }
        ::close(fd);
    });
    const TProcessResult r = RunCli({"--no-split", fifo});
    writer.join();
    EXPECT_EQ(r.ExitCode, 0) << r.Err;
    std::string expected = "unsigned char tarnwick[] = {";
    for (int k = 0; k < 200000; ++k)
        expected += "1,";
    EXPECT_TRUE(r.Out == expected + "0,127,128,255,16};") << r.Out.substr(0, 100);
#endif
}

TEST(CliConversion, StandardOutputOpenedForAppendingKeepsItsContent)
{
    TScratchDir dir;
    const std::string out = dir.Write("out.c", "// generated\n");
    const int fd = ::open(out.c_str(), O_WRONLY | O_APPEND);
    ASSERT_GE(fd, 0);
    // Where a Windows shell's >> leaves it: appending is the C runtime's
    // doing there, which the child does not inherit.
    ASSERT_GT(::lseek(fd, 0, SEEK_END), 0);
    TProcessSetup setup = TProcessSetup::StdoutTo(fd);
    setup.Input = FiveBytes;
    const TProcessResult r = RunCli({"--eol", "lf", "-"}, setup);
    ::close(fd);
    EXPECT_EQ(r.ExitCode, 0);
    EXPECT_EQ(dir.Read("out.c"), "// generated\nunsigned char tarnwick[] = {\n0,127,128,255,16};\n");
}

TEST(CliConversion, DoubleDashLetsInputBeginWithADash)
{
    TScratchDir dir;
    dir.Write("-x", FiveBytes);
    const TProcessResult r = RunCli({"--no-split", "--", "-x"}, TProcessSetup::InDir(dir.Path()));
    EXPECT_EQ(r.ExitCode, 0) << r.Err;
    EXPECT_EQ(r.Out, "unsigned char tarnwick[] = {0,127,128,255,16};");
}

TEST(CliConversion, HelpAndVersion)
{
    for (const char* flag : {"-h", "--help"}) {
        // Help wins over whatever follows it, even an unknown option.
        const TProcessResult r = RunCli({flag, "--no-such-option"});
        EXPECT_EQ(r.ExitCode, 0) << flag;
        EXPECT_EQ(r.Err, "") << flag;
        EXPECT_TRUE(r.Out.starts_with("Usage: tessaloom-cli [OPTIONS] INPUT\n")) << r.Out;
        EXPECT_NE(r.Out.find("octal"), std::string::npos) << "help must warn about zero padding";
    }
    const TProcessResult v = RunCli({"--version"});
    EXPECT_EQ(v.ExitCode, 0);
    EXPECT_EQ(v.Out, "tessaloom-cli " TESSALOOM_VERSION "\n");
}

} // namespace
