// What a conversion does to the files it replaces when it fails, is killed,
// or races another conversion: the old files stay whole.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <thread>

#include <fcntl.h>
#include <unistd.h>

#include "tests/support/CliProcess.h"
#include "tests/support/SkipOnWindows.h"

#ifndef _WIN32
#include <csignal>
#include <sys/wait.h>
#endif

namespace {

namespace fs = std::filesystem;

const std::string OldText = "old text\n";

// Bytes that give a few hundred MB of text: long enough to be caught
// writing.
std::string BigInput(char seed)
{
    std::string bytes(24 << 20, '\0');
    uint32_t x = static_cast<unsigned char>(seed) * 2654435761u + 1;
    for (char& c : bytes) {
        x = x * 1103515245u + 12345u;
        c = static_cast<char>(x >> 24);
    }
    return bytes;
}

std::vector<std::string> Leftovers(const TScratchDir& dir)
{
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(dir.Path()))
        if (entry.path().filename().string().find(".tessaloom-") != std::string::npos)
            names.push_back(entry.path().filename().string());
    return names;
}

#ifndef _WIN32

// Runs tessaloom-cli with files limited to `blocks` KiB, as on a nearly
// full disk: a write past the limit fails with EFBIG.
TProcessResult RunCliOnSmallDisk(const TScratchDir& dir, int blocks, const std::vector<std::string>& args)
{
    std::vector<std::string> shellArgs{"-c", "trap '' XFSZ; ulimit -f " + std::to_string(blocks) + "; exec \"$@\"",
                                       "bash"};
    const std::vector<std::string> cli = CliCommand();
    shellArgs.insert(shellArgs.end(), cli.begin(), cli.end());
    shellArgs.insert(shellArgs.end(), args.begin(), args.end());
    return RunProcess("bash", shellArgs, TProcessSetup::InDir(dir.Path()));
}

#endif

// Killed while writing, by Ctrl-C or (on POSIX) any signal, the conversion
// leaves both old files as they were; an end it can catch also takes its
// temporary files.
TEST(CliSave, KilledMidWriteLeavesTheOldFiles)
{
    struct TEnd {
        const char* Name;
        int Signal; // 0 for Ctrl-C
        int ExitCode;
        bool Catchable = true;
    };
#ifdef _WIN32
    const TEnd ends[] = {{"Ctrl-C", 0, InterruptedExitCode}};
#else
    const TEnd ends[] = {{"Ctrl-C", 0, InterruptedExitCode},
                         {"SIGTERM", SIGTERM, 128 + SIGTERM},
                         {"SIGHUP", SIGHUP, 128 + SIGHUP},
                         {"SIGKILL", SIGKILL, 128 + SIGKILL, false}};
#endif
    TScratchDir dir;
    dir.Write("in.bin", BigInput(1));
    for (const TEnd& end : ends) {
        SCOPED_TRACE(end.Name);
        dir.Write("out.c", OldText);
        dir.Write("out.h", OldText);
        const auto cli = StartCli({"in.bin", "-o", "out.c", "--header", "out.h"}, dir.Path());
        // Caught once its temporary files are there and it is writing.
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (Leftovers(dir).size() < 2 && std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(std::chrono::microseconds(200));
        ASSERT_EQ(Leftovers(dir).size(), 2u);
#ifndef _WIN32
        if (end.Signal != 0)
            cli->Signal(end.Signal);
        else
#endif
            cli->Interrupt();
        EXPECT_EQ(cli->Wait(), end.ExitCode);
        EXPECT_EQ(dir.Read("out.c"), OldText);
        EXPECT_EQ(dir.Read("out.h"), OldText);
        if (end.Catchable) {
            EXPECT_TRUE(Leftovers(dir).empty());
        }
        for (const std::string& name : Leftovers(dir))
            fs::remove(dir.File(name));
    }
}

// Ctrl-C ends a conversion that waits for input from a writer gone quiet,
// and leaves no file behind.
TEST(CliSave, InterruptEndsALoadWaitingForInput)
{
    TScratchDir dir;
    const auto cli = StartCli({"-", "-o", "out.c"}, dir.Path());
    // More than a pipe holds: once written, the program is reading.
    cli->WriteInput(std::string(1 << 20, 'x'));
    std::this_thread::sleep_for(std::chrono::milliseconds(200)); // and waiting for more
    cli->Interrupt();
    EXPECT_EQ(cli->Wait(), InterruptedExitCode);
    EXPECT_FALSE(dir.Exists("out.c"));
    EXPECT_TRUE(Leftovers(dir).empty());
}

// Two conversions onto one target at once, as a parallel build may run
// them: the result is one of the two whole texts.
TEST(CliSave, TwoWritersLeaveOneWholeText)
{
    TScratchDir dir;
    dir.Write("a.bin", BigInput(2).substr(0, 4 << 20));
    dir.Write("b.bin", BigInput(3).substr(0, 4 << 20));
    ASSERT_EQ(RunCli({"a.bin", "-o", "a.c"}, TProcessSetup::InDir(dir.Path())).ExitCode, 0);
    ASSERT_EQ(RunCli({"b.bin", "-o", "b.c"}, TProcessSetup::InDir(dir.Path())).ExitCode, 0);
    const std::string a = dir.Read("a.c");
    const std::string b = dir.Read("b.c");
    for (int round = 0; round < 4; ++round) {
        const auto first = StartCli({"a.bin", "-o", "out.c"}, dir.Path());
        const auto second = StartCli({"b.bin", "-o", "out.c"}, dir.Path());
        EXPECT_EQ(first->Wait(), 0);
        EXPECT_EQ(second->Wait(), 0);
        const std::string result = dir.Read("out.c");
        EXPECT_TRUE(result == a || result == b) << "round " << round << ": a mix of " << result.size() << " bytes";
    }
    EXPECT_TRUE(Leftovers(dir).empty());
}

// A disk that fills up leaves the old files whole, also when the input is
// the output, and says which file and why.
TEST(CliSave, FullDiskLeavesTheOldFiles)
{
    SKIP_ON_WINDOWS("no file size limit (rlimit), which bash sets here");
#ifndef _WIN32
    TScratchDir dir;
    const std::string input(300000, '\x5A'); // more than the limit, as bytes and as text
    struct TCase {
        std::vector<std::string> Args;
        std::string Err;
    };
    const TCase cases[] = {
        {{"in.bin", "-o", "out.c"}, "Stream write error: out.c: File too large"},
        {{"in.bin", "-o", "out.c", "--header", "out.h"}, "Stream write error: out.c: File too large"},
        {{"in.bin", "-o", "in.bin"}, "Stream write error: in.bin: File too large"},
        {{"--object", "elf64-x86-64", "in.bin", "-o", "out.c", "--header", "out.h"},
         "Stream write error: out.c: File too large"},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(::testing::PrintToString(c.Args));
        dir.Write("in.bin", input);
        dir.Write("out.c", OldText);
        dir.Write("out.h", OldText);
        const TProcessResult r = RunCliOnSmallDisk(dir, 256, c.Args);
        EXPECT_EQ(r.ExitCode, 1);
        EXPECT_EQ(r.Err, "tessaloom-cli: " + c.Err + "\n");
        EXPECT_EQ(dir.Read("in.bin"), input);
        EXPECT_EQ(dir.Read("out.c"), OldText);
        EXPECT_EQ(dir.Read("out.h"), OldText);
        EXPECT_TRUE(Leftovers(dir).empty());
    }
#endif
}

// Standard output opened by the shell for appending keeps what it had,
// whether it is named "-", /dev/stdout or by its own path.
TEST(CliSave, OutputNamingStandardOutputAppends)
{
    TScratchDir dir;
    dir.Write("in.bin", FiveBytes);
    const std::string text = RunCli({dir.File("in.bin")}).Out;
    ASSERT_FALSE(text.empty());
#ifdef _WIN32
    const std::vector<std::string> outputs = {"-", dir.File("app.log")};
#else
    const std::vector<std::string> outputs = {"-", "/dev/stdout", dir.File("app.log")};
#endif
    for (const std::string& output : outputs) {
        SCOPED_TRACE(output);
        dir.Write("app.log", "earlier lines\n");
        const int log = ::open(dir.File("app.log").c_str(), O_WRONLY | O_APPEND);
        ASSERT_GE(log, 0);
        // Where a Windows shell's >> leaves it: appending is the C runtime's
        // doing there, which the child does not inherit.
        ASSERT_GT(::lseek(log, 0, SEEK_END), 0);
        for (int run = 0; run < 2; ++run)
            EXPECT_EQ(RunCli({dir.File("in.bin"), "-o", output}, TProcessSetup::StdoutTo(log)).ExitCode, 0);
        ::close(log);
        EXPECT_EQ(dir.Read("app.log"), "earlier lines\n" + text + text);
    }
}

// No output ever truncates an input it has still to read. A single file is
// read whole before anything is written, so it may be its own output, also
// where it is written in place: through a hard link, or in a folder that
// takes no temporary file. A bundle reads its files while it writes, and
// refuses an output that is one of them before anything is written.
TEST(CliSave, AnInputAsItsOwnOutput)
{
    struct TForm {
        std::string Name;
        std::vector<std::string> Options;
    };
    const TForm forms[] = {{"array", {}},
                           {"string", {"--string"}},
                           {"object", {"--object", "elf64-x86-64"}},
                           {"bundle", {"--bundle", "-n", "b", "--header", "HEADER"}}};
    enum class TPlace { LinkedElsewhere, AnotherName, ReadOnlyFolder };
    const std::string bytes = FiveBytes + "and more";
    for (const TForm& form : forms) {
        for (const TPlace place : {TPlace::LinkedElsewhere, TPlace::AnotherName, TPlace::ReadOnlyFolder}) {
            SCOPED_TRACE(form.Name + " " + std::to_string(static_cast<int>(place)));
#ifndef _WIN32
            if (place == TPlace::ReadOnlyFolder && ::geteuid() == 0)
                continue; // root writes into any folder
#else
            if (place == TPlace::ReadOnlyFolder)
                continue; // no POSIX permissions
#endif
            TScratchDir dir;
            fs::create_directory(dir.File("d"));
            const std::string input = dir.Write("d/data.bin", bytes);
            if (place != TPlace::ReadOnlyFolder)
                fs::create_hard_link(input, dir.File("other.bin"));
            const std::string output = place == TPlace::AnotherName ? dir.File("other.bin") : input;
            const auto run = [&](const std::string& out, const std::string& in) {
                std::vector<std::string> args;
                for (const std::string& option : form.Options)
                    args.push_back(option == "HEADER" ? dir.File("b.h") : option);
                args.insert(args.end(), {"-o", out, in});
                return RunCli(args);
            };
            const bool bundle = form.Name == "bundle";
            std::string expected = bytes;
            if (!bundle) {
                ASSERT_EQ(run(dir.File("expected"), dir.Write("copy.bin", bytes)).ExitCode, 0);
                expected = dir.Read("expected");
            }
            if (place == TPlace::ReadOnlyFolder)
                fs::permissions(dir.File("d"), fs::perms::owner_read | fs::perms::owner_exec);

            const TProcessResult r = run(output, input);
            fs::permissions(dir.File("d"), fs::perms::owner_all);
            if (bundle) {
                EXPECT_EQ(r.ExitCode, 2);
                EXPECT_EQ(r.Err, "tessaloom-cli: option '--output' names '" + output + "', the same file as the input '" +
                                     input + "', which a bundle reads while it writes\n");
                EXPECT_FALSE(dir.Exists("b.h"));
            } else {
                EXPECT_EQ(r.ExitCode, 0) << r.Err;
            }
            EXPECT_EQ(ReadBytes(input), expected);
            if (place != TPlace::ReadOnlyFolder) { // written in place: both names show it
                EXPECT_EQ(dir.Read("other.bin"), expected);
            }
            EXPECT_EQ(Leftovers(dir), std::vector<std::string>{});
        }
    }
}

// Two outputs never share one stream, where their texts would be spliced:
// standard output reached twice, by "-" and by a path to the file or pipe it
// is, is refused naming both options, before anything is written. The null
// device, which keeps nothing, takes any number of them.
TEST(CliSave, OneStreamTakesOneOutput)
{
    TScratchDir dir;
    dir.Write("in.bin", FiveBytes);
    struct TCase {
        std::vector<std::string> Args;
        std::string Message;
        bool OutputIsLog; // standard output is the file "log", else a pipe
    };
    std::vector<TCase> refused = {
        {{"-o", "-", "--header", "log", "in.bin"},
         "options '--output' and '--header' both write to standard output ('-' and 'log')", true},
        {{"--bundle", "-n", "b", "-o", "-", "--header", "b.h", "--depfile", "log", "in.bin"},
         "options '--output' and '--depfile' both write to standard output ('-' and 'log')", true},
    };
#ifdef __linux__
    refused.push_back({{"-o", "-", "--header", "/dev/stdout", "in.bin"},
                       "options '--output' and '--header' both write to standard output ('-' and '/dev/stdout')",
                       false});
    refused.push_back({{"--bundle", "-n", "b", "-o", "b.c", "--header", "/proc/self/fd/1", "--depfile", "/dev/stdout",
                        "in.bin"},
                       "options '--header' and '--depfile' both write to standard output ('/proc/self/fd/1' and "
                       "'/dev/stdout')",
                       false});
#endif
    for (const TCase& c : refused) {
        SCOPED_TRACE(::testing::PrintToString(c.Args));
        dir.Write("log", OldText);
        TProcessSetup setup = TProcessSetup::InDir(dir.Path());
        const int log = c.OutputIsLog ? ::open(dir.File("log").c_str(), O_WRONLY | O_APPEND) : -1;
        setup.StdoutFd = log;
        const TProcessResult r = RunCli(c.Args, setup);
        if (log >= 0)
            ::close(log);
        EXPECT_EQ(r.ExitCode, 2);
        EXPECT_EQ(r.Err, "tessaloom-cli: " + c.Message + " (see 'tessaloom-cli --help')\n");
        EXPECT_EQ(r.Out, "");
        EXPECT_EQ(dir.Read("log"), OldText);
        EXPECT_FALSE(dir.Exists("b.c") || dir.Exists("b.h"));
    }

#ifndef _WIN32
    const int null = ::open("/dev/null", O_WRONLY);
    ASSERT_GE(null, 0);
    for (const std::vector<std::string>& args : std::vector<std::vector<std::string>>{
             {"-o", "/dev/null", "--header", "/dev/null", "in.bin"},
             {"-o", "-", "--header", "/dev/null", "in.bin"},
             {"--bundle", "-n", "b", "-o", "-", "--header", "/dev/null", "--depfile", "/dev/null", "in.bin"}}) {
        SCOPED_TRACE(::testing::PrintToString(args));
        TProcessSetup setup = TProcessSetup::InDir(dir.Path());
        setup.StdoutFd = null;
        const TProcessResult r = RunCli(args, setup);
        EXPECT_EQ(r.ExitCode, 0) << r.Err;
    }
    ::close(null);
#endif
}

// A header that names the output through another spelling is refused like
// the plain case, before anything is written.
TEST(CliSave, HeaderNamingTheOutputAnotherWayIsRefused)
{
    TScratchDir dir;
    dir.Write("in.bin", FiveBytes);
    dir.Write("o.c", OldText);
    fs::create_hard_link(dir.File("o.c"), dir.File("hard.c"));
    std::vector<std::vector<std::string>> cases = {
        {"-o", "./o.c", "--header", "o.c"},
        {"-o", "hard.c", "--header", "o.c"},
        {"-o", "new.c", "--header", "./new.c"},
    };
#ifdef _WIN32
    cases.push_back({"-o", "new.c", "--header", ".\\new.c"});
#else // making a symlink takes a privilege on Windows
    fs::create_symlink("o.c", dir.File("link.c"));
    cases.push_back({"-o", "o.c", "--header", "link.c"});
#endif
    for (const auto& args : cases) {
        SCOPED_TRACE(::testing::PrintToString(args));
        std::vector<std::string> full = args;
        full.push_back("in.bin");
        const TProcessResult r = RunCli(full, TProcessSetup::InDir(dir.Path()));
        EXPECT_EQ(r.ExitCode, 2);
        EXPECT_EQ(r.Err, "tessaloom-cli: option '--header' names the output file '" + args[3] +
                             "' (see 'tessaloom-cli --help')\n");
        EXPECT_EQ(dir.Read("o.c"), OldText);
        EXPECT_FALSE(dir.Exists("new.c"));
    }
}

} // namespace
