// Every target's objects read back by llvm's readers, which know these
// formats independently of us: llvm-readobj for the headers, sections and
// symbols, llvm-nm for the symbol's name and binding, and the section's
// bytes through llvm-objcopy --dump-section (ELF, Mach-O) or llvm-readobj
// --hex-dump (COFF, which llvm-objcopy cannot dump).
#include <gtest/gtest.h>

#include <tuple>

#include "LinkSupport.h"
#include "tests/support/SkipOnWindows.h"

namespace {

// One target and what llvm must say of its file header. Target is the name our own table looks up;
// Format is llvm's spelling, which can differ, as where elf64-tradlittlemips is read back as
// elf64-mips.
struct TReadBackCase {
    const char* Target;
    std::string Format;                   // llvm-readobj's "Format:" line
    std::vector<std::string> HeaderLines; // lines the file header shows
};

// Each row becomes one test of the suite below. A Flags number is the sum of the ABI's bits:
// 0x70001006 for elf32-tradlittlemips is 0x70000000 (32R2) + 0x1000 (O32) + 4 (CPIC) + 2 (PIC).
const std::vector<TReadBackCase> Cases{
    {"elf64-x86-64", "elf64-x86-64", {"Machine: EM_X86_64", "Type: Relocatable", "Flags [ (0x0)"}},
    {"elf32-i386", "elf32-i386", {"Machine: EM_386", "Type: Relocatable", "Flags [ (0x0)"}},
    {"elf64-littleaarch64", "elf64-littleaarch64", {"Machine: EM_AARCH64", "Flags [ (0x0)"}},
    // EABI version 5 (0x05000000) with EF_ARM_ABI_FLOAT_HARD (0x400).
    {"elf32-littlearm", "elf32-littlearm", {"Machine: EM_ARM", "Flags [ (0x5000400)"}},
    {"elf64-littleriscv", "elf64-littleriscv",
     {"Machine: EM_RISCV", "Flags [ (0x4)", "EF_RISCV_FLOAT_ABI_DOUBLE (0x4)"}},
    {"elf64-powerpcle", "elf64-powerpcle", {"Machine: EM_PPC64", "DataEncoding: LittleEndian", "Flags [ (0x2)"}},
    {"elf64-tradlittlemips", "elf64-mips",
     {"Machine: EM_MIPS", "DataEncoding: LittleEndian", "Flags [ (0x80000006)", "EF_MIPS_ARCH_64R2",
      "EF_MIPS_CPIC", "EF_MIPS_PIC"}},
    {"elf32-tradlittlemips", "elf32-mips",
     {"Machine: EM_MIPS", "DataEncoding: LittleEndian", "Flags [ (0x70001006)", "EF_MIPS_ABI_O32",
      "EF_MIPS_ARCH_32R2", "EF_MIPS_CPIC", "EF_MIPS_PIC"}},
    {"elf64-s390", "elf64-s390", {"Machine: EM_S390", "DataEncoding: BigEndian", "Flags [ (0x0)"}},
    {"pe-x86-64", "COFF-x86-64", {"Machine: IMAGE_FILE_MACHINE_AMD64", "TimeDateStamp: 1970-01-01 00:00:00 (0x0)"}},
    {"pe-i386", "COFF-i386", {"Machine: IMAGE_FILE_MACHINE_I386"}},
    {"pe-aarch64-little", "COFF-ARM64", {"Machine: IMAGE_FILE_MACHINE_ARM64"}},
    {"mach-o-x86-64", "Mach-O 64-bit x86-64",
     {"CpuType: X86-64", "CpuSubType: CPU_SUBTYPE_X86_64_ALL", "FileType: Relocatable",
      "MH_SUBSECTIONS_VIA_SYMBOLS (0x2000)", "Platform: macos", "Version: 10.13"}},
    {"mach-o-arm64", "Mach-O arm64",
     {"CpuType: Arm64", "FileType: Relocatable", "MH_SUBSECTIONS_VIA_SYMBOLS (0x2000)", "Platform: macos",
      "Version: 11.0"}},
};

// GoogleTest finds this by the argument's namespace and uses it to show a failing case by its
// target; without it the struct would be printed as raw bytes.
void PrintTo(const TReadBackCase& c, std::ostream* os)
{
    *os << c.Target;
}

// Builds the suffix of each test's name. GoogleTest allows only letters, digits and underscores
// there, so elf64-x86-64 becomes elf64_x86_64.
std::string CaseName(const testing::TestParamInfo<TReadBackCase>& info)
{
    std::string name = info.param.Target;
    for (char& c : name)
        if (c == '-')
            c = '_';
    return name;
}

// What one array's object must show, in llvm-readobj's and llvm-nm's words.
struct TExpected {
    std::string Symbol;
    std::string Section;                // the name llvm-readobj gives it
    std::string DumpName;               // the section as --dump-section names it
    std::vector<std::string> Lines;     // lines of the section's block
    std::vector<std::string> NotLines;  // lines it must not have
    std::vector<std::string> SymbolLines;
    char NmType;
    std::string Bytes;
};

// Translates one array's properties into the text the tools print for them. The qualifiers and
// bytes passed must be those the object was written with. On ELF and COFF the write permission
// goes to Lines or to NotLines by readOnly, so a const array in a writable section fails too.
TExpected Expect(const TObjectTarget& target, const std::string& name, bool readOnly, bool aligned,
                 const std::string& bytes)
{
    const std::string size = std::to_string(bytes.size());
    TExpected e;
    e.Bytes = bytes;
    switch (target.Format) {
    case TObjectFormat::Elf:
        e.Symbol = name;
        // A read-only array gets a section of its own, .rodata.blob_const for blob_const, while
        // writable data goes to plain .data.
        e.Section = e.DumpName = readOnly ? ".rodata." + name : ".data";
        e.Lines = {"Type: SHT_PROGBITS", "SHF_ALLOC (0x2)", "Size: " + size,
                   "AddressAlignment: " + std::string(aligned ? "8" : "1")};
        (readOnly ? e.NotLines : e.Lines).push_back("SHF_WRITE (0x1)");
        e.NotLines.push_back("SHF_EXECINSTR");
        // The closing " (" stands before the section's index in the listing, so that .data cannot
        // match a longer name that begins the same.
        e.SymbolLines = {"Binding: Global", "Type: Object", "Size: " + size, "Section: " + e.Section + " ("};
        e.NmType = readOnly ? 'R' : 'D';
        break;
    case TObjectFormat::Coff:
        e.Symbol = std::string(target.SymbolPrefix) + name;
        e.Section = readOnly ? ".rdata" : ".data";
        e.Lines = {"RawDataSize: " + size, "IMAGE_SCN_CNT_INITIALIZED_DATA", "IMAGE_SCN_MEM_READ",
                   aligned ? "IMAGE_SCN_ALIGN_8BYTES" : "IMAGE_SCN_ALIGN_1BYTES"};
        (readOnly ? e.NotLines : e.Lines).push_back("IMAGE_SCN_MEM_WRITE");
        e.NotLines.push_back("IMAGE_SCN_MEM_EXECUTE");
        // The 1 is the section's number, so the array's section has to come first in the file.
        e.SymbolLines = {"StorageClass: External", "Section: " + e.Section + " (1)", "Value: 0"};
        e.NmType = readOnly ? 'R' : 'D';
        break;
    case TObjectFormat::MachO:
        e.Symbol = "_" + name;
        e.Section = readOnly ? "__const" : "__data";
        e.DumpName = readOnly ? "__TEXT,__const" : "__DATA,__data";
        // Mach-O states alignment as a power of two: 3 means 2^3 = 8 bytes and 0 means 1 byte.
        // Whether the data is writable shows in the segment, not in a section flag, so NotLines
        // stays empty.
        e.Lines = {std::string("Segment: ") + (readOnly ? "__TEXT" : "__DATA") + " (",
                   "Alignment: " + std::string(aligned ? "3" : "0"), "Type: Regular (0x0)"};
        e.SymbolLines = {"Extern", "Type: Section (0xE)", "Section: " + e.Section + " (0x1)", "Value: 0x0"};
        // llvm-nm has letters of its own for Mach-O's text, data and bss sections and gives S to
        // symbols in other sections, __TEXT,__const among them.
        e.NmType = readOnly ? 'S' : 'D';
        break;
    }
    return e;
}

class ObjectReadBackTest : public testing::TestWithParam<TReadBackCase> {};

// Checks the const and the writable array one after the other, each from a single llvm-readobj
// listing cut into blocks, then its symbol through llvm-nm and its raw bytes through a dump. Last
// comes the object with several symbols in one section.
TEST_P(ObjectReadBackTest, LlvmReadsTheSectionsSymbolsAndBytes)
{
    SKIP_ON_WINDOWS("runs Linux builds of llvm's tools");
    const std::string missing = MissingTool({"llvm-readobj-14", "llvm-nm-14", "llvm-objcopy-14"});
    if (!missing.empty())
        GTEST_SKIP() << "needs " << missing << " (llvm-14; script/bootstrap installs it)";

    const TObjectTarget& target = *FindObjectTarget(GetParam().Target);
    TScratchDir dir;
    // The order of this list matters: entry 0 is the const array, 1 the writable one and 4 the
    // object with the parts.
    const std::vector<std::string> objects = WriteProgramObjects(dir, target);
    const std::vector<std::pair<std::string, TExpected>> arrays{
        {objects[0], Expect(target, "blob_const", true, true, BlobConstBytes())},
        {objects[1], Expect(target, "blob_data", false, false, BlobDataBytes())},
    };
    for (const auto& [object, e] : arrays) {
        SCOPED_TRACE(object);
        const std::string listing =
            RunOk("llvm-readobj-14", {"--file-headers", "--sections", "--symbols", "--macho-version-min", object}).Out;
        EXPECT_NE(listing.find("\nFormat: " + GetParam().Format + "\n"), std::string::npos) << listing;
        // The file header, and Mach-O's LC_BUILD_VERSION.
        std::vector<std::string> header;
        for (const char* opener : {"ElfHeader {", "ImageFileHeader {", "MachHeader {", "MinVersion {"}) {
            const auto block = ReadobjBlock(listing, opener, "");
            header.insert(header.end(), block.begin(), block.end());
        }
        for (const std::string& line : GetParam().HeaderLines)
            EXPECT_TRUE(HasLine(header, line)) << line << "\n" << listing;

        const auto section = ReadobjBlock(listing, "Section {", "Name: " + e.Section + " (");
        // Stops here because the NotLines checks would pass on an empty block and prove nothing.
        ASSERT_FALSE(section.empty()) << "no section " << e.Section << "\n" << listing;
        for (const std::string& line : e.Lines)
            EXPECT_TRUE(HasLine(section, line)) << line << "\n" << listing;
        for (const std::string& line : e.NotLines)
            EXPECT_FALSE(HasLine(section, line)) << line << "\n" << listing;

        // COFF's symbol names stand alone; the others add the name's offset.
        const std::string symbolName =
            "Name: " + e.Symbol + (target.Format == TObjectFormat::Coff ? "" : " (");
        const auto symbol = ReadobjBlock(listing, "Symbol {", symbolName);
        ASSERT_FALSE(symbol.empty()) << "no symbol " << e.Symbol << "\n" << listing;
        for (const std::string& line : e.SymbolLines)
            EXPECT_TRUE(HasLine(symbol, line)) << line << "\n" << listing;

        // Without this note a linker may give the whole program an executable stack. A missing
        // section leaves the block empty, which fails the check as well.
        if (target.Format == TObjectFormat::Elf) {
            const auto note = ReadobjBlock(listing, "Section {", "Name: .note.GNU-stack (");
            EXPECT_TRUE(HasLine(note, "Flags [ (0x0)") && HasLine(note, "Size: 0"))
                << "no empty .note.GNU-stack without SHF_EXECINSTR\n" << listing;
        }
        if (target.CoffFeatures) {
            const auto features = ReadobjBlock(listing, "Symbol {", "Name: @feat.00");
            EXPECT_TRUE(HasLine(features, "Value: 1") && HasLine(features, "Section: IMAGE_SYM_ABSOLUTE") &&
                        HasLine(features, "StorageClass: Static"))
                << "no @feat.00 with the SafeSEH bit\n" << listing;
        }

        // llvm-nm: the name, and an upper-case type for a global symbol.
        const auto symbols = NmSymbols(object);
        // Has to stop the test when the name is absent, since at() below would throw.
        ASSERT_EQ(symbols.count(e.Symbol), 1u) << "llvm-nm lists no " << e.Symbol;
        EXPECT_EQ(symbols.at(e.Symbol).Type, e.NmType);

        std::string bytes;
        if (target.Format == TObjectFormat::Coff) {
            bytes = HexDumpBytes(RunOk("llvm-readobj-14", {"--hex-dump=" + e.Section, object}).Out);
        } else {
            // llvm-objcopy rewrites its input when given no output file, so the copy goes to
            // copy.o and the object stays as the writer left it.
            RunOk("llvm-objcopy-14", {"--dump-section", e.DumpName + "=" + dir.File("dump.bin"), object,
                                      dir.File("copy.o")});
            bytes = dir.Read("dump.bin");
        }
        EXPECT_EQ(bytes, e.Bytes);
    }

    // The parts: each symbol at its offset, with its size where the format
    // records sizes.
    const bool elf = target.Format == TObjectFormat::Elf;
    const auto parts = NmSymbols(objects[4], elf);
    const std::string prefix(target.SymbolPrefix);
    // Name, offset and size. The parts leave gaps: part_head ends at 5 and part_table starts at
    // 16, part_table ends at 32 and part_tail starts at 40, so an offset worked out by adding up
    // sizes would be caught.
    const std::vector<std::tuple<std::string, uint64_t, uint64_t>> expected{
        {"part_head", 0, 5}, {"part_table", 16, 16}, {"part_tail", 40, 3}};
    for (const auto& [name, offset, size] : expected) {
        ASSERT_EQ(parts.count(prefix + name), 1u) << "llvm-nm lists no " << prefix + name;
        EXPECT_EQ(parts.at(prefix + name).Address, offset) << name;
        if (elf) {
            EXPECT_EQ(parts.at(prefix + name).Size, size) << name;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(EveryTarget, ObjectReadBackTest, testing::ValuesIn(Cases), CaseName);

} // namespace
