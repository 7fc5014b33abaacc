// tessaloom-cli --bundle as a process: what it refuses (exit 2), the faults
// it reports (exit 1, naming the path, the old outputs left as they were),
// and the same bytes whatever order the files were made in (and whichever
// thread compressed and encoded which file, and when the dictionary was
// ready), and run after run inside its own input folder.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <optional>

#include "bundle/runtime/BundleFormat.h"
#include "tests/support/CliProcess.h"
#include "tests/support/SkipOnWindows.h"

#ifndef _WIN32
#include <fcntl.h>
#include <unistd.h>
#endif

namespace {

// `words` (a shell's command line ending in "$@"), then the command that
// starts tessaloom-cli, through the emulator where there is one, and `args`.
std::vector<std::string> WithCli(std::vector<std::string> words, const std::vector<std::string>& args)
{
    for (const std::string& word : CliCommand())
        words.push_back(word);
    words.insert(words.end(), args.begin(), args.end());
    return words;
}

struct TRefusal {
    std::vector<std::string> Args; // after "--bundle -n assets -o OUT --header H", with "IN" for the folder
    std::string Message;           // part of standard error
};

void PrintTo(const TRefusal& refusal, std::ostream* out)
{
    *out << refusal.Message;
}

class BundleRefusal : public testing::TestWithParam<TRefusal> {};

TEST_P(BundleRefusal, ExitsTwoAndWritesNothing)
{
    TScratchDir dir;
    std::filesystem::create_directories(dir.File("in/one"));
    std::filesystem::create_directories(dir.File("in2/one"));
    WriteBytes(dir.File("in/one/same.txt"), "1");
    WriteBytes(dir.File("in2/one/same.txt"), "2");
    std::vector<std::string> args;
    for (const std::string& arg : GetParam().Args)
        args.push_back(arg == "IN" ? dir.File("in") : arg == "IN2" ? dir.File("in2") : arg == "OUT" ? dir.File("out.c")
                       : arg == "H" ? dir.File("out.h") : arg);
    const TProcessResult run = RunCli(args);
    EXPECT_EQ(run.ExitCode, 2) << run.Err;
    EXPECT_NE(run.Err.find(GetParam().Message), std::string::npos) << run.Err;
    EXPECT_FALSE(dir.Exists("out.c"));
    EXPECT_FALSE(dir.Exists("out.h"));
}

const std::vector<std::string> Bundle{"--bundle", "-n", "assets", "-o", "OUT", "--header", "H"};

std::vector<std::string> With(std::vector<std::string> more)
{
    std::vector<std::string> args = Bundle;
    args.insert(args.end(), more.begin(), more.end());
    return args;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, BundleRefusal,
    testing::Values(
        TRefusal{With({"IN", "IN2"}), "two inputs give the path 'one/same.txt'"},
        TRefusal{With({"--prefix", "p", "IN", "--prefix", "p", "IN2"}), "two inputs give the path 'p/one/same.txt'"},
        TRefusal{With({"--hex", "IN"}), "option '--bundle' cannot be used with '--hex'"},
        TRefusal{With({"--string", "IN"}), "option '--bundle' cannot be used with '--string'"},
        TRefusal{With({"-l", "8", "IN"}), "option '--bundle' cannot be used with '--line-length'"},
        TRefusal{With({"--pad-file", "4", "IN"}), "option '--bundle' cannot be used with '--pad-file'"},
        TRefusal{With({"--type", "char", "IN"}), "option '--bundle' cannot be used with '--type'"},
        TRefusal{With({"--static", "IN"}), "cannot be used with '--static'"},
        TRefusal{With({"--object", "elf64-x86-64", "--eol", "lf", "IN"}), "option '--object' cannot be used with '--eol'"},
        TRefusal{With({"--compress", "lz4", "IN"}), "option '--compress' needs zstd or zlib, not 'lz4'"},
        TRefusal{With({"--prefix", "a/../b", "IN"}), "has a '..' part"},
        TRefusal{With({"-", "IN"}), "reads files and folders, not standard input"},
        TRefusal{{"--bundle", "-n", "assets", "-o", "OUT", "IN"}, "option '--bundle' needs --header FILE"},
        TRefusal{{"--bundle", "-n", "my-assets", "-o", "OUT", "--header", "H", "IN"}, "a C identifier"},
        TRefusal{{"--compress", "zstd", "-o", "OUT", "IN"}, "option '--compress' needs --bundle"},
        TRefusal{{"--mtime", "-o", "OUT", "IN"}, "option '--mtime' needs --bundle"},
        TRefusal{{"-o", "OUT", "IN", "IN2"}, "unexpected argument"}));

// Runs a bundle of `input` over old outputs and checks that it fails with
// exit 1, naming `path` and `reason`, and leaves the old outputs.
void ExpectFault(const TScratchDir& dir, const std::string& input, const std::string& path,
                 const std::string& reason, const std::vector<std::string>& more = {})
{
    WriteBytes(dir.File("out.o"), "old object");
    WriteBytes(dir.File("out.h"), "old header");
    std::vector<std::string> args{"--bundle", "-n", "assets", "-o", dir.File("out.o"), "--header", dir.File("out.h"),
                                  "--depfile", dir.File("out.d"), "--object", "elf64-x86-64"};
    args.insert(args.end(), more.begin(), more.end());
    args.push_back(input);
    const TProcessResult run = RunCli(args);
    EXPECT_EQ(run.ExitCode, 1);
    EXPECT_EQ(run.Err, "tessaloom-cli: Cannot open file " + path + ": " + reason + "\n");
    EXPECT_EQ(dir.Read("out.o"), "old object");
    EXPECT_EQ(dir.Read("out.h"), "old header");
    EXPECT_FALSE(dir.Exists("out.d"));
    for (const auto& entry : std::filesystem::directory_iterator(dir.Path()))
        EXPECT_EQ(entry.path().filename().string().find(".tessaloom-"), std::string::npos) << entry.path();
}

TEST(BundleFault, NameThatIsNotUtf8)
{
    SKIP_ON_WINDOWS("Windows names are UTF-16");
    TScratchDir dir;
    std::filesystem::create_directories(dir.File("in/sub"));
    WriteBytes(dir.File("in/a.txt"), "fine");
    WriteBytes(dir.File("in/sub/bad\xFF.txt"), "latin-1 name");
    for (const std::vector<std::string>& more : {std::vector<std::string>{}, {"--compress", "zstd"}})
        ExpectFault(dir, dir.File("in"), dir.File("in") + "/sub/bad\xFF.txt", "the name is not valid UTF-8", more);
}

TEST(BundleFault, LinkLeadingNowhereAndMissingInput)
{
    SKIP_ON_WINDOWS("symbolic links");
    TScratchDir dir;
    std::filesystem::create_directories(dir.File("in"));
    std::filesystem::create_symlink("gone.txt", dir.File("in/dangling"));
    ExpectFault(dir, dir.File("in"), dir.File("in") + "/dangling", "No such file or directory");
    ExpectFault(dir, dir.File("missing"), dir.File("missing"), "No such file or directory");
}

TEST(BundleFault, UnreadableFile)
{
    SKIP_ON_WINDOWS("POSIX modes");
#ifndef _WIN32
    if (::geteuid() == 0)
        GTEST_SKIP() << "root reads every file";
    TScratchDir dir;
    std::filesystem::create_directories(dir.File("in"));
    WriteBytes(dir.File("in/secret"), "x");
    std::filesystem::permissions(dir.File("in/secret"), std::filesystem::perms::none);
    for (const std::vector<std::string>& more : {std::vector<std::string>{}, {"--compress", "zlib"}})
        ExpectFault(dir, dir.File("in"), dir.File("in") + "/secret", "Permission denied", more);
#endif
}

// A bundle reads its files while it writes, so an output that is one of
// them by another name or link would be lost before it is read: refused,
// naming the option, the output and the input, before anything is written.
TEST(BundleRefusal, AnOutputThatIsAnInput)
{
    TScratchDir dir;
    std::filesystem::create_directories(dir.File("in/sub"));
    WriteBytes(dir.File("in/a.txt"), "a");
    WriteBytes(dir.File("in/sub/b.txt"), "b");
    WriteBytes(dir.File("lone.txt"), "lone");
    std::filesystem::create_hard_link(dir.File("in/a.txt"), dir.File("out.c"));
    struct TCase {
        std::vector<std::string> Args; // after "--bundle -n assets"
        std::string Message;
        bool OutputIsInput = false;    // standard output is in/sub/b.txt
    };
    std::vector<TCase> cases = {
        {{"-o", "out.c", "--header", "out.h", "in"},
         "option '--output' names 'out.c', the same file as the input 'in/a.txt'"},
        {{"-o", "new.c", "--header", "./lone.txt", "in", "lone.txt"},
         "option '--header' names './lone.txt', the same file as the input 'lone.txt'"},
        {{"-o", "new.c", "--header", "out.h", "--depfile", "in/a.txt", "in/sub", "in/a.txt"},
         "option '--depfile' names 'in/a.txt', the same file as the input 'in/a.txt'"},
    };
#ifndef _WIN32 // symlinks take a privilege there
    std::filesystem::create_symlink("../../made.d", dir.File("in/sub/link.d"));
    WriteBytes(dir.File("made.d"), "old rule");
    cases.push_back({{"-o", "new.c", "--header", "out.h", "--depfile", "made.d", "in"},
                     "option '--depfile' names 'made.d', the same file as the input 'in/sub/link.d'"});
    cases.push_back({{"-o", "-", "--header", "out.h", "in"},
                     "option '--output' writes to standard output, the same file as the input 'in/sub/b.txt'", true});
#endif
    for (const TCase& c : cases) {
        SCOPED_TRACE(::testing::PrintToString(c.Args));
        std::vector<std::string> args{"--bundle", "-n", "assets"};
        args.insert(args.end(), c.Args.begin(), c.Args.end());
        TProcessSetup setup = TProcessSetup::InDir(dir.Path());
#ifndef _WIN32
        setup.StdoutFd = c.OutputIsInput ? ::open(dir.File("in/sub/b.txt").c_str(), O_WRONLY | O_APPEND) : -1;
#endif
        const TProcessResult run = RunCli(args, setup);
#ifndef _WIN32
        if (setup.StdoutFd >= 0)
            ::close(setup.StdoutFd);
#endif
        EXPECT_EQ(run.ExitCode, 2);
        EXPECT_EQ(run.Err, "tessaloom-cli: " + c.Message + ", which a bundle reads while it writes\n");
        EXPECT_EQ(dir.Read("in/a.txt"), "a");
        EXPECT_EQ(dir.Read("in/sub/b.txt"), "b");
        EXPECT_EQ(dir.Read("lone.txt"), "lone");
        EXPECT_FALSE(dir.Exists("new.c") || dir.Exists("out.h"));
    }
}

// The text form's first line counts the files it holds.
TEST(BundleOutput, CommentCountsTheFiles)
{
    TScratchDir dir;
    std::filesystem::create_directories(dir.File("none"));
    std::filesystem::create_directories(dir.File("one"));
    WriteBytes(dir.File("one/a"), "a");
    WriteBytes(dir.File("b"), "b");
    const std::pair<std::vector<std::string>, std::string> cases[] = {
        {{"none"}, "0 files; read them"}, {{"one"}, "1 file; read it"}, {{"one", "b"}, "2 files; read them"}};
    for (const auto& [inputs, count] : cases) {
        std::vector<std::string> args{"--bundle", "-n", "assets", "--header", "out.h", "--eol", "lf"};
        args.insert(args.end(), inputs.begin(), inputs.end());
        const TProcessResult run = RunCli(args, TProcessSetup::InDir(dir.Path()));
        ASSERT_EQ(run.ExitCode, 0) << run.Err;
        EXPECT_EQ(run.Out.substr(0, run.Out.find('\n')),
                  "/* Written by tessaloom-cli --bundle: " + count + " through its header. */");
    }
}

// Written inside its own input folder, a bundle leaves its outputs out of
// the walk, and the temporary files a killed run may have left beside
// them: it holds the same files, and is the same bytes, run after run.
TEST(BundleOutput, InsideItsOwnInputFolderTheSameRunAfterRun)
{
    TScratchDir dir;
    std::filesystem::create_directories(dir.File("in/sub"));
    WriteBytes(dir.File("in/a.txt"), std::string(3000, 'a'));
    WriteBytes(dir.File("in/sub/b.txt"), "b");
    WriteBytes(dir.File("in/.out.c.tessaloom-Ab12Cd"), "a killed run's text");
    WriteBytes(dir.File("in/.out.c.tessaloom-spill-Ef34Gh"), "a killed run's spill");
    const std::vector<std::string> args{"--bundle", "-n", "assets", "-o", "in/out.c", "--header", "in/sub/out.h",
                                        "--depfile", "in/out.d", "--compress", "zstd", "--eol", "lf", "in"};
    std::string first;
    for (int run = 0; run < 3; ++run) {
        const TProcessResult made = RunCli(args, TProcessSetup::InDir(dir.Path()));
        ASSERT_EQ(made.ExitCode, 0) << made.Err;
        const std::string text = dir.Read("in/out.c");
        if (run == 0)
            first = text;
        EXPECT_EQ(text, first) << "run " << run;
    }
    EXPECT_EQ(first.substr(0, first.find('\n')), "/* Written by tessaloom-cli --bundle: 2 files; read them through its header. */");
    EXPECT_EQ(dir.Read("in/out.d"), "in/out.c: \\\n  in \\\n  in/a.txt \\\n  in/sub \\\n  in/sub/b.txt\n");
}

#ifndef _WIN32

// TMPDIR as the programs started meanwhile see it.
class TTemporaryFolderSetting {
public:
    explicit TTemporaryFolderSetting(const std::string& folder)
    {
        if (const char* old = std::getenv("TMPDIR"))
            old_ = old;
        ::setenv("TMPDIR", folder.c_str(), 1);
    }
    ~TTemporaryFolderSetting()
    {
        if (old_)
            ::setenv("TMPDIR", old_->c_str(), 1);
        else
            ::unsetenv("TMPDIR");
    }
    TTemporaryFolderSetting(const TTemporaryFolderSetting&) = delete;
    TTemporaryFolderSetting& operator=(const TTemporaryFolderSetting&) = delete;

private:
    std::optional<std::string> old_;
};

#endif

// The spill of compressed files lies beside the output where its folder
// takes a file, else in the system's temporary folder: never beside a
// device or for standard output. Its errors name the output and the
// folder, never the spill's own name. (A temporary folder that does not
// exist shows where it was looked for.)
TEST(BundleSpill, BesideTheOutputElseInTheTemporaryFolder)
{
    SKIP_ON_WINDOWS("TMPDIR, /dev/null and POSIX modes");
#ifndef _WIN32
    TScratchDir dir;
    std::filesystem::create_directories(dir.File("in"));
    std::filesystem::create_directories(dir.File("tmp"));
    WriteBytes(dir.File("in/text.txt"), std::string(100000, 'x'));
    const auto bundle = [&](const std::string& output) {
        return RunCli({"--bundle", "-n", "assets", "-o", output, "--header", dir.File("out.h"), "--compress", "zstd",
                       dir.File("in")});
    };
    {
        const TTemporaryFolderSetting setting(dir.File("tmp"));
        for (const std::string& output : {std::string("/dev/null"), std::string("-"), dir.File("out.c")}) {
            const TProcessResult run = bundle(output);
            EXPECT_EQ(run.ExitCode, 0) << output << ": " << run.Err;
        }
        EXPECT_TRUE(std::filesystem::is_empty(dir.File("tmp")));
    }
    const TTemporaryFolderSetting missing(dir.File("missing"));
    const std::pair<std::string, std::string> cases[] = {
        {"/dev/null", "/dev/null"},
        {"-", "standard output"},
        {dir.File("no/out.c"), dir.File("no/out.c")}, // a folder that takes nothing: it is not there
    };
    for (const auto& [output, named] : cases) {
        const TProcessResult run = bundle(output);
        EXPECT_EQ(run.ExitCode, 1);
        EXPECT_EQ(run.Err, "tessaloom-cli: Cannot create file " + named + ": a temporary file in " +
                               dir.File("missing") + ": No such file or directory\n");
    }
    const TProcessResult beside = bundle(dir.File("out.c"));
    EXPECT_EQ(beside.ExitCode, 0) << "beside the output, the temporary folder is not needed: " << beside.Err;

    // A spill that fills the disk (here: files limited to 64 KiB): bytes of
    // sixteen letters, which compress by half, so the spill holds them.
    std::string noise(300000, '\0');
    uint32_t x = 7;
    for (char& c : noise) {
        x = x * 1103515245u + 12345u;
        c = static_cast<char>('a' + (x >> 28));
    }
    WriteBytes(dir.File("in/noise.bin"), noise);
    const TTemporaryFolderSetting small(dir.File("tmp"));
    const TProcessResult full =
        RunProcess("bash", WithCli({"-c", "trap '' XFSZ; ulimit -f 64; exec \"$@\"", "bash"},
                                   {"--bundle", "-n", "assets", "-o", "-", "--header", dir.File("out.h"), "--compress",
                                    "zstd", dir.File("in")}));
    EXPECT_EQ(full.ExitCode, 1);
    EXPECT_EQ(full.Err, "tessaloom-cli: Stream write error: standard output: a temporary file in " + dir.File("tmp") +
                            ": File too large\n");
    EXPECT_TRUE(std::filesystem::is_empty(dir.File("tmp")));

    if (::geteuid() != 0) { // root writes into any folder
        std::filesystem::create_directories(dir.File("ro"));
        WriteBytes(dir.File("ro/out.c"), "old");
        std::filesystem::permissions(dir.File("ro"), std::filesystem::perms::owner_read |
                                                         std::filesystem::perms::owner_exec);
        const TTemporaryFolderSetting setting(dir.File("tmp"));
        const TProcessResult run = bundle(dir.File("ro/out.c"));
        std::filesystem::permissions(dir.File("ro"), std::filesystem::perms::owner_all);
        EXPECT_EQ(run.ExitCode, 0) << "a read-only folder: " << run.Err;
        EXPECT_EQ(dir.Read("ro/out.c"), dir.Read("out.c"));
    }
#endif
}

namespace {

// Why a limit on the memory of the process under test cannot be tested
// here, or nullptr.
const char* WhyNoMemoryLimit()
{
#if defined(__SANITIZE_ADDRESS__)
    return "the address sanitizer reserves more memory than any limit here";
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
    return "the address sanitizer reserves more memory than any limit here";
#endif
#endif
    if (!TargetEmulator().empty())
        return "under an emulator the limit holds the emulator's memory too, not the program's alone";
    return nullptr;
}

} // namespace

// Memory that runs out while the files are compressed, on any thread, is
// told in words (exit 1), never an abort: under a limit on the process's
// memory, each run either makes the bundle or says "Out of memory".
TEST(BundleFault, MemoryRunningOutIsToldInWords)
{
    SKIP_ON_WINDOWS("ulimit");
    if (const char* reason = WhyNoMemoryLimit())
        GTEST_SKIP() << reason;
#ifndef _WIN32
    TScratchDir dir;
    std::filesystem::create_directories(dir.File("in"));
    uint32_t x = 1;
    for (int i = 0; i < 16; ++i) {
        std::string bytes(2 << 20, '\0');
        for (char& c : bytes) {
            x = x * 1103515245u + 12345u;
            c = static_cast<char>(x >> 24);
        }
        WriteBytes(dir.File("in/f" + std::to_string(i)), bytes);
    }
    int toldInWords = 0;
    for (int mebibytes = 8; mebibytes <= 64; mebibytes += 4) {
        SCOPED_TRACE(std::to_string(mebibytes) + " MiB");
        const TProcessResult run = RunProcess(
            "bash",
            WithCli({"-c", "ulimit -v " + std::to_string(mebibytes * 1024) + " && exec \"$@\"", "bash"},
                    {"--bundle", "-n", "assets", "-o", "out.o", "--object", "elf64-x86-64", "--header", "out.h",
                     "--compress", "zstd", "in"}),
            TProcessSetup::InDir(dir.Path()));
        // Under the lowest limits the loader cannot map the libraries, and
        // the program never starts.
        if (run.ExitCode == 127 && run.Err.find("error while loading shared libraries") != std::string::npos)
            continue;
        if (run.ExitCode == 1) {
            EXPECT_TRUE(run.Err.starts_with("tessaloom-cli: Out of memory")) << run.Err;
            ++toldInWords;
        } else {
            EXPECT_EQ(run.ExitCode, 0) << run.Err;
        }
    }
    EXPECT_GT(toldInWords, 0) << "no limit was low enough to run out";
#endif
}

// Memory that runs out in the middle of compressing never stores a file as
// it is instead: a run under a limit either fails, saying so, or writes the
// bytes a run without one writes (else the bundle would depend on the
// memory and the threads of the run).
TEST(BundleFault, MemoryRunningOutNeverStoresAFileAsItIs)
{
    SKIP_ON_WINDOWS("ulimit");
    if (const char* reason = WhyNoMemoryLimit())
        GTEST_SKIP() << reason;
#ifndef _WIN32
    TScratchDir dir;
    std::filesystem::create_directories(dir.File("in"));
    static const char* const Words[] = {"alpha ", "beta ", "gamma ", "delta ", "omega ", "sigma\n", "tau ", "phi "};
    uint32_t x = 7;
    for (int i = 0; i < 4; ++i) {
        std::string text;
        while (text.size() < (2u << 20)) {
            x = x * 1103515245u + 12345u;
            text += Words[x >> 29];
        }
        WriteBytes(dir.File("in/t" + std::to_string(i) + ".txt"), text);
    }
    const std::vector<std::string> args{"--bundle", "-n", "assets", "-o", "out.o", "--object", "elf64-x86-64",
                                        "--header", "out.h", "--compress", "zstd:22", "in"};
    ASSERT_EQ(RunCli(args, TProcessSetup::InDir(dir.Path())).ExitCode, 0);
    const std::string reference = ReadBytes(dir.File("out.o"));
    int toldInWords = 0;
    for (int mebibytes = 32; mebibytes <= 256; mebibytes += 32) {
        SCOPED_TRACE(std::to_string(mebibytes) + " MiB");
        std::filesystem::remove(dir.File("out.o"));
        const TProcessResult run = RunProcess(
            "bash", WithCli({"-c", "ulimit -v " + std::to_string(mebibytes * 1024) + " && exec \"$@\"", "bash"}, args),
            TProcessSetup::InDir(dir.Path()));
        if (run.ExitCode == 127 && run.Err.find("error while loading shared libraries") != std::string::npos)
            continue;
        if (run.ExitCode == 1) {
            EXPECT_TRUE(run.Err.starts_with("tessaloom-cli: Out of memory")) << run.Err;
            EXPECT_FALSE(std::filesystem::exists(dir.File("out.o")));
            ++toldInWords;
        } else {
            ASSERT_EQ(run.ExitCode, 0) << run.Err;
            EXPECT_TRUE(ReadBytes(dir.File("out.o")) == reference) << "other bytes than without a limit";
        }
    }
    EXPECT_GT(toldInWords, 0) << "no limit was low enough to run out";
#endif
}

#ifdef __linux__
// A file of /proc states 0 bytes, whatever it holds: the bundle reads it
// whole first, as the single-file form does, and holds what it read.
TEST(BundleOutput, FileOfProcHoldsWhatItRead)
{
    TScratchDir dir;
    const TProcessResult run =
        RunCli({"--bundle", "-n", "assets", "--header", dir.File("out.h"), "/proc/self/status"});
    ASSERT_EQ(run.ExitCode, 0) << run.Err;
    EXPECT_NE(run.Out.find("1 file;"), std::string::npos);
    // The process that read it: under an emulator, the emulator.
    const std::string name = TargetEmulator().empty()
                                 ? "tessaloom-cli"
                                 : std::filesystem::path(TargetEmulator().front()).filename().string();
    EXPECT_NE(run.Out.find("Name:\\011" + name), std::string::npos) << run.Out.substr(0, 2000);
}
#endif

TEST(BundleOutput, SameBytesWhateverOrderTheFilesWereMadeIn)
{
    TScratchDir dir;
    // No names that differ in case only, which a Windows file system holds
    // as one (the read-back tests have them).
    // And 40 notes that share their words, which zstd compresses with a
    // dictionary trained while the threads take the other files.
    std::vector<std::string> names{"b", "a", "c/z", "c/a", "d", "a.b", "a b"};
    for (int i = 0; i < 40; ++i)
        names.push_back("notes/" + std::to_string(i));
    const auto bytesOf = [](const std::string& name) {
        std::string text = name + " holds this";
        for (unsigned k = 0; name.starts_with("notes/") && text.size() < 2000; ++k)
            text += " word" + std::to_string(k * 7919 % 613) + (k % 11 == 0 ? ".\n" : "");
        return text;
    };
    for (const std::string folder : {"first", "second"}) {
        std::filesystem::create_directories(dir.File(folder + "/c"));
        std::filesystem::create_directories(dir.File(folder + "/notes"));
        for (size_t i = 0; i < names.size(); ++i) {
            const std::string& name = folder == "first" ? names[i] : names[names.size() - 1 - i];
            WriteBytes(dir.File(folder + "/" + name), bytesOf(name));
        }
    }
    for (const std::string& form : {std::string("--object=elf64-x86-64"), std::string("--eol=lf")}) {
        for (const std::string folder : {"first", "second"}) {
            std::filesystem::create_directories(dir.File(folder + "-out"));
            const TProcessResult run = RunCli({"--bundle", form, "--compress", "zstd", "--encodings", "gzip,zstd",
                                               "-n", "assets", "-o",
                                               dir.File(folder + "-out/assets"), "--header",
                                               dir.File(folder + "-out/assets.h"), dir.File(folder)});
            ASSERT_EQ(run.ExitCode, 0) << run.Err;
        }
        EXPECT_EQ(dir.Read("first-out/assets"), dir.Read("second-out/assets")) << form;
        EXPECT_EQ(dir.Read("first-out/assets.h"), dir.Read("second-out/assets.h")) << form;
    }
    // The object holds a dictionary: its head names one of some size.
    const std::string object = dir.Read("first-out/assets");
    const size_t head = object.find(TSLNAME_MAGIC);
    ASSERT_NE(head, std::string::npos);
    EXPECT_NE(object[head + TSLNAME_HEAD_DICTIONARY_SIZE] | object[head + TSLNAME_HEAD_DICTIONARY_SIZE + 1], 0);
}

// brotli is in every build made with its encoder (Linux's and Windows');
// one configured without it refuses "br" and nothing else.
TEST(BundleOutput, BrotliWhereTheBuildHasIt)
{
    TScratchDir dir;
    WriteBytes(dir.File("page.html"), std::string(1000, 'x'));
    const auto run = [&](const std::string& encodings) {
        return RunCli({"--bundle", "-n", "assets", "-o", dir.File("out.c"), "--header", dir.File("out.h"),
                       "--encodings", encodings, dir.File("page.html")});
    };
    EXPECT_EQ(run("gzip,zstd").ExitCode, 0);
#ifndef TESSALOOM_WITH_BROTLI
    const TProcessResult refused = run("gzip,br");
    EXPECT_EQ(refused.ExitCode, 2);
    EXPECT_EQ(refused.Err, "tessaloom-cli: option '--encodings': this build of tessaloom-cli cannot encode 'br' "
                           "(it was built without the library)\n");
#else
    EXPECT_EQ(run("gzip,br").ExitCode, 0);
#endif
}

TEST(BundleOutput, DepfileNamesEveryFolderAndFile)
{
    TScratchDir dir;
    std::filesystem::create_directories(dir.File("in/sub folder"));
    WriteBytes(dir.File("in/sub folder/x$#.txt"), "x");
    WriteBytes(dir.File("one.txt"), "1");
    const std::vector<std::string> bundle{"--bundle", "-n", "assets", "-o", "out.c", "--header", "out.h", "--depfile",
                                          "out.d", "in", "one.txt"};
    TProcessResult run = RunCli(bundle, TProcessSetup::InDir(dir.Path()));
    ASSERT_EQ(run.ExitCode, 0) << run.Err;
    EXPECT_EQ(dir.Read("out.d"), "out.c: \\\n  in \\\n  in/sub\\ folder \\\n  in/sub\\ folder/x$$\\#.txt \\\n"
                                 "  one.txt\n");

#ifndef _WIN32
    // ':' escaped, as Make and Ninja read it; a line break and a trailing
    // '\\' cannot be written at all, and are refused before any output.
    WriteBytes(dir.File("in/a:b\\c"), "colon");
    run = RunCli(bundle, TProcessSetup::InDir(dir.Path()));
    ASSERT_EQ(run.ExitCode, 0) << run.Err;
    EXPECT_NE(dir.Read("out.d").find("  in/a\\:b\\c \\\n"), std::string::npos) << dir.Read("out.d");
    for (const std::string name : {"two\nlines", "back\\"}) {
        TScratchDir odd;
        WriteBytes(odd.File(name), "odd");
        run = RunCli({"--bundle", "-n", "assets", "-o", "out.c", "--header", "out.h", "--depfile", "out.d", "."},
                     TProcessSetup::InDir(odd.Path()));
        EXPECT_EQ(run.ExitCode, 2) << name;
        EXPECT_NE(run.Err.find("tessaloom-cli: --depfile cannot name ./" + name + ": a "), std::string::npos)
            << run.Err;
        EXPECT_FALSE(odd.Exists("out.c") || odd.Exists("out.h") || odd.Exists("out.d")) << name;
        // Without a depfile such a name is one like any.
        run = RunCli({"--bundle", "-n", "assets", "-o", "out.c", "--header", "out.h", "."},
                     TProcessSetup::InDir(odd.Path()));
        EXPECT_EQ(run.ExitCode, 0) << run.Err;
    }
#endif
}

// The patterns choose the files: the bundle holds the same bytes as one of
// a folder that holds only the files chosen.
TEST(BundleOutput, IncludeAndExcludeChooseTheFiles)
{
    TScratchDir dir;
    const auto make = [&](const std::string& folder, const std::vector<std::string>& files) {
        for (const std::string& file : files) {
            std::filesystem::create_directories(std::filesystem::path(dir.File(folder + "/" + file)).parent_path());
            WriteBytes(dir.File(folder + "/" + file), file + " holds this");
        }
    };
    make("all", {".htaccess", "index.html", "app.js", "app.js.map", "img/a.png", "img/.DS_Store", "tmp/x.png"});
    make("chosen", {"img/a.png", "index.html"});
    const auto bundle = [&](const std::string& folder, const std::vector<std::string>& more) {
        std::vector<std::string> args{"--bundle", "--object=elf64-x86-64", "-n", "assets", "-o",
                                      dir.File(folder + ".o"), "--header", dir.File(folder + ".h")};
        args.insert(args.end(), more.begin(), more.end());
        args.push_back(dir.File(folder));
        const TProcessResult run = RunCli(args);
        EXPECT_EQ(run.ExitCode, 0) << run.Err;
        return dir.Read(folder + ".o");
    };
    const std::string want = bundle("chosen", {});
    EXPECT_EQ(bundle("all", {"--exclude", ".*", "--exclude=*.js*", "--exclude", "tmp/"}), want);
    EXPECT_EQ(bundle("all", {"--include", "*.png", "--include=*.html", "--exclude", "/tmp"}), want);
    EXPECT_NE(bundle("all", {"--include", "*.png", "--include=*.html"}), want);
}

// The stamp lists what the bundle would hold and is left alone, time and
// all, until a file changes, comes or goes; nothing else is written.
TEST(BundleStamp, RewrittenOnlyWhenTheFilesChange)
{
    TScratchDir dir;
    std::filesystem::create_directories(dir.File("in/sub"));
    WriteBytes(dir.File("in/a.txt"), "a");
    WriteBytes(dir.File("in/sub/b.txt"), "b");
    const auto stamp = [&] {
        const TProcessResult run = RunCli({"--bundle", "-n", "assets", "-o", dir.File("out.c"), "--header",
                                           dir.File("out.h"), "--exclude", "*.tmp", "--stamp", dir.File("stamp"),
                                           dir.File("in")});
        EXPECT_EQ(run.ExitCode, 0) << run.Err;
        EXPECT_FALSE(dir.Exists("out.c") || dir.Exists("out.h"));
        // Far in the past, so that a rewrite cannot keep the time.
        const std::string text = dir.Read("stamp");
        const auto written = std::filesystem::last_write_time(dir.File("stamp"));
        std::filesystem::last_write_time(dir.File("stamp"), written - std::chrono::hours(24));
        return std::pair{text, written};
    };
    const auto first = stamp();
    EXPECT_EQ(first.first.substr(0, first.first.find('\n')), "tessaloom-cli --bundle --stamp: 2 files");
    const auto times = [&](const std::string& file) { return std::filesystem::last_write_time(dir.File(file)); };
    const struct {
        const char* What;
        std::function<void()> Change;
        bool Rewritten;
    } steps[] = {
        {"nothing", [] {}, false},
        {"a file left out added", [&] { WriteBytes(dir.File("in/sub/c.tmp"), "c"); }, false},
        {"an empty folder added", [&] { std::filesystem::create_directories(dir.File("in/empty")); }, false},
        {"a file changed, same size, another time",
         [&] {
             WriteBytes(dir.File("in/a.txt"), "A");
             std::filesystem::last_write_time(dir.File("in/a.txt"), times("in/a.txt") + std::chrono::seconds(5));
         },
         true},
        {"a file added", [&] { WriteBytes(dir.File("in/sub/d.txt"), "d"); }, true},
        {"a file removed", [&] { std::filesystem::remove(dir.File("in/sub/b.txt")); }, true},
        {"a file put in another's place, with its time",
         [&] {
             WriteBytes(dir.File("in/e.txt"), "e");
             std::filesystem::last_write_time(dir.File("in/e.txt"), times("in/sub/d.txt"));
             std::filesystem::rename(dir.File("in/e.txt"), dir.File("in/sub/d.txt"));
         },
         true},
    };
    std::string last = first.first;
    for (const auto& step : steps) {
        SCOPED_TRACE(step.What);
        const auto before = times("stamp");
        step.Change();
        const auto [text, written] = stamp();
        EXPECT_EQ(written != before, step.Rewritten);
        EXPECT_EQ(text != last, step.Rewritten);
        last = text;
    }
}

} // namespace
