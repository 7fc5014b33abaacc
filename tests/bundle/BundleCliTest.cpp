// tessaloom-cli --bundle as a process: what it refuses (exit 2), the faults
// it reports (exit 1, naming the path, the old outputs left as they were),
// and the same bytes whatever order the files were made in.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <functional>

#include "tests/support/CliProcess.h"
#include "tests/support/SkipOnWindows.h"

#ifndef _WIN32
#include <unistd.h>
#endif

namespace {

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

TEST(BundleOutput, SameBytesWhateverOrderTheFilesWereMadeIn)
{
    TScratchDir dir;
    // No names that differ in case only, which a Windows file system holds
    // as one (the read-back tests have them).
    const std::vector<std::string> names{"b", "a", "c/z", "c/a", "d", "a.b", "a b"};
    for (const std::string folder : {"first", "second"}) {
        std::filesystem::create_directories(dir.File(folder + "/c"));
        for (size_t i = 0; i < names.size(); ++i) {
            const std::string& name = folder == "first" ? names[i] : names[names.size() - 1 - i];
            WriteBytes(dir.File(folder + "/" + name), name + " holds this");
        }
    }
    for (const std::string& form : {std::string("--object=elf64-x86-64"), std::string("--eol=lf")}) {
        for (const std::string folder : {"first", "second"}) {
            std::filesystem::create_directories(dir.File(folder + "-out"));
            const TProcessResult run = RunCli({"--bundle", form, "--compress", "zstd", "-n", "assets", "-o",
                                               dir.File(folder + "-out/assets"), "--header",
                                               dir.File(folder + "-out/assets.h"), dir.File(folder)});
            ASSERT_EQ(run.ExitCode, 0) << run.Err;
        }
        EXPECT_EQ(dir.Read("first-out/assets"), dir.Read("second-out/assets")) << form;
        EXPECT_EQ(dir.Read("first-out/assets.h"), dir.Read("second-out/assets.h")) << form;
    }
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
