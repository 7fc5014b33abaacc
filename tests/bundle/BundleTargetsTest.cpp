// Bundles as objects for the architectures no other test here runs a
// bundle on, big-endian s390x among them: linked with the check program
// (check_bundle.c) by the architecture's cross gcc under --fatal-warnings
// and run under qemu-user, every file must come back through its path. The
// bundle's tables are read byte by byte, so they mean the same in either
// byte order; the object around them is the target's.
#include <gtest/gtest.h>

#include "BundleSupport.h"
#include "tests/object/LinkSupport.h"
#include "tests/support/SkipOnWindows.h"

namespace {

struct TTargetCase {
    const char* Target;
    std::string Triplet; // of the cross gcc, and its C library's folder in /usr
    std::string Emulator;
};

const std::vector<TTargetCase> TargetCases{
    {"elf64-powerpcle", "powerpc64le-linux-gnu", "qemu-ppc64le"},
    {"elf64-tradlittlemips", "mips64el-linux-gnuabi64", "qemu-mips64el"},
    {"elf32-tradlittlemips", "mipsel-linux-gnu", "qemu-mipsel"},
    {"elf64-s390", "s390x-linux-gnu", "qemu-s390x"},
};

void PrintTo(const TTargetCase& c, std::ostream* out)
{
    *out << c.Target;
}

class BundleTargets : public testing::TestWithParam<TTargetCase> {};

TEST_P(BundleTargets, EveryFileComesBackUnderEmulation)
{
    SKIP_ON_WINDOWS("runs Linux cross compilers and qemu-user");
    const TTargetCase& c = GetParam();
    const std::string compiler = c.Triplet + "-gcc";
    const std::string missing = MissingTool({compiler, c.Emulator});
    if (!missing.empty())
        GTEST_SKIP() << "needs " << missing << " (script/bootstrap installs it)";
    if (const std::string cannot = ProbeFailure(c.Emulator); !cannot.empty())
        GTEST_SKIP() << "runs " << c.Target << " programs: " << cannot;
    TScratchDir dir;
    const std::string folder = dir.File("in");
    MakeAwkwardFolder(folder);
    const std::string bundle = WriteBundle(dir, "assets", c.Target, "", {"--prefix", "res", folder});
    ASSERT_FALSE(HasFailure());

    const std::string program = dir.File("check");
    if (RunOk(compiler, {"-std=c99", "-pedantic", "-Wall", "-Wextra", "-Werror", "-I", dir.Path(),
                         dir.Write("check.c", CheckSource()), bundle, "-Wl,--fatal-warnings", "-o", program})
            .ExitCode != 0)
        return;
    const TProcessResult run = RunProcess(c.Emulator, {"-L", "/usr/" + c.Triplet, program});
    EXPECT_EQ(run.ExitCode, 0) << run.Out << run.Err;
    EXPECT_TRUE(SameListing(run.Out, ExpectedListing(folder, "res/"), false));
}

INSTANTIATE_TEST_SUITE_P(Elf, BundleTargets, testing::ValuesIn(TargetCases),
                         [](const testing::TestParamInfo<TTargetCase>& info) {
                             std::string name = info.param.Target;
                             for (char& c : name)
                                 if (c == '-')
                                     c = '_';
                             return name;
                         });

} // namespace
