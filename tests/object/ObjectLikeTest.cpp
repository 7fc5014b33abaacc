// The target read from a compiler's object: every field the linkers compare
// taken from the file, in every format and in a static library of each
// archiver's kind; and everything else refused with what it is. The files
// here are the writers' own, read back as the independent reader of
// ObjectReader.h reads them too; ObjectLikeLinkTest.cpp takes real
// compilers' objects.
#include <gtest/gtest.h>

#include "ObjectReader.h"
#include "object/ObjectLike.h"
#include "object/ObjectWriter.h"

namespace {

std::string Write(const TObjectTarget& target)
{
    const std::string input = "data";
    SaveOptions options;
    options.ConstQualifier = true;
    TStringSink sink;
    WriteObject({reinterpret_cast<const uint8_t*>(input.data()), input.size()}, sink, options, target);
    return sink.Text();
}

TObjectTarget Like(const std::string& file)
{
    return ObjectTargetLike({reinterpret_cast<const uint8_t*>(file.data()), file.size()});
}

TObjectTarget Table(std::string_view name)
{
    return *FindObjectTarget(name);
}

// Targets as compilers make them besides the table's: other float ABIs and
// systems, other word sizes, the features MSVC states, every way Mach-O
// states the system.
std::vector<TObjectTarget> Variants()
{
    std::vector<TObjectTarget> targets(ObjectTargets().begin(), ObjectTargets().end());
    TObjectTarget t = Table("elf64-littleriscv");
    t.ElfFlags = 0x0001; // RVC, lp64 (soft-float)
    targets.push_back(t);
    t = Table("elf32-littlearm");
    t.ElfFlags = 0x05000200; // EABI 5, soft-float
    targets.push_back(t);
    t = Table("elf64-x86-64");
    t.ElfOsAbi = 9; // FreeBSD
    t.ElfAbiVersion = 1;
    targets.push_back(t);
    t = Table("elf64-x86-64");
    t.Name = "elf32-x86-64"; // x32
    t.Is64Bit = false;
    targets.push_back(t);
    t = Table("elf64-littleriscv");
    t.Name = "elf32-littleriscv";
    t.Is64Bit = false;
    t.ElfFlags = 0x0001; // rv32imac, ilp32
    targets.push_back(t);
    t = Table("elf32-tradlittlemips");
    t.Name = "elf32-tradbigmips"; // Debian's former mips
    t.Order = TByteOrder::Big;
    targets.push_back(t);
    t = Table("elf32-tradlittlemips");
    t.Name = "elf32-ntradlittlemips"; // N32: EF_MIPS_ABI2, MIPS64 release 2
    t.ElfFlags = 0x80000026;
    targets.push_back(t);
    t = Table("elf64-powerpcle");
    t.Name = "elf64-powerpc"; // big-endian, ELFv1
    t.Order = TByteOrder::Big;
    t.ElfFlags = 1;
    targets.push_back(t);
    t = Table("elf64-s390");
    t.Name = "elf32-s390"; // 31-bit, EF_S390_HIGH_GPRS
    t.Is64Bit = false;
    t.ElfFlags = 1;
    targets.push_back(t);
    t = Table("elf64-littleaarch64");
    t.Name = "elf64-bigaarch64"; // its property note big-endian too
    t.Order = TByteOrder::Big;
    targets.push_back(t);
    t = Table("pe-x86-64");
    t.CoffFeatures = 0x800; // /guard:cf
    targets.push_back(t);
    t = Table("pe-i386");
    t.CoffFeatures.reset(); // mingw-w64 states none
    targets.push_back(t);
    t = Table("pe-aarch64-little");
    t.CoffFeatures = 0; // stated, with no feature: clang-cl for ARM64
    targets.push_back(t);
    t = Table("mach-o-arm64");
    t.MachOPlatform = 2; // iOS 14.0, SDK 14.5
    t.MachOMinimumOs = 0x000E0000;
    t.MachOSdk = 0x000E0500;
    targets.push_back(t);
    t = Table("mach-o-arm64");
    t.MachOVersionCommand = LC_VERSION_MIN_IPHONEOS; // iOS 9.0
    t.MachOPlatform = 2;
    t.MachOMinimumOs = 0x00090000;
    targets.push_back(t);
    t = Table("mach-o-arm64");
    t.MachOSubtype = 2; // arm64e
    t.MachOVersionCommand = LC_VERSION_MIN_TVOS;
    t.MachOPlatform = 3;
    targets.push_back(t);
    t = Table("mach-o-x86-64");
    t.MachOVersionCommand = 0; // none stated
    t.MachOPlatform = 0;
    t.MachOMinimumOs = 0;
    targets.push_back(t);
    return targets;
}

std::string Describe(const TObjectTarget& t)
{
    const std::string features = t.CoffFeatures ? std::to_string(*t.CoffFeatures) : "none";
    return std::string(t.Name) + " machine " + std::to_string(t.Machine) + (t.Is64Bit ? " 64" : " 32") +
           (t.Order == TByteOrder::Big ? " big" : " little") +
           " flags " + std::to_string(t.ElfFlags) + " osabi " + std::to_string(t.ElfOsAbi) + "/" +
           std::to_string(t.ElfAbiVersion) + " feat " + features + " macho " +
           std::to_string(t.MachOSubtype) + "/" + std::to_string(t.MachOVersionCommand) + "/" +
           std::to_string(t.MachOPlatform) + "/" + std::to_string(t.MachOMinimumOs) + "/" +
           std::to_string(t.MachOSdk);
}

// An archive member: the 60-byte header, the data, a newline to an even size.
std::string Member(const std::string& name, const std::string& data)
{
    auto field = [](std::string text, size_t width) { return text.append(width - text.size(), ' '); };
    std::string member = field(name, 16) + field("0", 12) + field("0", 6) + field("0", 6) + field("644", 8) +
                         field(std::to_string(data.size()), 10) + "`\n" + data;
    return data.size() % 2 ? member + "\n" : member;
}

// BSD's (Apple's libtool, llvm-ar --format=darwin): the name before the data.
std::string BsdMember(std::string name, const std::string& data)
{
    name.append(8 - name.size() % 8, '\0');
    return Member("#1/" + std::to_string(name.size()), name + data);
}

// The object in a static library as each archiver writes one.
std::vector<std::pair<const char*, std::string>> Archives(const std::string& object)
{
    const std::string symbols(8, '\0'); // an empty table of symbols
    return {
        {"GNU ar",
         "!<arch>\n" + Member("/", symbols) + Member("//", "a-long-name-probe.c.o/\n") + Member("/0", object)},
        {"GNU ar, short name", "!<arch>\n" + Member("/", symbols) + Member("probe.o/", object)},
        {"BSD", "!<arch>\n" + BsdMember("__.SYMDEF SORTED", symbols) + BsdMember("probe.c.o", object)},
        {"MSVC lib", "!<arch>\n" + Member("/", symbols) + Member("/", symbols) + Member("//", "probe.obj\0") +
                         Member("/0", object)},
    };
}

TEST(ObjectLike, TakesEveryFieldTheLinkersCompareFromTheObjectAndItsLibrary)
{
    for (const TObjectTarget& target : Variants()) {
        SCOPED_TRACE(Describe(target));
        const std::string object = Write(target);
        // The writer put each field where the formats' documents say.
        const TReadObject read = ReadObject(object);
        EXPECT_EQ(read.Machine, target.Machine);
        if (target.Format == TObjectFormat::Elf) {
            EXPECT_EQ(read.Format, target.Is64Bit ? "ELF64" : "ELF32");
            EXPECT_EQ(read.BigEndian, target.Order == TByteOrder::Big);
            EXPECT_EQ(read.Flags, target.ElfFlags);
            EXPECT_EQ(read.OsAbi, target.ElfOsAbi);
            EXPECT_EQ(read.AbiVersion, target.ElfAbiVersion);
        } else if (target.Format == TObjectFormat::MachO) {
            EXPECT_EQ(read.SubType, target.MachOSubtype);
            EXPECT_EQ(read.VersionCommand, target.MachOVersionCommand);
            EXPECT_EQ(read.Platform, target.MachOPlatform);
            EXPECT_EQ(read.MinimumOs, target.MachOMinimumOs);
            EXPECT_EQ(read.Sdk, target.MachOSdk);
        }
        EXPECT_EQ(Describe(Like(object)), Describe(target));
        EXPECT_TRUE(Like(object) == target);
        for (const auto& [archiver, archive] : Archives(object))
            EXPECT_EQ(Describe(Like(archive)), Describe(target)) << archiver;
    }
}

// `object` with `bytes` written at `at`.
std::string Patched(std::string object, size_t at, const std::string& bytes)
{
    return object.replace(at, bytes.size(), bytes);
}

TEST(ObjectLike, RefusesAnythingElseSayingWhatItIs)
{
    const std::string elf = Write(Table("elf64-x86-64"));
    const std::string coff = Write(Table("pe-x86-64"));
    const std::string macho = Write(Table("mach-o-arm64"));
    const std::string noObject = "it is no object file of ELF, COFF or Mach-O, nor a static library holding one";
    const std::string cut = "it is cut short: its headers reach past its end";
    const std::vector<std::tuple<const char*, std::string, std::string>> cases{
        {"empty", "", noObject},
        {"C source", "int x;\n", noObject},
        {"ELF of no class", Patched(elf, 4, "\x03"), "it is an ELF file of an unknown class or byte order"},
        {"ELF of no byte order", Patched(elf, 5, "\x03"), "it is an ELF file of an unknown class or byte order"},
        // Read in the order it states: e_type 0x0100.
        {"little-endian ELF stating big-endian", Patched(elf, 5, "\x02"),
         "it is an ELF file of another type, not a relocatable object (.o)"},
        {"ELF program", Patched(elf, 16, "\x02"), "it is a program, not a relocatable object (.o)"},
        {"ELF shared library", Patched(elf, 16, "\x03"),
         "it is a shared library or program, not a relocatable object (.o)"},
        {"ELF for 32-bit PowerPC", Patched(elf, 18, "\x14"),
         "it is an ELF object for machine 20, which tessaloom-cli does not write (it writes x86-64, i386, AArch64, "
         "ARM, RISC-V, 64-bit PowerPC, MIPS and s390)"},
        {"ELF cut short", elf.substr(0, 40), cut},
        {"32-bit Mach-O", Patched(macho, 0, "\xCE\xFA\xED\xFE"),
         "it is a 32-bit Mach-O object, which tessaloom-cli does not write"},
        {"big-endian Mach-O", Patched(macho, 0, "\xFE\xED\xFA\xCF"),
         "it is a big-endian Mach-O object, which tessaloom-cli does not write (it writes x86-64 and arm64)"},
        {"Mach-O program", Patched(macho, 12, "\x02"), "it is a Mach-O file of another type than an object (.o)"},
        {"Mach-O for PowerPC", Patched(macho, 4, std::string("\x12\0\0\x01", 4)),
         "it is a Mach-O object for CPU type 0x01000012, which tessaloom-cli does not write (it writes x86-64 and "
         "arm64)"},
        {"Mach-O load commands too long", Patched(macho, 36, "\xFF\xFF"),
         "it is a Mach-O object whose load commands are damaged"},
        {"universal file", std::string("\xCA\xFE\xBA\xBE\0\0\0\x02", 8) + macho,
         "it is a universal file of several architectures (or no object at all); give one architecture's object"},
        {"COFF for ARM", Patched(coff, 0, "\xC4\x01"),
         "it is a COFF object for machine 0x01C4, which tessaloom-cli does not write (it writes x86-64, i386 and "
         "ARM64)"},
        {"Windows program", Patched(coff, 16, "\xF0"), "it is a Windows program or DLL, not an object (.obj)"},
        {"COFF symbols past the end", Patched(coff, 12, "\xFF\xFF"), cut},
        {"import library member", std::string("\0\0\xFF\xFF\0\0\x64\x86", 8) + std::string(40, '\0'),
         "it is a COFF file with no machine code (an import library's member, or MSVC's intermediate code: compile "
         "it without /GL)"},
        {"LLVM bitcode", "BC\xC0\xDE" + std::string(32, '\x01'),
         "it is LLVM bitcode, not machine code's object; compile it without -flto"},
        {"thin archive", "!<thin>\n" + Member("/", std::string(8, '\0')),
         "it is a thin archive, which holds no objects, only their paths"},
        {"archive of symbols only", "!<arch>\n" + Member("/", std::string(8, '\0')),
         "it is an archive with no object in it"},
        {"archive with a damaged header", "!<arch>\n" + Patched(Member("x.o/", elf), 48, "12x"),
         "it is an archive whose member headers are damaged"},
        {"archive member past the end", "!<arch>\n" + Member("x.o/", elf).substr(0, 100), cut},
        {"archive in an archive", "!<arch>\n" + Member("inner.a/", "!<arch>\n" + Member("x.o/", elf)),
         "it is an archive inside an archive"},
        {"archive of a text file", "!<arch>\n" + Member("x.o/", "text"), noObject},
    };
    for (const auto& [what, file, message] : cases) {
        try {
            Like(file);
            ADD_FAILURE() << what << ": taken";
        } catch (const EObjectLikeRefused& e) {
            EXPECT_EQ(std::string(e.what()), message) << what;
        }
    }
}

// Every part of a file is read only after checking that it is there: any
// prefix of an object or library gives its target or a refusal (the
// sanitizer build sees any read past the end).
TEST(ObjectLike, EveryPrefixIsReadOrRefusedWithinItsBytes)
{
    for (const TObjectTarget& target : ObjectTargets()) {
        const std::string object = Write(target);
        for (const std::string& file : {object, Archives(object)[2].second}) {
            for (size_t size = 0; size <= file.size(); ++size) {
                const std::string prefix = file.substr(0, size); // its own memory, ending where it ends
                try {
                    Like(prefix);
                } catch (const EObjectLikeRefused&) {
                }
            }
        }
    }
}

} // namespace
