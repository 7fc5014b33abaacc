// Exit status and messages of tessaloom-cli when it cannot do its work.
#include <fcntl.h>
#include <sys/stat.h>
#include <gtest/gtest.h>
#include <unistd.h>
#ifdef _WIN32
#include <io.h>
#endif

#include "tests/support/CliProcess.h"
#include "UsageErrorCases.h"

namespace {

struct TErrorCase {
    std::vector<std::string> Args;
    std::string Message;
};

// The detail of an input past the size limit: the window's message stays
// as it was, the command line tells which file and what the limit is.
std::string TooLarge(const std::string& path)
{
    return path + ": an input holds at most 2147483647 bytes";
}

std::string UsageLine(const std::string& problem)
{
    return "tessaloom-cli: " + problem + " (see 'tessaloom-cli --help')\n";
}

TEST(CliErrors, UsageErrorsExitTwoAndCreateNothing)
{
    TScratchDir dir;
    dir.Write("in.bin", FiveBytes);
    for (const auto& c : UsageErrorCases()) {
        SCOPED_TRACE(::testing::PrintToString(c.Args));
        const TProcessResult r = RunCli(c.Args, TProcessSetup::InDir(dir.Path()));
        EXPECT_EQ(r.ExitCode, 2);
        EXPECT_EQ(r.Err, UsageLine(c.Message));
        EXPECT_EQ(r.Out, "");
        EXPECT_FALSE(dir.Exists("out.c"));
        EXPECT_FALSE(dir.Exists("out.h"));
    }
}

TEST(CliErrors, FileErrorsExitOne)
{
    std::vector<TErrorCase> cases = {
        // The message starts as the window's, then names the file and the
        // system's reason.
        {{"missing.bin", "-o", "out.c"}, "Cannot open file missing.bin: No such file or directory"},
        {{".", "-o", "out.c"}, "Cannot open file .: Is a directory"},
        {{"huge.bin", "-o", "out.c"}, "Out of memory while expanding memory stream: " + TooLarge("huge.bin")},
        {{"in.bin", "-o", "out/x.c"}, "Cannot create file out/x.c: No such file or directory"},
        // A name holding a surrogate out of its pair, which Windows allows,
        // is named as given: it is WTF-8 inside the programs.
        {{"lone\xed\xa0\x80.bin", "-o", "out.c"}, "Cannot open file lone\xed\xa0\x80.bin: No such file or directory"},
        // Neither file is created when the input cannot be read, and a
        // header that cannot be created stops the run before the output.
        {{"missing.bin", "-o", "out.c", "--header", "out.h"},
         "Cannot open file missing.bin: No such file or directory"},
        {{"in.bin", "-o", "out.c", "--header", "no/out.h"}, "Cannot create file no/out.h: No such file or directory"},
    };

    TScratchDir dir;
    dir.Write("in.bin", FiveBytes);
    // One byte over the size limit, sparse, so it costs no disk; and one
    // whose size does not fit in 32 bits, which must not be taken for 1 GiB.
    std::filesystem::resize_file(dir.Write("huge.bin", ""), uint64_t{1} << 31);
    std::filesystem::resize_file(dir.Write("5gib.bin", ""), uint64_t{5} << 30);
    cases.push_back({{"5gib.bin", "-o", "out.c"}, "Out of memory while expanding memory stream: " + TooLarge("5gib.bin")});
    // Opened, and refused for its size, by a 32-bit build too, whose size_t
    // holds it.
    std::filesystem::resize_file(dir.Write("3gib.bin", ""), uint64_t{3} << 30);
    cases.push_back({{"3gib.bin", "-o", "out.c"}, "Out of memory while expanding memory stream: " + TooLarge("3gib.bin")});
#ifndef _WIN32 // Windows has no POSIX permissions, nor /dev/full
    cases.push_back({{"in.bin", "-o", "/dev/full"}, "Stream write error: /dev/full: No space left on device"});
    if (::geteuid() != 0) { // root writes into any folder and reads any file
        std::filesystem::create_directory(dir.File("ro"));
        std::filesystem::permissions(dir.File("ro"), std::filesystem::perms::owner_read |
                                                         std::filesystem::perms::owner_exec);
        cases.push_back({{"in.bin", "-o", "ro/x.c"}, "Cannot create file ro/x.c: Permission denied"});
        ::chmod(dir.Write("locked.bin", "x").c_str(), 0);
        cases.push_back({{"locked.bin", "-o", "out.c"}, "Cannot open file locked.bin: Permission denied"});
    }
#endif
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::PrintToString(c.Args));
        const TProcessResult r = RunCli(c.Args, TProcessSetup::InDir(dir.Path()));
        EXPECT_EQ(r.ExitCode, 1);
        EXPECT_EQ(r.Err, "tessaloom-cli: " + c.Message + "\n");
        EXPECT_EQ(r.Out, "");
        EXPECT_FALSE(dir.Exists("out.c"));
        EXPECT_FALSE(dir.Exists("out.h"));
    }
}

// Standard output that cannot take the text: a full device, and a pipe
// whose reader has gone (which would kill a program that let SIGPIPE
// through).
TEST(CliErrors, FailedWritesToStandardOutputExitOne)
{
    TScratchDir dir;
    const std::string input = dir.Write("in.bin", std::string(100000, '\x42'));

    struct TTarget {
        int Fd;
        std::string Name, Reason;
    };
    std::vector<TTarget> targets;
#ifndef _WIN32 // no such device there
    const int full = ::open("/dev/full", O_WRONLY);
    ASSERT_GE(full, 0);
    targets.push_back({full, "/dev/full", "No space left on device"});
#endif
    int pipeFds[2];
#ifdef _WIN32
    ASSERT_EQ(::_pipe(pipeFds, 4096, _O_BINARY), 0);
#else
    ASSERT_EQ(::pipe(pipeFds), 0);
#endif
    targets.push_back({pipeFds[1], "a closed pipe", "Broken pipe"});
    ::close(pipeFds[0]);

    for (const TTarget& target : targets) {
        for (const auto& args : std::vector<std::vector<std::string>>{{input}, {"-o", "-", input}, {"--help"}}) {
            SCOPED_TRACE(::testing::PrintToString(args) + " to " + target.Name);
            const TProcessResult r = RunCli(args, TProcessSetup::StdoutTo(target.Fd));
            EXPECT_EQ(r.ExitCode, 1);
            EXPECT_EQ(r.Err, "tessaloom-cli: Stream write error: standard output: " + target.Reason + "\n");
        }
        ::close(target.Fd);
    }
}

} // namespace
