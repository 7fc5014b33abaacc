// Bundles read back by the programs that use them: tessaloom-cli writes a
// bundle of an awkward folder in each form, compressed and not; the check
// program (check_bundle.c), compiled as C and as C++ and linked with it,
// looks every path up, reads every file, lists every folder, and prints
// what it read, which must be the folder's files.
#include <gtest/gtest.h>

#include <filesystem>

#include "BundleSupport.h"
#include "tests/object/LinkSupport.h"
#include "tests/support/SkipOnWindows.h"
#include "object/ObjectTarget.h"

namespace {

// The object forms are written for this machine (--object host), which
// may have no target of its own yet.
const char* const NoHostTarget = "no object target is this machine's own (--object host)";

struct TReadBackCase {
    const char* Form;     // "text" or "object"
    const char* Compress; // "", "zstd", "zlib"
    const char* Compiler; // of the check program: "gcc", "g++" (as C++), "clang"
};

std::string CaseName(const testing::TestParamInfo<TReadBackCase>& info)
{
    std::string name = std::string(info.param.Form) + "_" + (*info.param.Compress ? info.param.Compress : "stored") +
                       "_" + info.param.Compiler;
    for (char& c : name)
        if (c == '+')
            c = 'x';
    return name;
}

void PrintTo(const TReadBackCase& c, std::ostream* out)
{
    *out << c.Form << " " << (*c.Compress ? c.Compress : "stored") << " " << c.Compiler;
}

class BundleReadBack : public testing::TestWithParam<TReadBackCase> {};

TEST_P(BundleReadBack, EveryFileComesBackThroughItsPath)
{
    SKIP_ON_WINDOWS("runs Linux compilers");
    const TReadBackCase& c = GetParam();
    const std::vector<std::string> gcc = TargetCompiler("gcc"), compiler = TargetCompiler(c.Compiler);
    const std::string missing = MissingTool({gcc.front(), compiler.front()});
    if (!missing.empty())
        GTEST_SKIP() << missing << " is not installed";
    TScratchDir dir;
    const std::string folder = dir.File("in");
    MakeAwkwardFolder(folder);
    const bool object = std::string(c.Form) == "object";
    if (object && HostObjectTarget() == nullptr)
        GTEST_SKIP() << NoHostTarget;
    const std::string bundle = WriteBundle(dir, "assets", object ? "host" : "", c.Compress, {"--prefix", "res", folder});
    ASSERT_FALSE(HasFailure());

    std::string linked = bundle;
    if (!object) {
        linked = dir.File("assets_text.o");
        RunOk(gcc.front(), {"-std=c99", "-Wall", "-Wextra", "-Werror", "-c", bundle, "-o", linked});
    }
    const std::string source = dir.Write("check.c", CheckSource());
    std::vector<std::string> compile(compiler.begin() + 1, compiler.end());
    compile.insert(compile.end(), {"-Wall", "-Wextra", "-Werror", "-I", dir.Path()});
    if (std::string(c.Compiler) == "g++")
        compile.insert(compile.end(), {"-x", "c++", "-std=c++17"});
    else
        compile.insert(compile.end(), {"-std=c99", "-pedantic"});
    compile.insert(compile.end(), {source, "-x", "none", linked, "-o", dir.File("check")});
    for (const std::string& library : DecompressorLibraries(c.Compress))
        compile.push_back(library);
    RunOk(compiler.front(), compile);

    const TProcessResult run = RunTargetProgram(dir.File("check"), {});
    EXPECT_EQ(run.ExitCode, 0) << run.Out;
    EXPECT_TRUE(SameListing(run.Out, ExpectedListing(folder, "res/"), *c.Compress != '\0'));
}

INSTANTIATE_TEST_SUITE_P(Forms, BundleReadBack,
                         testing::Values(TReadBackCase{"text", "", "gcc"}, TReadBackCase{"text", "", "g++"},
                                         TReadBackCase{"text", "", "clang"}, TReadBackCase{"text", "zstd", "gcc"},
                                         TReadBackCase{"object", "", "gcc"}, TReadBackCase{"object", "", "g++"},
                                         TReadBackCase{"object", "zstd", "gcc"},
                                         TReadBackCase{"object", "zstd", "g++"},
                                         TReadBackCase{"object", "zlib", "gcc"}),
                         CaseName);

// The run-time reader as the tree holds it (core/bundle/runtime/), compiled
// on its own under its placeholder name, in C99 and in C++98, with the
// section of each compression or none: it reads back a bundle made under
// that name, as the headers made of it do.
struct TRuntimeCase {
    const char* Compress; // "", "zstd", "zlib"
    const char* Compiler; // "gcc", "clang" (C99), "g++", "clang++" (C++98)
};

std::string RuntimeCaseName(const testing::TestParamInfo<TRuntimeCase>& info)
{
    return CaseName({{"runtime", info.param.Compress, info.param.Compiler}, info.index});
}

void PrintTo(const TRuntimeCase& c, std::ostream* out)
{
    *out << (*c.Compress ? c.Compress : "stored") << " " << c.Compiler;
}

class RuntimeAsItStands : public testing::TestWithParam<TRuntimeCase> {};

TEST_P(RuntimeAsItStands, ReadsEveryFileBack)
{
    SKIP_ON_WINDOWS("runs Linux compilers");
    if (!TargetEmulator().empty())
        GTEST_SKIP() << "builds its check with the build machine's own compilers, and this build is for another machine";
    const TRuntimeCase& c = GetParam();
    const std::string missing = MissingTool({c.Compiler});
    if (!missing.empty())
        GTEST_SKIP() << missing << " is not installed";
    TScratchDir dir;
    const std::string folder = dir.File("in");
    MakeAwkwardFolder(folder);
    const std::string bundle = WriteBundle(dir, "TSLNAME", "host", c.Compress, {folder});
    ASSERT_FALSE(HasFailure());

    std::string source = CheckSource();
    const std::string include = "#include \"assets.h\"";
    ASSERT_NE(source.find(include), std::string::npos);
    source.replace(source.find(include), include.size(), "#include \"BundleReader.h\"");
    for (size_t at = source.find("assets"); at != std::string::npos; at = source.find("assets", at))
        source.replace(at, 6, "TSLNAME");

    std::vector<std::string> compile{"-Wall", "-Wextra", "-pedantic", "-Werror", "-I", TESSALOOM_BUNDLE_RUNTIME_DIR};
    const std::string compiler = c.Compiler;
    if (compiler == "g++" || compiler == "clang++")
        compile.insert(compile.end(), {"-x", "c++", "-std=c++98"});
    else
        compile.push_back("-std=c99");
    if (*c.Compress)
        compile.push_back(std::string("-DTSL_WITH_") + (std::string(c.Compress) == "zstd" ? "ZSTD" : "ZLIB"));
    compile.insert(compile.end(), {dir.Write("check.c", source), "-x", "none", bundle, "-o", dir.File("check")});
    for (const std::string& library : DecompressorLibraries(c.Compress))
        compile.push_back(library);
    RunOk(c.Compiler, compile);

    const TProcessResult run = RunProcess(dir.File("check"), {});
    EXPECT_EQ(run.ExitCode, 0) << run.Out;
    EXPECT_TRUE(SameListing(run.Out, ExpectedListing(folder, ""), *c.Compress != '\0'));
}

INSTANTIATE_TEST_SUITE_P(Compilers, RuntimeAsItStands,
                         testing::Values(TRuntimeCase{"", "gcc"}, TRuntimeCase{"", "g++"}, TRuntimeCase{"", "clang"},
                                         TRuntimeCase{"", "clang++"}, TRuntimeCase{"zstd", "gcc"},
                                         TRuntimeCase{"zstd", "g++"}, TRuntimeCase{"zlib", "clang"},
                                         TRuntimeCase{"zlib", "g++"}),
                         RuntimeCaseName);

// Builds a bundle of `inputs` as an object and runs the check program on it.
TProcessResult BuildAndCheck(const TScratchDir& dir, const std::vector<std::string>& inputs)
{
    WriteBundle(dir, "assets", "host", "", inputs);
    RunOk(TargetCompiler("gcc").front(), {"-std=c99", "-I", dir.Path(), dir.Write("check.c", CheckSource()),
                                          dir.File("assets.o"), "-o", dir.File("check")});
    return RunTargetProgram(dir.File("check"), {});
}

TEST(BundleReadBack, EmptyFolderGivesABundleOfNoFiles)
{
    SKIP_ON_WINDOWS("runs Linux compilers");
    if (HostObjectTarget() == nullptr)
        GTEST_SKIP() << NoHostTarget;
    TScratchDir dir;
    std::filesystem::create_directories(dir.File("none"));
    const TProcessResult run = BuildAndCheck(dir, {dir.File("none")});
    EXPECT_EQ(run.ExitCode, 0) << run.Out;
    EXPECT_EQ(run.Out, "end 0\n");
}

TEST(BundleReadBack, FilesAndFoldersTogetherWithLinks)
{
    SKIP_ON_WINDOWS("symbolic links and Linux compilers");
    if (HostObjectTarget() == nullptr)
        GTEST_SKIP() << NoHostTarget;
    TScratchDir dir;
    std::filesystem::create_directories(dir.File("in/sub"));
    std::filesystem::create_directories(dir.File("elsewhere/folder"));
    WriteBytes(dir.File("elsewhere/target.txt"), "through a link");
    WriteBytes(dir.File("elsewhere/folder/hidden.txt"), "never stored");
    WriteBytes(dir.File("in/sub/plain.txt"), "plain");
    std::filesystem::create_symlink("../../elsewhere/target.txt", dir.File("in/sub/link.txt"));
    std::filesystem::create_symlink("../elsewhere/folder", dir.File("in/folder-link"));
    WriteBytes(dir.File("single.bin"), FiveBytes);

    // What the bundle must hold: the link's target's bytes, no folder link.
    std::filesystem::create_directories(dir.File("expected/sub"));
    WriteBytes(dir.File("expected/single.bin"), FiveBytes);
    WriteBytes(dir.File("expected/sub/link.txt"), "through a link");
    WriteBytes(dir.File("expected/sub/plain.txt"), "plain");

    const TProcessResult run = BuildAndCheck(dir, {dir.File("in"), dir.File("single.bin")});
    EXPECT_EQ(run.ExitCode, 0) << run.Out;
    EXPECT_EQ(run.Out, ExpectedListing(dir.File("expected"), ""));
}

} // namespace
