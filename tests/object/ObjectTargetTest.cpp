// The table of object targets: lookup by objcopy's names, the list the help
// and the error messages give, and the host a build resolves to.
#include <gtest/gtest.h>

#include "object/ObjectTarget.h"

namespace {

// Compared as one string, so the order of the table counts as well as its names, and host has to
// come last. A new target must be added here and to the list in the message test below.
const char* const KnownNames = "elf64-x86-64, elf32-i386, elf64-littleaarch64, elf32-littlearm, "
                               "elf64-littleriscv, elf64-powerpcle, elf64-tradlittlemips, elf32-tradlittlemips, "
                               "elf64-s390, pe-x86-64, pe-i386, pe-aarch64-little, mach-o-x86-64, mach-o-arm64, "
                               "host";

// The lookup must return the table's own entry, so addresses are compared. The unknown names are
// near misses, such as a wrong case, a trailing space or a bare prefix: just an exact match may
// succeed.
TEST(ObjectTarget, FindsEveryListedNameAndNothingElse)
{
    EXPECT_EQ(ObjectTargetNames(), KnownNames);
    for (const TObjectTarget& target : ObjectTargets())
        EXPECT_EQ(FindObjectTarget(target.Name), &target) << target.Name;
    for (const char* unknown : {"", "elf64-x86_64", "ELF64-X86-64", "elf64-x86-64 ", "pe-arm64", "mach-o",
                                "elf64-powerpc", "elf32-tradbigmips"})
        EXPECT_EQ(FindObjectTarget(unknown), nullptr) << unknown;
}

TEST(ObjectTarget, UnknownNamesAreToldWithTheKnownOnes)
{
    // Without host, which the first message adds after the table and the second leaves out, being
    // the answer to host itself.
    const std::string table = "elf64-x86-64, elf32-i386, elf64-littleaarch64, elf32-littlearm, elf64-littleriscv, "
                              "elf64-powerpcle, elf64-tradlittlemips, elf32-tradlittlemips, elf64-s390, "
                              "pe-x86-64, pe-i386, pe-aarch64-little, mach-o-x86-64, mach-o-arm64";
    EXPECT_EQ(UnknownObjectTargetMessage("coff-x86"), "needs " + table + " or host, not 'coff-x86'");
    // Only a build for a system not in the table says this of "host".
    EXPECT_EQ(UnknownObjectTargetMessage("host"),
              "cannot be host here: this program was built for a system whose object files it cannot write; "
              "name one of " + table);
}

TEST(ObjectTarget, HostIsTheSystemOfTheBuild)
{
#if defined(_WIN32) && defined(__x86_64__)
    const std::string_view expected = "pe-x86-64";
#elif defined(__linux__) && defined(__x86_64__)
    const std::string_view expected = "elf64-x86-64";
#elif defined(__linux__) && defined(__aarch64__)
    const std::string_view expected = "elf64-littleaarch64";
#elif defined(__linux__) && defined(__arm__) && defined(__ARM_PCS_VFP)
    // Needs the hard-float calling convention, since elf32-littlearm objects declare it in their
    // flags.
    const std::string_view expected = "elf32-littlearm";
#elif defined(__linux__) && defined(__i386__)
    const std::string_view expected = "elf32-i386";
#elif defined(__linux__) && defined(__s390x__)
    const std::string_view expected = "elf64-s390";
#else
    // Leaves the test here; the empty expected below is there so that the code after the #endif
    // still compiles.
    GTEST_SKIP() << "knows the systems the tests run on: Linux and Windows on x86-64, Linux on 64-bit and "
                    "hard-float 32-bit ARM, on 32-bit x86 and on s390x";
    const std::string_view expected;
#endif
    // Guards the dereference in the next line.
    ASSERT_NE(HostObjectTarget(), nullptr);
    EXPECT_EQ(HostObjectTarget()->Name, expected);
    EXPECT_EQ(FindObjectTarget(HostTargetName), HostObjectTarget());
}

} // namespace
