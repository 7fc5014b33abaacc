// Bundles read from the disk (--from-disk): the program finds there the
// files, paths and order the embedded bundle of the same inputs holds,
// whatever the patterns, links and special files, and sees a file edited,
// added or removed at its next listing while it runs; the run-time files as
// they stand do the same; and tessaloom_embed_bundle(FROM_DISK
// $<CONFIG:Debug>) reads from the disk in Debug and embeds in Release, with
// Ninja, Makefiles and Ninja Multi-Config.
#include <gtest/gtest.h>

#include <filesystem>

#include "BundleSupport.h"
#include "DiskSession.h"
#include "tests/object/LinkSupport.h"
#include "tests/support/SkipOnWindows.h"

#ifndef _WIN32
#include <sys/stat.h>
#endif

namespace fs = std::filesystem;

namespace {

// Writes the check program and the session (check_bundle.c,
// disk_session.c) into `dir`.
void WriteSources(const TScratchDir& dir)
{
    dir.Write("check_bundle.c", CheckSource());
    dir.Write("disk_session.c", ReadBytes(TESSALOOM_BUNDLE_TEST_DIR "/disk_session.c"));
}

// Compiles `source` (a file of this folder) with gcc for the machine under
// test against the bundle "assets" whose header and C text lie in `folder`.
std::string BuildProgram(const TScratchDir& dir, const std::string& folder, const std::string& source,
                         const std::string& program)
{
    WriteSources(dir);
    const std::vector<std::string> gcc = TargetCompiler("gcc");
    std::vector<std::string> args(gcc.begin() + 1, gcc.end());
    args.insert(args.end(), {"-std=c99", "-Wall", "-Wextra", "-Werror", "-I", folder, dir.File(source),
                             folder + "/assets.c", "-o", dir.File(program)});
    RunOk(gcc.front(), args);
    return dir.File(program);
}

// A program's output, failing the test unless it exits 0.
std::string Output(const std::string& program)
{
    const TProcessResult run = RunTargetProgram(program, {});
    EXPECT_EQ(run.ExitCode, 0) << run.Out;
    return run.Out;
}

// The inputs of a case and how they are chosen.
struct TChoiceCase {
    const char* Name;
    std::vector<std::string> Include;
    std::vector<std::string> Exclude;
    std::string Prefix;
    bool OutputsInside = false; // the bundle written into its own input folder
};

// Files of every kind the walk meets: dot-files, a link to a file and one
// to a folder, a pipe, a name with a space and a non-ASCII one, a left-over
// temporary file of an output, and the folders of the patterns' cases.
void MakeTree(const TScratchDir& dir)
{
    for (const char* file : {"in/.htaccess", "in/index.html", "in/js/app.js", "in/js/app.js.map", "in/img/a.png",
                             "in/img/.DS_Store", "in/build/out.png", "in/docs/img/b.png", "in/with space.txt",
                             "in/\xC3\xBCn\xC3\xAF.txt", "in/out/.assets.c.tessaloom-left", "lone.txt"}) {
        fs::create_directories(fs::path(dir.File(file)).parent_path());
        WriteBytes(dir.File(file), std::string("bytes of ") + file);
    }
    fs::create_symlink("index.html", dir.File("in/link.html"));
    fs::create_symlink("img", dir.File("in/folder-link"));
#ifndef _WIN32
    ASSERT_EQ(::mkfifo(dir.File("in/pipe").c_str(), 0600), 0);
#endif
}

class DiskChoice : public testing::TestWithParam<TChoiceCase> {};

// The embedded bundle is written first, as text, at the paths the one read
// from the disk is written to next, so that both leave out the same
// outputs; each is checked by check_bundle.c, and the two listings are the
// same but for what only a bundle in place has.
TEST_P(DiskChoice, TakesTheFilesTheToolTakes)
{
    SKIP_ON_WINDOWS("runs Linux compilers, with symbolic links and a pipe");
    const TChoiceCase& c = GetParam();
    TScratchDir dir;
    MakeTree(dir);
    const std::string out = c.OutputsInside ? dir.File("in/out") : dir.File("out");
    fs::create_directories(out);
    std::vector<std::string> args{"--bundle", "-n", "assets", "-o", out + "/assets.c", "--header", out + "/assets.h"};
    for (const std::string& pattern : c.Include)
        args.insert(args.end(), {"--include", pattern});
    for (const std::string& pattern : c.Exclude)
        args.insert(args.end(), {"--exclude", pattern});
    if (!c.Prefix.empty())
        args.insert(args.end(), {"--prefix", c.Prefix});
    args.insert(args.end(), {dir.File("in"), dir.File("lone.txt")});
    RunCliOk(args);
    const std::string embedded = Output(BuildProgram(dir, out, "check_bundle.c", "embedded"));

    args.push_back("--from-disk");
    RunCliOk(args);
    const std::string disk = Output(BuildProgram(dir, out, "check_bundle.c", "disk"));
    EXPECT_EQ(disk, AsFromDisk(embedded));
    EXPECT_NE(embedded.find("\nend "), std::string::npos);
}

INSTANTIATE_TEST_SUITE_P(
    Patterns, DiskChoice,
    testing::Values(TChoiceCase{"all", {}, {}, ""}, TChoiceCase{"dots_maps_build", {}, {".*", "*.map", "build/"}, ""},
                    TChoiceCase{"png_not_build", {"*.png"}, {"build/"}, ""},
                    TChoiceCase{"folder_prefixed", {"img/"}, {}, "p/q"},
                    TChoiceCase{"anchored_folder", {"/img/"}, {".DS_Store"}, ""},
                    TChoiceCase{"stars", {"**/img/*.png", "js/**"}, {"js/*.map"}, ""},
                    TChoiceCase{"sets_and_escapes", {"[a-i]*", "\\*none", "w?th*"}, {"[!a]*.png"}, ""},
                    TChoiceCase{"outputs_inside", {}, {}, "", true}),
    [](const testing::TestParamInfo<TChoiceCase>& info) { return std::string(info.param.Name); });

TEST(DiskBundle, SeesWhatChangesWhileItRuns)
{
    SKIP_ON_WINDOWS("runs Linux compilers");
    TScratchDir dir;
    const std::string folder = dir.File("in");
    MakeSessionFolder(folder);
    fs::create_directories(dir.File("out"));
    RunCliOk({"--bundle", "--from-disk", "-n", "assets", "-o", dir.File("out/assets.c"), "--header",
              dir.File("out/assets.h"), "--exclude", "*.tmp", "--mtime", folder});
    TSession session(BuildProgram(dir, dir.File("out"), "disk_session.c", "session"));
    EditWhileItRuns(session, folder);
    // With --mtime, the time of the file as it is now.
    struct stat status {};
    ASSERT_EQ(::stat(dir.File("in/a.txt").c_str(), &status), 0);
    EXPECT_EQ(session.Ask("time a.txt"), std::to_string(status.st_mtime) + "\n");
}

// A file dated after 2038 is listed with its time on every machine, embedded
// or read from the disk, and one
// too big for the program's sizes (4 GiB and more on a 32-bit machine) is
// left out, as no bundle for that machine could hold it.
TEST(DiskBundle, LateAndHugeFiles)
{
    SKIP_ON_WINDOWS("runs Linux compilers");
    TScratchDir dir;
    const std::string folder = dir.File("in");
    fs::create_directories(folder);
    WriteBytes(folder + "/late.txt", "from the future");
    RunOk("touch", {"-d", "@2208988800", folder + "/late.txt"}); // 2040-01-01
    WriteBytes(folder + "/huge.bin", "");
    fs::resize_file(folder + "/huge.bin", (uint64_t{1} << 32) + 10); // sparse
    fs::create_directories(dir.File("out"));
    RunCliOk({"--bundle", "--from-disk", "-n", "assets", "-o", dir.File("out/assets.c"), "--header",
              dir.File("out/assets.h"), "--mtime", folder});
    TSession session(BuildProgram(dir, dir.File("out"), "disk_session.c", "session"));
    EXPECT_EQ(session.Ask("time late.txt"), "2208988800\n");
    if (sizeof(size_t) < 8)
        EXPECT_EQ(session.Ask("time huge.bin"), "none\n");
    else
        EXPECT_NE(session.Ask("time huge.bin"), "none\n");
    // The tool reads the late file and stores its time in an embedded
    // bundle on every machine too.
    fs::create_directories(dir.File("embedded"));
    RunCliOk({"--bundle", "-n", "assets", "-o", dir.File("embedded/assets.c"), "--header",
              dir.File("embedded/assets.h"), "--mtime", "--exclude", "huge.bin", folder});
    TSession embedded(BuildProgram(dir, dir.File("embedded"), "disk_session.c", "embedded_session"));
    EXPECT_EQ(embedded.Ask("time late.txt"), "2208988800\n");
}

// Threads list, find, read and hash at once, in a program built with
// ThreadSanitizer: the listings and the records' hashes are made under the
// lock, and nothing else of a record changes.
TEST(DiskBundle, ThreadsListReadAndHashAtOnce)
{
    SKIP_ON_WINDOWS("runs Linux compilers");
    if (!*TESSALOOM_CMAKE) // left empty in a cross build
        GTEST_SKIP() << "the program is built with this machine's gcc and its ThreadSanitizer";
    TScratchDir dir;
    const std::string folder = dir.File("in");
    MakeSessionFolder(folder);
    fs::create_directories(dir.File("out"));
    RunCliOk({"--bundle", "--from-disk", "-n", "assets", "-o", dir.File("out/assets.c"), "--header",
              dir.File("out/assets.h"), folder});
    const std::string source = dir.Write("threads.c", ReadBytes(TESSALOOM_BUNDLE_TEST_DIR "/disk_threads.c"));
    const TProcessResult built = RunProcess("gcc", {"-std=c99", "-g", "-fsanitize=thread", "-pthread", "-I",
                                                    dir.File("out"), source, dir.File("out/assets.c"), "-o",
                                                    dir.File("threads")});
    if (built.ExitCode != 0)
        GTEST_SKIP() << "gcc builds no program with ThreadSanitizer here: " << built.Err;
    const TProcessResult run = RunProcess(dir.File("threads"), {});
    EXPECT_EQ(run.ExitCode, 0) << run.Err;
    EXPECT_EQ(run.Out, "ok\n");
}

// Inputs given relative to the folder the tool runs in are stored whole,
// so the program finds them from another folder; an input that is not
// there is refused when the text is written, as a bundle's is.
TEST(DiskBundle, InputsAreFoundFromAnyFolder)
{
    SKIP_ON_WINDOWS("runs Linux compilers");
    TScratchDir dir;
    MakeSessionFolder(dir.File("in"));
    WriteBytes(dir.File("lone.txt"), "named alone");
    fs::create_directories(dir.File("out"));
    const std::vector<std::string> args{"--bundle", "--from-disk", "-n", "assets", "-o", "out/assets.c",
                                        "--header", "out/assets.h"};
    std::vector<std::string> inputs = args;
    inputs.insert(inputs.end(), {"in", "./lone.txt"});
    const TProcessResult made = RunCli(inputs, TProcessSetup::InDir(dir.Path()));
    ASSERT_EQ(made.ExitCode, 0) << made.Err;
    const std::string program = BuildProgram(dir, dir.File("out"), "check_bundle.c", "check");
    const TProcessResult run = RunTargetProgram(program, {}, TProcessSetup::InDir("/"));
    EXPECT_EQ(run.ExitCode, 0) << run.Out;
    fs::copy_file(dir.File("lone.txt"), dir.File("in/lone.txt")); // where the listing expects it
    EXPECT_EQ(run.Out, AsFromDisk(ExpectedListing(dir.File("in"), "")));

    std::vector<std::string> missing = args;
    missing.push_back("gone");
    const TProcessResult refused = RunCli(missing, TProcessSetup::InDir(dir.Path()));
    EXPECT_EQ(refused.ExitCode, 1);
    EXPECT_EQ(refused.Err, "tessaloom-cli: Cannot open file gone: No such file or directory\n");
}

// The run-time files as the tree holds them, under their placeholder name:
// the C text the tool writes includes BundleReader.h, which the compiler
// finds in the tree (nothing of that name lies beside the text), and the
// check program includes it too, as C99 and as C++98.
TEST(DiskBundle, RuntimeAsItStands)
{
    SKIP_ON_WINDOWS("runs Linux compilers");
    TScratchDir dir;
    const std::string folder = dir.File("in");
    MakeAwkwardFolder(folder);
    fs::create_directories(dir.File("text"));
    fs::create_directories(dir.File("header"));
    RunCliOk({"--bundle", "--from-disk", "-n", "TSLNAME", "-o", dir.File("text/TSLNAME.c"), "--header",
              dir.File("header/BundleReader.h"), folder});
    std::string source = CheckSource();
    source.replace(source.find("#include \"assets.h\""), 19, "#include \"BundleReader.h\"");
    for (size_t at = source.find("assets"); at != std::string::npos; at = source.find("assets", at))
        source.replace(at, 6, "TSLNAME");
    const std::string check = dir.Write("check.c", source);
    const std::vector<std::string> strict{"-Wall", "-Wextra", "-pedantic", "-Wconversion", "-Wsign-conversion",
                                          "-Wshadow", "-Wundef", "-Werror", "-DTSL_WITH_DISK",
                                          "-I", TESSALOOM_BUNDLE_RUNTIME_DIR};
    // For the machine under test, whose programs RunTargetProgram runs.
    const auto compile = [](const std::string& compiler, const std::vector<std::string>& args) {
        std::vector<std::string> command = TargetCompiler(compiler);
        command.insert(command.end(), args.begin(), args.end());
        RunOk(command.front(), std::vector<std::string>(command.begin() + 1, command.end()));
    };
    std::vector<std::string> code = strict;
    code.insert(code.end(), {"-std=c99", "-c", dir.File("text/TSLNAME.c"), "-o", dir.File("code.o")});
    compile("gcc", code);
    for (const std::string compiler : {"gcc", "g++"}) {
        SCOPED_TRACE(compiler);
        std::vector<std::string> args = strict;
        if (compiler == "g++")
            args.insert(args.end(), {"-x", "c++", "-std=c++98"});
        else
            args.push_back("-std=c99");
        args.insert(args.end(), {check, "-x", "none", dir.File("code.o"), "-o", dir.File("check")});
        compile(compiler, args);
        EXPECT_EQ(Output(dir.File("check")), AsFromDisk(ExpectedListing(folder, "")));
    }
}

// The steps a build ran, by the words CMake's generators begin them with.
std::vector<std::string> Steps(const std::string& output)
{
    std::vector<std::string> steps;
    for (const char* step : {"Checking the files", "Bundling", "Writing where the files", "Linking"})
        if (output.find(step) != std::string::npos)
            steps.push_back(step);
    return steps;
}

using TSteps = std::vector<std::string>;

class DiskInCMake : public testing::TestWithParam<const char*> {};

// A project whose program reads from the disk in Debug and embeds in
// Release: the Debug build writes where the files are and checks nothing;
// while both run, Debug's sees every change and Release's the files as they
// were built; a Debug build after the changes does nothing, a Release build
// bundles again and then lists what Debug does.
TEST_P(DiskInCMake, DebugReadsTheDiskReleaseEmbeds)
{
    SKIP_ON_WINDOWS("builds Linux projects");
    const std::string generator = GetParam();
    const std::string make = generator.starts_with("Ninja") ? TESSALOOM_NINJA : TESSALOOM_MAKE;
    if (!*TESSALOOM_CMAKE)
        GTEST_SKIP() << "a cross build cannot build and run a project of the machine under test";
    if (make.empty())
        GTEST_SKIP() << "no build program for " << generator;
    TScratchDir dir;
    RunOk(TESSALOOM_CMAKE, {"--install", TESSALOOM_BUILD_DIR, "--prefix", dir.File("prefix"), "--component", "cli"});
    WriteSources(dir);
    const std::string data = dir.File("data");
    MakeSessionFolder(data);
    dir.Write("CMakeLists.txt", R"(cmake_minimum_required(VERSION 3.25)
project(DiskBundle LANGUAGES C)
find_package(Tessaloom 1 REQUIRED)
add_executable(session disk_session.c)
tessaloom_embed_bundle(session NAME assets DIRECTORY data EXCLUDE "*.tmp" MTIME FROM_DISK $<CONFIG:Debug>)
)");
    const bool multi = generator.ends_with("Multi-Config");
    const std::vector<std::string> configure{"-S", dir.Path(), "-G", generator, "-DCMAKE_MAKE_PROGRAM=" + make,
                                             "-DCMAKE_C_COMPILER=" TESSALOOM_C_COMPILER,
                                             "-DCMAKE_PREFIX_PATH=" + dir.File("prefix")};
    const auto buildDir = [&](const std::string& config) { return dir.File(multi ? "build" : "build-" + config); };
    const auto build = [&](const std::string& config) {
        std::vector<std::string> args{"--build", buildDir(config)};
        if (multi)
            args.insert(args.end(), {"--config", config});
        return Steps(RunOk(TESSALOOM_CMAKE, args).Out);
    };
    const auto program = [&](const std::string& config) {
        return buildDir(config) + (multi ? "/" + config : "") + "/session";
    };
    for (const std::string config : {"Debug", "Release"}) {
        if (config == "Debug" || !multi) {
            std::vector<std::string> args = configure;
            args.insert(args.end(), {"-B", buildDir(config), "-DCMAKE_BUILD_TYPE=" + config});
            RunOk(TESSALOOM_CMAKE, args);
        }
    }
    EXPECT_EQ(build("Debug"), (TSteps{"Writing where the files", "Linking"}));
    EXPECT_EQ(build("Release"), (TSteps{"Checking the files", "Bundling", "Linking"}));

    const std::string built = Expected(data);
    {
        TSession debug(program("Debug"), {});
        TSession release(program("Release"), {});
        EXPECT_EQ(AsFromDisk(release.Ask("list")), built);
        EditWhileItRuns(debug, data);
        EXPECT_EQ(AsFromDisk(release.Ask("list")), built) << "the embedded bundle changed without a build";
    }
    EXPECT_EQ(build("Debug"), TSteps{});
    EXPECT_EQ(build("Release"), (TSteps{"Checking the files", "Bundling", "Linking"}));
    TSession debug(program("Debug"), {});
    TSession release(program("Release"), {});
    EXPECT_EQ(debug.Ask("list"), Expected(data));
    EXPECT_EQ(AsFromDisk(release.Ask("list")), Expected(data));
}

INSTANTIATE_TEST_SUITE_P(Generators, DiskInCMake, testing::Values("Ninja", "Unix Makefiles", "Ninja Multi-Config"),
                         [](const testing::TestParamInfo<const char*>& info) {
                             std::string name = info.param;
                             for (char& c : name)
                                 if (c == ' ' || c == '-')
                                     c = '_';
                             return name;
                         });

} // namespace
