// "host" on every system the table writes for, and on those it does not:
// object/HostTarget.h asked by the cross compilers themselves, through
// their predefined macros, what a build of the tool for their system takes
// as host. The build's own host is checked in ObjectTargetTest.cpp.
#include <gtest/gtest.h>

#include "LinkSupport.h"
#include "tests/support/SkipOnWindows.h"

namespace {

// One compiler invocation and the name its predefined macros must select. An empty Expected is
// still checked: the test then looks for an empty string literal, not for a missing one.
struct THostCase {
    const char* What;
    std::string Compiler;
    std::vector<std::string> Flags;
    std::string Expected; // the host's name, "" for none
};

// Several rows run one compiler twice, so that only a flag changes the ABI:
// arm-linux-gnueabihf-gcc alone must give elf32-littlearm, and with -mfloat-abi=soft no host at
// all.
const std::vector<THostCase> HostCases{
    {"amd64", "x86_64-linux-gnu-gcc", {}, "elf64-x86-64"},
    {"x32", "clang-14", {"--target=x86_64-linux-gnux32"}, ""},
    {"i386", "i686-linux-gnu-gcc", {}, "elf32-i386"},
    {"arm64", "aarch64-linux-gnu-gcc", {}, "elf64-littleaarch64"},
    {"armhf", "arm-linux-gnueabihf-gcc", {}, "elf32-littlearm"},
    {"armel", "arm-linux-gnueabihf-gcc", {"-mfloat-abi=soft"}, ""},
    {"riscv64", "riscv64-linux-gnu-gcc", {}, "elf64-littleriscv"},
    {"riscv64 lp64", "riscv64-linux-gnu-gcc", {"-march=rv64imac", "-mabi=lp64"}, ""},
    {"ppc64el", "powerpc64le-linux-gnu-gcc", {}, "elf64-powerpcle"},
    {"ppc64 big-endian", "clang-14", {"--target=powerpc64-linux-gnu"}, ""},
    {"mips64el", "mips64el-linux-gnuabi64-gcc", {}, "elf64-tradlittlemips"},
    {"mips64el n32", "mips64el-linux-gnuabi64-gcc", {"-mabi=n32"}, ""},
    {"mips64el r6", "mips64el-linux-gnuabi64-gcc", {"-mips64r6"}, ""},
    {"mipsel", "mipsel-linux-gnu-gcc", {}, "elf32-tradlittlemips"},
    {"mipsel r1", "mipsel-linux-gnu-gcc", {"-mips32"}, ""},
    {"mipsel r6", "mipsel-linux-gnu-gcc", {"-mips32r6"}, ""},
    {"mipsel nan2008", "mipsel-linux-gnu-gcc", {"-mnan=2008"}, ""},
    {"mipsel no abicalls", "mipsel-linux-gnu-gcc", {"-mno-abicalls", "-fno-pic"}, ""},
    {"mips big-endian", "clang-14", {"--target=mips-linux-gnu"}, ""},
    {"s390x", "s390x-linux-gnu-gcc", {}, "elf64-s390"},
    {"s390 31-bit", "s390x-linux-gnu-gcc", {"-m31"}, ""},
    {"mingw-w64", "x86_64-w64-mingw32-gcc-posix", {}, "pe-x86-64"},
    {"windows arm64", "clang-14", {"--target=aarch64-pc-windows-msvc"}, "pe-aarch64-little"},
    {"macos arm64", "clang-14", {"--target=arm64-apple-macos11"}, "mach-o-arm64"},
};

// googletest finds this by argument-dependent lookup; without it a failing case would be shown as
// the raw bytes of the struct.
void PrintTo(const THostCase& c, std::ostream* os)
{
    *os << c.What;
}

class HostTargetTest : public testing::TestWithParam<THostCase> {};

TEST_P(HostTargetTest, IsTheTableEntryWhoseAbiTheCompilerBuildsFor)
{
    SKIP_ON_WINDOWS("runs Linux cross compilers");
    const THostCase& c = GetParam();
    const std::string missing = MissingTool({c.Compiler});
    if (!missing.empty())
        GTEST_SKIP() << "needs " << missing << " (script/bootstrap installs it)";
    TScratchDir dir;
    // The header's path is joined to the quotes around it as adjacent string literals. The word
    // "host" marks the line to look for, which expands to, say, host "elf64-x86-64".
    const std::string source =
        dir.Write("host.c", "#include \"" TESSALOOM_HOST_TARGET_HEADER "\"\nhost TESSALOOM_HOST_TARGET\n");
    std::vector<std::string> args = c.Flags;
    // -E stops after preprocessing, so nothing is compiled or linked, and -P leaves out the line
    // markers.
    args.insert(args.end(), {"-E", "-P", source});
    const TProcessResult expanded = RunOk(c.Compiler, args);
    // Both quotes belong to the searched text, so a longer name that merely begins with the
    // expected one does not match.
    EXPECT_NE(expanded.Out.find("host \"" + c.Expected + "\""), std::string::npos) << expanded.Out;
    if (!c.Expected.empty()) {
        EXPECT_NE(FindObjectTarget(c.Expected), nullptr) << "not in the table";
    }
}

INSTANTIATE_TEST_SUITE_P(Systems, HostTargetTest, testing::ValuesIn(HostCases),
                         [](const testing::TestParamInfo<THostCase>& info) {
                             // googletest takes only letters, digits and underscores here, and
                             // names must be unique: "riscv64 lp64" becomes riscv64_lp64, so two
                             // rows may not differ only in a space against a hyphen.
                             std::string name = info.param.What;
                             for (char& c : name)
                                 if (c == ' ' || c == '-')
                                     c = '_';
                             return name;
                         });

} // namespace
