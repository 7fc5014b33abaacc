// The object writers, in process, on every system the tests run on: each
// target's object read back field by field (ObjectReader.h), the refusals,
// the size limits, and the bytes the same on every build.
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <tuple>

#include "ObjectReader.h"
#include "object/ObjectTables.h"
#include "object/ObjectWriter.h"

namespace {

// What the formats and ABIs require each target's object to declare: the
// machine code, the ELF e_flags of the ABI, the spelling of C names.
struct TTargetFacts {
    std::string_view Name;
    std::string Format;
    uint32_t Machine;
    uint32_t Flags;          // ELF e_flags; Mach-O header flags
    std::string Prefix;
    uint32_t SubType = 0;    // Mach-O
    uint32_t MinimumOs = 0;  // Mach-O, X.Y.Z as 0xXXXXYYZZ
    std::string Note = {};   // ELF: the .note.gnu.property's bytes, none where empty
    bool BigEndian = false;  // ELF
};

// The property notes as GCC writes them for code built with
// -fcf-protection=full (x86: IBT and SHSTK) or -mbranch-protection=standard
// (AArch64: BTI and PAC): "GNU" owns one NT_GNU_PROPERTY_TYPE_0 note whose
// one property is padded to the class's word, 8 or 4 bytes.
const std::string X86Note64("\x04\0\0\0\x10\0\0\0\x05\0\0\0GNU\0\x02\0\0\xC0\x04\0\0\0\x03\0\0\0\0\0\0\0", 32);
const std::string X86Note32("\x04\0\0\0\x0C\0\0\0\x05\0\0\0GNU\0\x02\0\0\xC0\x04\0\0\0\x03\0\0\0", 28);
const std::string AArch64Note("\x04\0\0\0\x10\0\0\0\x05\0\0\0GNU\0\0\0\0\xC0\x04\0\0\0\x03\0\0\0\0\0\0\0", 32);

const std::vector<TTargetFacts> Facts{
    {"elf64-x86-64", "ELF64", 62, 0, "", 0, 0, X86Note64},
    {"elf32-i386", "ELF32", 3, 0, "", 0, 0, X86Note32},
    {"elf64-littleaarch64", "ELF64", 183, 0, "", 0, 0, AArch64Note},
    {"elf32-littlearm", "ELF32", 40, 0x05000400, ""}, // EABI 5, hard-float
    {"elf64-littleriscv", "ELF64", 243, 0x0004, ""},  // lp64d
    {"elf64-powerpcle", "ELF64", 21, 0x0002, ""},     // ELFv2
    // PIC, abicalls, and MIPS64 or MIPS32 release 2; O32.
    {"elf64-tradlittlemips", "ELF64", 8, 0x80000006, ""},
    {"elf32-tradlittlemips", "ELF32", 8, 0x70001006, ""},
    {"elf64-s390", "ELF64", 22, 0, "", 0, 0, "", true},
    {"pe-x86-64", "COFF", 0x8664, 0, ""},
    {"pe-i386", "COFF", 0x014C, 0, "_"},
    {"pe-aarch64-little", "COFF", 0xAA64, 0, ""},
    {"mach-o-x86-64", "Mach-O", 0x01000007, 0x2000, "_", 3, 0x000A0D00}, // MH_SUBSECTIONS_VIA_SYMBOLS
    {"mach-o-arm64", "Mach-O", 0x0100000C, 0x2000, "_", 0, 0x000B0000},
};

const TTargetFacts& FactsOf(std::string_view target)
{
    for (const TTargetFacts& f : Facts)
        if (f.Name == target)
            return f;
    throw std::runtime_error("no facts for " + std::string(target));
}

std::string Write(const std::string& input, const SaveOptions& options, const TObjectTarget& target)
{
    TStringSink sink;
    WriteObject({reinterpret_cast<const uint8_t*>(input.data()), input.size()}, sink, options, target);
    return sink.Text();
}

// One object's input and options, and what its symbol must hold.
struct TObjectCase {
    const char* What;
    std::string Input;
    std::function<void(SaveOptions&)> Set;
    std::string Name;     // the array's name as declared
    std::string Expected; // the input and its padding
};

std::string AllBytes()
{
    std::string bytes;
    for (int b = 0; b < 256; ++b)
        bytes += static_cast<char>(b);
    return bytes + "xyz";
}

const std::string Five("\x00\x7F\x80\xFF\x10", 5);

const std::vector<TObjectCase> Cases{
    {"Defaults", Five, [](SaveOptions&) {}, "tarnwick", Five},
    {"ConstAlignedPadded", AllBytes(),
     [](SaveOptions& o) {
         o.ConstQualifier = true;
         o.Align = true;
         o.PadFile = true;
         o.PadFileBoundary = 16;
         o.ArrayName = "blob";
     },
     "blob", AllBytes() + std::string(13, '\0')},
    {"PaddingOnTheBoundaryAddsNothing", "12345678",
     [](SaveOptions& o) {
         o.PadFile = true;
         o.PadFileBoundary = 4;
     },
     "tarnwick", "12345678"},
    {"EmptyConstAligned", "",
     [](SaveOptions& o) {
         o.ConstQualifier = true;
         o.Align = true;
     },
     "tarnwick", ""},
    {"EmptyPadded", "",
     [](SaveOptions& o) {
         o.PadFile = true;
         o.PadFileBoundary = 16;
     },
     "tarnwick", ""},
    {"NameTrimmedAndLong", "a", [](SaveOptions& o) { o.ArrayName = " \tlong_name_here \n"; },
     "long_name_here", "a"},
    {"NameOfEightBytes", "ab",
     [](SaveOptions& o) {
         o.ArrayName = "exactly8";
         o.ConstQualifier = true;
     },
     "exactly8", "ab"},
    {"NameCutAtNul", "abc", [](SaveOptions& o) { o.ArrayName = std::string("cut\0off", 7); }, "cut", "abc"},
    {"BlankName", "abc", [](SaveOptions& o) { o.ArrayName = " \t "; }, "tarnwick", "abc"},
};

void PrintTo(const TObjectCase& c, std::ostream* os)
{
    *os << c.What;
}

using TParam = std::tuple<std::string, TObjectCase>; // the target by name

std::string ParamName(const testing::TestParamInfo<TParam>& info)
{
    std::string name = std::get<0>(info.param);
    for (char& c : name)
        if (c == '-')
            c = '_';
    return name + "_" + std::get<1>(info.param).What;
}

std::vector<std::string> AllTargets()
{
    std::vector<std::string> targets;
    for (const TObjectTarget& t : ObjectTargets())
        targets.emplace_back(t.Name);
    return targets;
}

class ObjectWriterTest : public testing::TestWithParam<TParam> {};

TEST_P(ObjectWriterTest, OneGlobalSymbolHoldsTheBytesInTheRightSection)
{
    const TObjectTarget& target = *FindObjectTarget(std::get<0>(GetParam()));
    const TObjectCase& c = std::get<1>(GetParam());
    const TTargetFacts& facts = FactsOf(target.Name);
    SaveOptions options;
    c.Set(options);
    const bool readOnly = options.ConstQualifier;
    const uint64_t alignment = options.Align ? 8 : 1;

    const TReadObject o = ReadObject(Write(c.Input, options, target));
    EXPECT_EQ(o.Format, facts.Format);
    EXPECT_EQ(o.Machine, facts.Machine);
    EXPECT_EQ(o.Flags, facts.Flags);
    EXPECT_EQ(o.SubType, facts.SubType);
    EXPECT_EQ(o.BigEndian, facts.BigEndian);

    std::vector<TReadSymbol> globals;
    for (const TReadSymbol& s : o.Symbols)
        if (s.Global)
            globals.push_back(s);
    ASSERT_EQ(globals.size(), 1u);
    const TReadSymbol& symbol = globals[0];
    EXPECT_EQ(symbol.Name, facts.Prefix + c.Name);
    EXPECT_EQ(symbol.Value, 0u);
    ASSERT_GE(symbol.Section, 0);
    ASSERT_LT(static_cast<size_t>(symbol.Section), o.Sections.size());
    const TReadSection& section = o.Sections[static_cast<size_t>(symbol.Section)];
    EXPECT_EQ(section.Bytes, c.Expected);
    EXPECT_EQ(section.Alignment, alignment);

    if (target.Format == TObjectFormat::Elf) {
        EXPECT_EQ(o.FileType, 1u); // ET_REL
        EXPECT_EQ(symbol.Size, c.Expected.size());
        EXPECT_EQ(section.Name, readOnly ? ".rodata." + c.Name : ".data");
        EXPECT_EQ(section.Type, 1u); // SHT_PROGBITS
        EXPECT_EQ(section.Flags, readOnly ? 0x2u : 0x3u); // SHF_ALLOC [| SHF_WRITE]
        EXPECT_EQ(o.OsAbi, 0u);
        bool stackNote = false;
        size_t notes = 0;
        for (const TReadSection& s : o.Sections) {
            if (s.Name == ".note.GNU-stack")
                stackNote = s.Flags == 0 && s.Bytes.empty(); // no SHF_EXECINSTR: no executable stack
            if (s.Name == ".note.gnu.property") {
                ++notes;
                EXPECT_EQ(s.Type, 7u);  // SHT_NOTE
                EXPECT_EQ(s.Flags, 2u); // SHF_ALLOC
                EXPECT_EQ(s.Alignment, target.Is64Bit ? 8u : 4u);
                EXPECT_EQ(s.Bytes, facts.Note);
            }
        }
        EXPECT_TRUE(stackNote) << "no empty, non-executable .note.GNU-stack";
        EXPECT_EQ(notes, facts.Note.empty() ? 0u : 1u) << "the property notes";
    } else if (target.Format == TObjectFormat::Coff) {
        EXPECT_EQ(section.Name, readOnly ? ".rdata" : ".data");
        // Initialized data, readable, writable unless const, and the
        // alignment always stated (IMAGE_SCN_ALIGN_1BYTES / _8BYTES).
        EXPECT_EQ(section.Flags, 0x40u | 0x40000000u | (readOnly ? 0u : 0x80000000u) |
                                     (alignment == 8 ? 0x00400000u : 0x00100000u));
        const bool i386 = target.Machine == 0x014C;
        size_t features = 0;
        for (const TReadSymbol& s : o.Symbols) {
            if (s.Name == "@feat.00") {
                ++features;
                EXPECT_EQ(s.Value, 1u);        // SafeSEH
                EXPECT_EQ(s.Section, -1);      // absolute
                EXPECT_EQ(s.StorageClass, 3);  // static
            }
        }
        EXPECT_EQ(features, i386 ? 1u : 0u);
    } else {
        EXPECT_EQ(o.FileType, 1u); // MH_OBJECT
        EXPECT_EQ(section.Segment, readOnly ? "__TEXT" : "__DATA");
        EXPECT_EQ(section.Name, readOnly ? "__const" : "__data");
        EXPECT_EQ(section.Flags, 0u); // S_REGULAR
        EXPECT_EQ(o.VersionCommand, 0x32u); // LC_BUILD_VERSION
        EXPECT_EQ(o.Platform, 1u);          // macOS
        EXPECT_EQ(o.MinimumOs, facts.MinimumOs);
        EXPECT_EQ(o.Sdk, 0u);
    }
}

INSTANTIATE_TEST_SUITE_P(Table, ObjectWriterTest,
                         testing::Combine(testing::ValuesIn(AllTargets()), testing::ValuesIn(Cases)), ParamName);

TEST(ObjectWriter, OptionsThatShapeOnlyTextChangeNothing)
{
    SaveOptions text;
    text.SplitLines = false;
    text.ValuesPerLine = 0; // out of range, but unused without SplitLines
    text.LineBreak = TLineBreak::CR;
    text.HexOutput = true;
    text.PadNumbers = true;
    text.PadLength = 99; // unused with HexOutput
    text.PadChar = ' ';
    text.StringLiteral = true;
    text.DataType = "int";
    for (const TObjectTarget& target : ObjectTargets())
        EXPECT_EQ(Write(Five, text, target), Write(Five, SaveOptions{}, target)) << target.Name;
}

TEST(ObjectWriter, RefusesStaticAndOutOfRangeOptionsBeforeWriting)
{
    const std::vector<std::pair<const char*, std::function<void(SaveOptions&)>>> refused{
        {"static", [](SaveOptions& o) { o.StaticQualifier = true; }},
        {"pad boundary 0", [](SaveOptions& o) { o.PadFile = true; o.PadFileBoundary = 0; }},
        {"pad boundary 17", [](SaveOptions& o) { o.PadFile = true; o.PadFileBoundary = 17; }},
    };
    for (const TObjectTarget& target : ObjectTargets()) {
        for (const auto& [what, set] : refused) {
            SaveOptions options;
            set(options);
            TStringSink sink;
            EXPECT_THROW(WriteObject({reinterpret_cast<const uint8_t*>(Five.data()), Five.size()}, sink,
                                     options, target),
                         EOptionError)
                << target.Name << ", " << what;
            EXPECT_EQ(sink.Text(), "") << target.Name << ", " << what;
        }
    }
}

// Several symbols over one section whose bytes a producer writes: each
// symbol at its offset (with its size on ELF), the section aligned as
// asked, and on Mach-O the section kept in one piece.
TEST(ObjectWriter, SeveralSymbolsNamePartsOfOneSection)
{
    const std::string bytes = "head" + std::string(28, '\x5A') + "tail";
    TObjectSection section;
    section.Name = "parts";
    section.Size = bytes.size();
    section.ReadOnly = true;
    section.Alignment = 32;
    section.Symbols = {{"tail", 32, 4}, {"head", 0, 4}, {"all", 0, bytes.size()}};
    section.WriteBytes = [&bytes](TOutputSink& out) {
        for (const char c : bytes)
            out.WriteBuffer(&c, 1);
    };
    for (const TObjectTarget& target : ObjectTargets()) {
        SCOPED_TRACE(target.Name);
        TStringSink sink;
        WriteObjectSection(section, target, sink);
        const TReadObject o = ReadObject(sink.Text());
        std::map<std::string, TReadSymbol> globals;
        for (const TReadSymbol& s : o.Symbols)
            if (s.Global)
                globals[s.Name] = s;
        ASSERT_EQ(globals.size(), 3u);
        const std::string prefix(target.SymbolPrefix);
        for (const TObjectSymbol& expected : section.Symbols) {
            const TReadSymbol& s = globals[prefix + expected.Name];
            EXPECT_EQ(s.Value, expected.Offset) << expected.Name;
            if (target.Format == TObjectFormat::Elf) {
                EXPECT_EQ(s.Size, expected.Size) << expected.Name;
            }
            ASSERT_GE(s.Section, 0) << expected.Name;
            const TReadSection& read = o.Sections[static_cast<size_t>(s.Section)];
            EXPECT_EQ(read.Bytes, bytes);
            EXPECT_EQ(read.Alignment, 32u);
        }
        if (target.Format == TObjectFormat::MachO) {
            EXPECT_EQ(o.Flags, 0u) << "MH_SUBSECTIONS_VIA_SYMBOLS would let the linker split the parts";
        }
    }
}

TEST(ObjectWriter, RefusesSectionsItCannotWriteAndProducersThatMissTheSize)
{
    const auto section = [](uint64_t size, uint32_t alignment, std::vector<TObjectSymbol> symbols,
                            uint64_t written) {
        TObjectSection s;
        s.Name = "s";
        s.Size = size;
        s.Alignment = alignment;
        s.Symbols = std::move(symbols);
        s.WriteBytes = [written](TOutputSink& out) { WriteZeros(out, written); };
        return s;
    };
    const std::vector<std::pair<const char*, TObjectSection>> invalid{
        {"alignment 0", section(4, 0, {{"a", 0, 4}}, 4)},
        {"alignment 24", section(4, 24, {{"a", 0, 4}}, 4)},
        {"no symbol", section(4, 1, {}, 4)},
        {"unnamed", section(4, 1, {{"", 0, 4}}, 4)},
        {"NUL in the name", section(4, 1, {{std::string("a\0b", 3), 0, 4}}, 4)},
        {"past the end", section(4, 1, {{"a", 2, 3}}, 4)},
        {"offset past the end", section(4, 1, {{"a", 5, 0}}, 4)},
    };
    for (const TObjectTarget& target : ObjectTargets()) {
        for (const auto& [what, s] : invalid) {
            TStringSink sink;
            EXPECT_THROW(WriteObjectSection(s, target, sink), std::invalid_argument) << target.Name << ", " << what;
            EXPECT_EQ(sink.Text(), "") << target.Name << ", " << what;
        }
        for (const uint64_t written : {3, 5}) {
            TStringSink sink;
            EXPECT_THROW(WriteObjectSection(section(4, 1, {{"a", 0, 4}}, written), target, sink), std::logic_error)
                << target.Name << ", " << written << " bytes written";
        }
    }
    TStringSink sink;
    EXPECT_THROW(WriteObjectSection(section(4, 16384, {{"a", 0, 4}}, 4), *FindObjectTarget("pe-x86-64"), sink),
                 std::invalid_argument)
        << "COFF aligns to 8192 at most";
}

// Counts what is written without reading it, so an input far larger than
// memory can stand behind a span that is never read.
class TCountingSink : public TOutputSink {
public:
    char* Reserve(size_t) override { throw std::logic_error("the object writers do not reserve"); }
    void Commit(size_t) override {}
    void WriteBuffer(const void* data, size_t count) override
    {
        Total += count;
        if (count > Largest) {
            Largest = count;
            LargestData = data;
        }
    }
    uint64_t Total = 0;
    uint64_t Largest = 0;
    const void* LargestData = nullptr;
};

class ObjectSizeLimitTest : public testing::TestWithParam<std::string> {};

// The file as far as it would reach for an input of `size` bytes (never
// read), or -1 when refused. Anything refused wrote nothing.
int64_t FileSizeFor(uint64_t size, const TObjectTarget& target, std::string* message = nullptr)
{
    static const uint8_t never[1] = {};
    const std::span<const uint8_t> huge(never, static_cast<size_t>(size));
    TCountingSink sink;
    try {
        WriteObject(huge, sink, SaveOptions{}, target);
    } catch (const EObjectTooLarge& e) {
        EXPECT_EQ(sink.Total, 0u) << "written before the refusal";
        if (message)
            *message = std::string(e.what()) + ": " + e.Detail();
        return -1;
    }
    // The data went in one piece, straight from the span.
    EXPECT_EQ(sink.Largest, size);
    EXPECT_EQ(sink.LargestData, never);
    return static_cast<int64_t>(sink.Total);
}

TEST_P(ObjectSizeLimitTest, RefusesWhatItsFieldsCannotHoldAndNothingLess)
{
    if (sizeof(size_t) < 8)
        GTEST_SKIP() << "a 32-bit build cannot name an input past 4 GiB";
    const TObjectTarget& target = *FindObjectTarget(GetParam());
    const bool offsets64 = target.Format == TObjectFormat::Elf && target.Is64Bit;
    const uint64_t limit = offsets64 ? uint64_t{1} << 63 : uint64_t{1} << 32; // first size no field holds

    // Step to the largest input whose file just fits, keeping the size a
    // multiple of 8 so the tables' alignment does not change on the way.
    const uint64_t probe = limit - (uint64_t{1} << 20);
    const int64_t probed = FileSizeFor(probe, target);
    ASSERT_GT(probed, 0);
    const uint64_t largest = probe + (limit - 1 - static_cast<uint64_t>(probed)) / 8 * 8;
    const int64_t fits = FileSizeFor(largest, target);
    ASSERT_GT(fits, 0) << largest << " bytes refused";
    EXPECT_GT(static_cast<uint64_t>(fits) + 8, limit - 1) << "refused inputs that fit";

    std::string message;
    EXPECT_EQ(FileSizeFor(largest + 8, target, &message), -1);
    EXPECT_EQ(message, "Too large for an object file: " + std::to_string(largest + 8) + " bytes; an object file of " +
                           std::string(target.Name) + " holds at most " + std::to_string(limit - 1) +
                           " bytes in all");
    EXPECT_EQ(FileSizeFor(uint64_t{0} - 1, target), -1) << "the largest span there is";
}

INSTANTIATE_TEST_SUITE_P(EveryTarget, ObjectSizeLimitTest, testing::ValuesIn(AllTargets()),
                         [](const testing::TestParamInfo<std::string>& info) {
                             std::string name = info.param;
                             for (char& c : name)
                                 if (c == '-')
                                     c = '_';
                             return name;
                         });

// FNV-1a, 64 bits: a fingerprint of an object's bytes.
uint64_t Fingerprint(const std::string& bytes)
{
    uint64_t hash = 0xCBF29CE484222325u;
    for (const char c : bytes) {
        hash ^= static_cast<uint8_t>(c);
        hash *= 0x100000001B3u;
    }
    return hash;
}

// Every build, Linux or Windows, writes these very bytes: the fingerprints
// were taken from the objects that the linkers and llvm's readers accepted
// (ObjectLinkTest.cpp). A change to a writer that is meant changes them.
TEST(ObjectWriter, WritesTheSameBytesOnEverySystem)
{
    SaveOptions constant;
    constant.ConstQualifier = true;
    constant.Align = true;
    constant.PadFile = true;
    constant.PadFileBoundary = 16;
    constant.ArrayName = "blob_const";
    SaveOptions writable;
    writable.ArrayName = "w";
    const std::vector<std::pair<std::string_view, uint64_t>> expected{
        {"elf64-x86-64", 0x672836c2c9614f61},
        {"elf32-i386", 0x39a1e5c32861114},
        {"elf64-littleaarch64", 0x2024a832d420ac09},
        {"elf32-littlearm", 0xdf394eaac17f5258},
        {"elf64-littleriscv", 0x39e13293c4616504},
        {"elf64-powerpcle", 0x9ccd906c5b449740},
        {"elf64-tradlittlemips", 0x6385a4d0b417fb10},
        {"elf32-tradlittlemips", 0xc34e87f6272d7654},
        {"elf64-s390", 0x8e68681c8269930},
        {"pe-x86-64", 0x4afea90e18032a55},
        {"pe-i386", 0x6f87d06fb19883dc},
        {"pe-aarch64-little", 0xf96b9572597c4d0d},
        {"mach-o-x86-64", 0x19d2c5e5901cd74b},
        {"mach-o-arm64", 0x5507a86724182217},
    };
    for (const auto& [name, fingerprint] : expected) {
        const TObjectTarget& target = *FindObjectTarget(name);
        const std::string objects = Write(AllBytes(), constant, target) + Write(Five, writable, target);
        EXPECT_EQ(Fingerprint(objects), fingerprint) << std::hex << "{\"" << name << "\", 0x"
                                                     << Fingerprint(objects) << "},";
    }
}

} // namespace
