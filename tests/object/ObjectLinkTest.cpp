// The objects handed to the linkers that read them for real: GNU ld through
// gcc and Debian's cross compilers for every architecture Debian releases
// (run natively on their own machine, under qemu-user elsewhere),
// lld-link for the Windows targets no machine here runs, and ld64.lld for
// macOS. The program linked with them (LinkSupport.h) checks that each
// symbol holds its bytes, aligned or packed as asked. The Windows programs
// that run under wine are in ObjectWineTest.cpp.
#include <gtest/gtest.h>

#include "LinkSupport.h"
#include "tests/support/SkipOnWindows.h"

namespace {

std::string WithUnderscores(std::string name)
{
    for (char& c : name)
        if (c == '-')
            c = '_';
    return name;
}

// ELF, through a GNU compiler driver and GNU ld.
struct TGnuCase {
    const char* Target;
    std::string Compiler;
    std::vector<std::string> Flags;
    std::string Emulator; // where the target is not the machine's own
    // Before the program: where the emulator finds the cross C library of a
    // program linked against it, as Debian links them (PIE, shared libc).
    std::vector<std::string> EmulatorArgs = {};
    bool Lld = true; // whether ld.lld knows the machine
};

const std::vector<TGnuCase> GnuCases{
    {"elf64-x86-64", "x86_64-linux-gnu-gcc", {}, "qemu-x86_64", {"-L", "/usr/x86_64-linux-gnu"}},
    {"elf32-i386", "i686-linux-gnu-gcc", {"-static"}, "qemu-i386"},
    {"elf64-littleaarch64", "aarch64-linux-gnu-gcc", {"-static"}, "qemu-aarch64"},
    {"elf32-littlearm", "arm-linux-gnueabihf-gcc", {"-static"}, "qemu-arm"},
    {"elf64-littleriscv", "riscv64-linux-gnu-gcc", {"-static"}, "qemu-riscv64"},
    {"elf64-powerpcle", "powerpc64le-linux-gnu-gcc", {}, "qemu-ppc64le", {"-L", "/usr/powerpc64le-linux-gnu"}},
    {"elf64-tradlittlemips", "mips64el-linux-gnuabi64-gcc", {}, "qemu-mips64el",
     {"-L", "/usr/mips64el-linux-gnuabi64"}},
    {"elf32-tradlittlemips", "mipsel-linux-gnu-gcc", {}, "qemu-mipsel", {"-L", "/usr/mipsel-linux-gnu"}},
    // ld.lld 14 has no s390x.
    {"elf64-s390", "s390x-linux-gnu-gcc", {}, "qemu-s390x", {"-L", "/usr/s390x-linux-gnu"}, false},
};

void PrintTo(const TGnuCase& c, std::ostream* os)
{
    *os << c.Target;
}

class GnuLinkTest : public testing::TestWithParam<TGnuCase> {};

TEST_P(GnuLinkTest, LinksWithoutWarningsRunsAndDropsTheUnusedArray)
{
    SKIP_ON_WINDOWS("runs Linux compilers, linkers and emulators");
    const TGnuCase& c = GetParam();
    std::vector<std::string> tools{c.Compiler, "llvm-nm-14"};
    if (c.Lld)
        tools.push_back("ld.lld-14");
    const std::string missing = MissingTool(tools);
    if (!missing.empty())
        GTEST_SKIP() << "needs " << missing << " (script/bootstrap installs it)";
    const TObjectTarget& target = *FindObjectTarget(c.Target);
    if (const std::string cannot = CannotRunProgramOf(target, c.Emulator); !cannot.empty())
        GTEST_SKIP() << "runs " << c.Target << " programs: " << cannot;

    TScratchDir dir;
    const std::vector<std::string> objects = WriteProgramObjects(dir, target, /*withUnused=*/true);
    const std::string source = dir.Write("main.c", CheckProgramSource(TProgramEntry::Main));
    const std::string main = dir.File("main.o");
    std::vector<std::string> compile{"-O2", "-c", source, "-o", main};
    compile.insert(compile.end(), c.Flags.begin(), c.Flags.end());
    RunOk(c.Compiler, compile);

    // Any warning fails the link: among them GNU ld's "missing
    // .note.GNU-stack section implies executable stack".
    const std::string program = dir.File("check");
    std::vector<std::string> link{main, "-o", program, "-Wl,--fatal-warnings", "-Wl,--gc-sections"};
    link.insert(link.end(), objects.begin(), objects.end());
    link.insert(link.end(), c.Flags.begin(), c.Flags.end());
    if (RunOk(c.Compiler, link).ExitCode != 0)
        return;

    const TProcessResult run = RunProgramOf(target, c.Emulator, c.EmulatorArgs, program);
    EXPECT_EQ(run.ExitCode, 0) << run.Out << run.Err;
    EXPECT_EQ(run.Out, "ok\n");

    // The sizes reach the program's symbol table; the unused array's
    // section, .rodata.unused, was dropped.
    const auto symbols = NmSymbols(program, /*withSizes=*/true);
    const std::vector<std::pair<std::string, uint64_t>> sizes{
        {"blob_const", BlobConstBytes().size()}, {"blob_data", BlobDataBytes().size()}, {"tiny_a", 1}, {"tiny_b", 3}};
    for (const auto& [name, size] : sizes) {
        ASSERT_EQ(symbols.count(name), 1u) << name;
        EXPECT_EQ(symbols.at(name).Size, size) << name;
    }
    EXPECT_EQ(symbols.count("unused"), 0u) << "--gc-sections kept the unused array";

    // lld refuses to mix objects of different float ABIs (e_flags) where
    // the platform has several, as RISC-V does; GNU ld does not look at
    // objects without code.
    if (!c.Lld)
        return;
    std::vector<std::string> relocatable{"-r", "-o", dir.File("all.o"), main};
    relocatable.insert(relocatable.end(), objects.begin(), objects.end());
    RunOk("ld.lld-14", relocatable);
}

INSTANTIATE_TEST_SUITE_P(Elf, GnuLinkTest, testing::ValuesIn(GnuCases),
                         [](const testing::TestParamInfo<TGnuCase>& info) { return WithUnderscores(info.param.Target); });

// COFF targets that no machine here runs: linked by lld-link against
// clang-cl's object, which names the arrays as MSVC does.
struct TLldLinkCase {
    const char* Target;
    std::string Triple, Machine, DlltoolMachine;
    std::vector<std::string> LinkFlags;
};

const std::vector<TLldLinkCase> LldLinkCases{
    // /safeseh refuses a 32-bit object without @feat.00's SafeSEH bit.
    {"pe-i386", "i686-pc-windows-msvc", "x86", "i386", {"/safeseh"}},
    {"pe-aarch64-little", "aarch64-pc-windows-msvc", "arm64", "arm64", {}},
};

void PrintTo(const TLldLinkCase& c, std::ostream* os)
{
    *os << c.Target;
}

class LldLinkTest : public testing::TestWithParam<TLldLinkCase> {};

TEST_P(LldLinkTest, LinksWithClangClObjects)
{
    SKIP_ON_WINDOWS("runs Linux builds of clang-cl and lld-link");
    const std::string missing = MissingTool(LldLinkTools);
    if (!missing.empty())
        GTEST_SKIP() << "needs " << missing << " (script/bootstrap installs it)";
    const TLldLinkCase& c = GetParam();
    TScratchDir dir;
    const std::string program = LinkWithLldLink(dir, WriteProgramObjects(dir, *FindObjectTarget(c.Target)),
                                                c.Triple, c.Machine, c.DlltoolMachine, c.LinkFlags);
    EXPECT_TRUE(dir.Exists("check.exe"));
    // Running needs a 32-bit or an ARM64 Windows; wine here is 64-bit x86.
}

INSTANTIATE_TEST_SUITE_P(Coff, LldLinkTest, testing::ValuesIn(LldLinkCases),
                         [](const testing::TestParamInfo<TLldLinkCase>& info) {
                             return WithUnderscores(info.param.Target);
                         });

// Mach-O, linked by ld64.lld for the oldest macOS the objects declare:
// an object built for a newer one, or for no platform, would warn, and
// every warning fails the link. Nothing runs macOS here, so the linked
// program's symbols and sections are read back instead.
struct TMachOCase {
    const char* Target;
    std::string Arch, Version;
};

const std::vector<TMachOCase> MachOCases{
    {"mach-o-x86-64", "x86_64", "10.13"},
    {"mach-o-arm64", "arm64", "11.0"},
};

void PrintTo(const TMachOCase& c, std::ostream* os)
{
    *os << c.Target;
}

class MachOLinkTest : public testing::TestWithParam<TMachOCase> {};

// The bytes at `address` in the linked section `segment`,`section`.
std::string LinkedBytes(const TScratchDir& dir, const std::string& program, const std::string& segment,
                        const std::string& section, uint64_t address, size_t size)
{
    const std::string listing = RunOk("llvm-readobj-14", {"--sections", program}).Out;
    const auto block = ReadobjBlock(listing, "Section {", "Name: " + section + " (");
    uint64_t start = 0;
    for (const std::string& line : block)
        if (line.compare(0, 9, "Address: ") == 0)
            start = std::stoull(line.substr(9), nullptr, 16);
    RunOk("llvm-objcopy-14", {"--dump-section", segment + "," + section + "=" + dir.File(section), program,
                              dir.File("copy")});
    const std::string bytes = dir.Read(section);
    if (address < start || address - start > bytes.size())
        return "(not in " + section + ")";
    return bytes.substr(address - start, size);
}

TEST_P(MachOLinkTest, LinksWithoutWarningsWhereTheSymbolsAsk)
{
    SKIP_ON_WINDOWS("runs Linux builds of clang and ld64.lld");
    const std::string missing = MissingTool({"clang-14", "ld64.lld-14", "llvm-nm-14", "llvm-readobj-14", "llvm-objcopy-14"});
    if (!missing.empty())
        GTEST_SKIP() << "needs " << missing << " (script/bootstrap installs it)";
    const TMachOCase& c = GetParam();
    TScratchDir dir;
    const std::vector<std::string> objects = WriteProgramObjects(dir, *FindObjectTarget(c.Target));
    const std::string source = dir.Write("main.c", CheckProgramSource(TProgramEntry::None));
    const std::string main = dir.File("main.o");
    RunOk("clang-14", {"-target", c.Arch + "-apple-macos" + c.Version, "-O2", "-c", source, "-o", main});
    const std::string program = dir.File("check");
    std::vector<std::string> link{"-arch", c.Arch, "-platform_version", "macos", c.Version, c.Version,
                                  "-fatal_warnings", "-e", "_check", "-o", program, main};
    link.insert(link.end(), objects.begin(), objects.end());
    if (RunOk("ld64.lld-14", link).ExitCode != 0)
        return;

    const auto symbols = NmSymbols(program);
    for (const char* name : {"_blob_const", "_blob_data", "_tiny_a", "_tiny_b"})
        ASSERT_EQ(symbols.count(name), 1u) << name;
    EXPECT_EQ(symbols.at("_blob_const").Address % 8, 0u);
    EXPECT_EQ(symbols.at("_tiny_b").Address, symbols.at("_tiny_a").Address + 1) << "unaligned data was aligned";
    EXPECT_EQ(LinkedBytes(dir, program, "__TEXT", "__const", symbols.at("_blob_const").Address,
                          BlobConstBytes().size()),
              BlobConstBytes());
    EXPECT_EQ(LinkedBytes(dir, program, "__DATA", "__data", symbols.at("_blob_data").Address,
                          BlobDataBytes().size()),
              BlobDataBytes());
}

INSTANTIATE_TEST_SUITE_P(MachO, MachOLinkTest, testing::ValuesIn(MachOCases),
                         [](const testing::TestParamInfo<TMachOCase>& info) {
                             return WithUnderscores(info.param.Target);
                         });

} // namespace
