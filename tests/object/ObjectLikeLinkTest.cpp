// What the ELF objects claim in .note.gnu.property, checked by the linkers
// that merge the claims; and --object-like on real compilers' objects, read
// back by llvm-readobj beside the compiler's own.
#include <gtest/gtest.h>

#include "LinkSupport.h"
#include "tests/support/SkipOnWindows.h"

namespace {

std::string WithUnderscores(std::string name)
{
    for (char& c : name)
        if (c == '-' || c == '.' || c == ' ')
            c = '_';
    return name;
}

// A freestanding program: _start checks the array and leaves through the
// system call, so no C library object, none of which Debian builds with
// these features, takes part.
std::string StartSource(const std::string& exit)
{
    return "extern const unsigned char blob[];\n"
           "void _start(void);\n"
           "void _start(void)\n"
           "{\n"
           "    long code = !(blob[0] == 'd' && blob[3] == 'a');\n" +
           exit + "    for (;;) {\n    }\n}\n";
}

// A machine whose compilers state features of code in .note.gnu.property.
struct TNoteCase {
    const char* Target;
    std::string Compiler, Linker, Hardening, Features;
    std::vector<std::string> ReportFlags; // make the link fail on an input that lacks a feature
    std::string Emulator;                 // where the target is not the machine's own
    std::string Exit;                     // the statement of _start that leaves with `code`
};

const std::vector<TNoteCase> NoteCases{
    {"elf64-x86-64", "x86_64-linux-gnu-gcc", "x86_64-linux-gnu-ld", "-fcf-protection=full", "x86 feature: IBT, SHSTK",
     {"-Wl,-z,cet-report=error"}, "qemu-x86_64",
     "    __asm__ volatile(\"syscall\" : : \"a\"(60), \"D\"(code));\n"},
    {"elf32-i386", "i686-linux-gnu-gcc", "i686-linux-gnu-ld", "-fcf-protection=full", "x86 feature: IBT, SHSTK",
     {"-Wl,-z,cet-report=error"}, "qemu-i386",
     "    __asm__ volatile(\"int $0x80\" : : \"a\"(1), \"b\"(code));\n"},
    {"elf64-littleaarch64", "aarch64-linux-gnu-gcc", "aarch64-linux-gnu-ld", "-mbranch-protection=standard",
     "AArch64 feature: BTI, PAC", {"-Wl,-z,force-bti", "-Wl,--fatal-warnings"}, "qemu-aarch64",
     "    register long x0 __asm__(\"x0\") = code;\n"
     "    register long x8 __asm__(\"x8\") = 93;\n"
     "    __asm__ volatile(\"svc 0\" : : \"r\"(x0), \"r\"(x8));\n"},
};

void PrintTo(const TNoteCase& c, std::ostream* os)
{
    *os << c.Target;
}

// The "Properties:" lines of readelf -n.
std::string Properties(const std::string& file)
{
    const std::string notes = RunOk("readelf", {"-n", file}).Out;
    std::string properties;
    for (size_t at = notes.find("Properties: "); at != std::string::npos; at = notes.find("Properties: ", at + 1))
        properties += notes.substr(at + 12, notes.find('\n', at) - at - 12) + "\n";
    return properties;
}

// The note's bytes as readelf -x dumps them.
std::string NoteBytes(const std::string& file)
{
    const std::string dump = RunOk("readelf", {"-x", ".note.gnu.property", file}).Out;
    const size_t at = dump.find("Hex dump");
    return at == std::string::npos ? dump : dump.substr(at);
}

class PropertyNoteTest : public testing::TestWithParam<TNoteCase> {};

TEST_P(PropertyNoteTest, AProgramKeepsExactlyTheFeaturesOfItsOtherInputs)
{
    SKIP_ON_WINDOWS("runs Linux compilers, linkers and emulators");
    const TNoteCase& c = GetParam();
    const std::string missing = MissingTool({c.Compiler, c.Linker, "readelf"});
    if (!missing.empty())
        GTEST_SKIP() << "needs " << missing << " (script/bootstrap installs it)";
    const TObjectTarget& target = *FindObjectTarget(c.Target);
    if (const std::string cannot = CannotRunProgramOf(target, c.Emulator); !cannot.empty())
        GTEST_SKIP() << "runs " << c.Target << " programs: " << cannot;

    TScratchDir dir;
    const std::string input = dir.Write("in.bin", "data");
    const std::string blob = dir.File("blob.o");
    RunCliOk({"--object", c.Target, "--const", "-n", "blob", "-o", blob, input});
    const std::string source = dir.Write("start.c", StartSource(c.Exit));
    const std::string hardened = dir.File("hardened.o"), plain = dir.File("plain.o");
    RunOk(c.Compiler, {"-O2", "-ffreestanding", "-fno-stack-protector", c.Hardening, "-c", source, "-o", hardened});
    RunOk(c.Compiler, {"-O2", "-ffreestanding", "-fno-stack-protector", "-c", source, "-o", plain});
    ASSERT_EQ(Properties(hardened), c.Features + "\n") << "the compiler states other features";
    EXPECT_EQ(NoteBytes(blob), NoteBytes(hardened)) << "not the note the compiler writes";

    // Merged: the features of the code, and none where the code has none.
    RunOk(c.Linker, {"-r", hardened, blob, "-o", dir.File("hardened-r.o")});
    EXPECT_EQ(Properties(dir.File("hardened-r.o")), c.Features + "\n");
    RunOk(c.Linker, {"-r", plain, blob, "-o", dir.File("plain-r.o")});
    EXPECT_EQ(Properties(dir.File("plain-r.o")), "");

    // A program the linker must refuse when an input lacks a feature: the
    // object is no such input, code without the feature is.
    const std::string program = dir.File("program");
    std::vector<std::string> link{"-static", "-nostdlib", "-o", program, hardened, blob};
    link.insert(link.end(), c.ReportFlags.begin(), c.ReportFlags.end());
    if (RunOk(c.Compiler, link).ExitCode != 0)
        return;
    EXPECT_EQ(Properties(program), c.Features + "\n");
    const TProcessResult run = RunProgramOf(target, c.Emulator, {}, program);
    EXPECT_EQ(run.ExitCode, 0) << run.Err;

    link[4] = plain;
    const TProcessResult refused = RunProcess(c.Compiler, link);
    EXPECT_NE(refused.ExitCode, 0) << "the linker checks no feature: the test proves nothing";
    EXPECT_NE(refused.Err.find("plain.o"), std::string::npos) << refused.Err;
    EXPECT_EQ(refused.Err.find("blob.o"), std::string::npos) << refused.Err;
}

INSTANTIATE_TEST_SUITE_P(Elf, PropertyNoteTest, testing::ValuesIn(NoteCases),
                         [](const testing::TestParamInfo<TNoteCase>& info) {
                             return WithUnderscores(info.param.Target);
                         });

// An object made by a real compiler, with the flags that change what its
// object states.
struct TCompilerCase {
    const char* What;
    std::string Compiler;
    std::vector<std::string> Flags;
};

const std::vector<TCompilerCase> CompilerCases{
    {"x86-64 cf-protection", "x86_64-linux-gnu-gcc", {"-fcf-protection=full"}},
    {"i386", "i686-linux-gnu-gcc", {}},
    {"aarch64 branch-protection", "aarch64-linux-gnu-gcc", {"-mbranch-protection=standard"}},
    {"arm hard-float", "arm-linux-gnueabihf-gcc", {}},
    {"arm soft-float", "arm-linux-gnueabihf-gcc", {"-mfloat-abi=soft"}},
    {"riscv64 lp64d", "riscv64-linux-gnu-gcc", {}},
    {"riscv64 lp64", "riscv64-linux-gnu-gcc", {"-march=rv64imac", "-mabi=lp64"}},
    {"riscv32 ilp32", "clang-14", {"--target=riscv32-unknown-elf", "-march=rv32imac", "-mabi=ilp32"}},
    {"ppc64el", "powerpc64le-linux-gnu-gcc", {}},
    {"mips64el", "mips64el-linux-gnuabi64-gcc", {}},
    {"mips64el n32", "mips64el-linux-gnuabi64-gcc", {"-mabi=n32"}},
    {"mipsel", "mipsel-linux-gnu-gcc", {}},
    {"mipsel no abicalls", "mipsel-linux-gnu-gcc", {"-mno-abicalls", "-fno-pic"}},
    {"mipsel r6 nan2008", "mipsel-linux-gnu-gcc", {"-mips32r6", "-mnan=2008"}},
    {"s390x", "s390x-linux-gnu-gcc", {}},
    {"s390 31-bit", "s390x-linux-gnu-gcc", {"-m31", "-mzarch"}},
    {"ppc64 big-endian elfv1", "clang-14", {"--target=powerpc64-linux-gnu"}},
    {"mips big-endian", "clang-14", {"--target=mips-linux-gnu"}},
    {"aarch64 big-endian branch-protection", "clang-14",
     {"--target=aarch64_be-linux-gnu", "-mbranch-protection=standard"}},
    {"x32", "clang-14", {"--target=x86_64-linux-gnux32"}},
    {"freebsd aarch64", "clang-14", {"--target=aarch64-unknown-freebsd13"}},
    {"ios", "clang-14", {"--target=arm64-apple-ios14"}},
    {"ios simulator", "clang-14", {"--target=x86_64-apple-ios14-simulator"}},
    {"macos 10.9", "clang-14", {"--target=x86_64-apple-macos10.9"}},
    {"tvos 9", "clang-14", {"--target=arm64-apple-tvos9"}},
    {"mingw-w64", "x86_64-w64-mingw32-gcc-posix", {}},
    {"mingw-w64 bigobj", "x86_64-w64-mingw32-gcc-posix", {"-Wa,-mbig-obj"}},
    {"clang-cl x86", "clang-cl-14", {"--target=i686-pc-windows-msvc"}},
    {"clang-cl x64 guard-cf", "clang-cl-14", {"--target=x86_64-pc-windows-msvc", "/guard:cf"}},
    {"clang-cl arm64", "clang-cl-14", {"--target=aarch64-pc-windows-msvc"}},
};

void PrintTo(const TCompilerCase& c, std::ostream* os)
{
    *os << c.What;
}

// What llvm-readobj shows of the fields a linker compares: the ELF
// header's identification, machine and flags; the Mach-O CPU and system;
// the COFF machine and @feat.00.
std::vector<std::string> TargetLines(const std::string& object)
{
    const std::string listing =
        RunOk("llvm-readobj-14", {"--file-headers", "--macho-version-min", "--symbols", object}).Out;
    std::vector<std::string> lines;
    for (const char* opener : {"ElfHeader {", "MachHeader {", "MinVersion {", "ImageFileHeader {"}) {
        for (const std::string& line : ReadobjBlock(listing, opener, "")) {
            for (const char* field : {"Class:", "DataEncoding:", "OS/ABI:", "ABIVersion:", "Machine:", "Flags [",
                                      "EF_", "Magic:", "CpuType:", "CpuSubType:", "Cmd:", "Platform:", "Version:",
                                      "SDK:"})
                if (line.rfind(field, 0) == 0)
                    lines.push_back(line);
        }
    }
    const auto feature = ReadobjBlock(listing, "Symbol {", "Name: @feat.00");
    for (const std::string& line : feature)
        if (line.rfind("Value:", 0) == 0)
            lines.push_back("@feat.00 " + line);
    return lines;
}

class ObjectLikeCompilerTest : public testing::TestWithParam<TCompilerCase> {};

TEST_P(ObjectLikeCompilerTest, StatesWhatTheCompilersObjectStates)
{
    SKIP_ON_WINDOWS("runs Linux compilers and llvm's readers");
    const TCompilerCase& c = GetParam();
    const std::string missing = MissingTool({c.Compiler, "llvm-readobj-14", "ar"});
    if (!missing.empty())
        GTEST_SKIP() << "needs " << missing << " (script/bootstrap installs it)";
    TScratchDir dir;
    const std::string source = dir.Write("probe.c", "extern const char probe[];\nconst char probe[] = \"x\";\n");
    const std::string compiled = dir.File("compiled.o");
    std::vector<std::string> args = c.Flags;
    if (c.Compiler.starts_with("clang-cl"))
        args.insert(args.end(), {"/c", source, "/Fo" + compiled});
    else
        args.insert(args.end(), {"-c", source, "-o", compiled});
    if (RunOk(c.Compiler, args).ExitCode != 0)
        return;
    // And as a static library holding it, as the CMake probe gives it.
    const std::string library = dir.File("libprobe.a");
    RunOk("ar", {"rcs", library, compiled});

    const std::string input = dir.Write("in.bin", "data");
    for (const std::string& like : {compiled, library}) {
        SCOPED_TRACE(like);
        const std::string object = dir.File("like.o");
        RunCliOk({"--object-like", like, "--const", "-n", "blob", "-o", object, input});
        const std::vector<std::string> want = TargetLines(compiled);
        EXPECT_TRUE(HasLine(want, "Machine:") || HasLine(want, "CpuType:")) << "llvm-readobj showed no machine";
        EXPECT_EQ(TargetLines(object), want);
    }
}

INSTANTIATE_TEST_SUITE_P(Compilers, ObjectLikeCompilerTest, testing::ValuesIn(CompilerCases),
                         [](const testing::TestParamInfo<TCompilerCase>& info) {
                             return WithUnderscores(info.param.What);
                         });

// The RISC-V float ABI, where lld compares it in every object: a soft-float
// program refuses the table's lp64d object, and takes and runs with the
// object of its own ABI.
TEST(ObjectLike, SoftFloatRiscVLinksWithLldAndRuns)
{
    SKIP_ON_WINDOWS("runs Linux compilers, linkers and emulators");
    const std::string missing = MissingTool({"riscv64-linux-gnu-gcc", "ld.lld-14"});
    if (!missing.empty())
        GTEST_SKIP() << "needs " << missing << " (script/bootstrap installs it)";
    const TObjectTarget& target = *FindObjectTarget("elf64-littleriscv");
    if (const std::string cannot = CannotRunProgramOf(target, "qemu-riscv64"); !cannot.empty())
        GTEST_SKIP() << "runs RISC-V programs: " << cannot;
    TScratchDir dir;
    const std::string input = dir.Write("in.bin", "data");
    const std::string exit = "    register long a0 __asm__(\"a0\") = code;\n"
                             "    register long a7 __asm__(\"a7\") = 93;\n"
                             "    __asm__ volatile(\"ecall\" : : \"r\"(a0), \"r\"(a7));\n";
    const std::string source = dir.Write("start.c", StartSource(exit));
    const std::string start = dir.File("start.o");
    RunOk("riscv64-linux-gnu-gcc",
          {"-O2", "-march=rv64imac", "-mabi=lp64", "-ffreestanding", "-c", source, "-o", start});
    RunCliOk({"--object", "elf64-littleriscv", "--const", "-n", "blob", "-o", dir.File("table.o"), input});
    RunCliOk({"--object-like", start, "--const", "-n", "blob", "-o", dir.File("like.o"), input});

    const TProcessResult refused = RunProcess("ld.lld-14", {"-o", dir.File("refused"), start, dir.File("table.o")});
    EXPECT_NE(refused.ExitCode, 0);
    EXPECT_NE(refused.Err.find("cannot link object files with different floating-point ABI"), std::string::npos)
        << refused.Err;
    const std::string program = dir.File("program");
    if (RunOk("ld.lld-14", {"--fatal-warnings", "-o", program, start, dir.File("like.o")}).ExitCode != 0)
        return;
    const TProcessResult run = RunProgramOf(target, "qemu-riscv64", {}, program);
    EXPECT_EQ(run.ExitCode, 0) << run.Err;
}

// MIPS' abicalls, which GNU ld compares in every object: a program of
// code without abicalls (-mno-abicalls, as bare-metal and some static
// programs are built) warns of the table's object, which states abicalls as
// Debian's code does, and links and runs with the object of its own flags.
TEST(ObjectLike, MipsWithoutAbicallsLinksWithoutWarningAndRuns)
{
    SKIP_ON_WINDOWS("runs Linux compilers, linkers and emulators");
    const std::string missing = MissingTool({"mipsel-linux-gnu-gcc"});
    if (!missing.empty())
        GTEST_SKIP() << "needs " << missing << " (script/bootstrap installs it)";
    const TObjectTarget& target = *FindObjectTarget("elf32-tradlittlemips");
    if (const std::string cannot = CannotRunProgramOf(target, "qemu-mipsel"); !cannot.empty())
        GTEST_SKIP() << "runs mipsel programs: " << cannot;
    TScratchDir dir;
    const std::string input = dir.Write("in.bin", "data");
    const std::string exit = "    register long a0 __asm__(\"$4\") = code;\n"
                             "    register long v0 __asm__(\"$2\") = 4001;\n"
                             "    __asm__ volatile(\"syscall\" : : \"r\"(a0), \"r\"(v0));\n";
    const std::string source = dir.Write("start.c", StartSource(exit));
    const std::string start = dir.File("start.o");
    RunOk("mipsel-linux-gnu-gcc",
          {"-O2", "-mno-abicalls", "-fno-pic", "-ffreestanding", "-c", source, "-o", start});
    RunCliOk({"--object", "elf32-tradlittlemips", "--const", "-n", "blob", "-o", dir.File("table.o"), input});
    RunCliOk({"--object-like", start, "--const", "-n", "blob", "-o", dir.File("like.o"), input});

    // MIPS' entry is __start, which GNU ld warns of when it is not there.
    const std::vector<std::string> link{"-static", "-nostdlib", "-Wl,-e,_start", "-Wl,--fatal-warnings", start};
    std::vector<std::string> refused = link;
    refused.insert(refused.end(), {dir.File("table.o"), "-o", dir.File("refused")});
    const TProcessResult warned = RunProcess("mipsel-linux-gnu-gcc", refused);
    EXPECT_NE(warned.ExitCode, 0);
    EXPECT_NE(warned.Err.find("linking abicalls files with non-abicalls files"), std::string::npos) << warned.Err;
    const std::string program = dir.File("program");
    std::vector<std::string> taken = link;
    taken.insert(taken.end(), {dir.File("like.o"), "-o", program});
    if (RunOk("mipsel-linux-gnu-gcc", taken).ExitCode != 0)
        return;
    const TProcessResult run = RunProgramOf(target, "qemu-mipsel", {}, program);
    EXPECT_EQ(run.ExitCode, 0) << run.Err;
}

} // namespace
