// The byte reader and the records of core/binary/: numbers read and written
// in either byte order, reads past the end refused; every record of size
// the formats' documents give, its fields where those documents put them,
// written and read back in both byte orders (and, for ELF, both classes)
// field for field, each number's bytes turned round between the orders.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <limits>
#include <span>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "binary/Archive.h"
#include "binary/ByteReader.h"
#include "binary/Coff.h"
#include "binary/Elf.h"
#include "binary/MachO.h"
#include "binary/Record.h"

namespace {

// The span only views the string's bytes, so the string must outlive it. The length comes from
// size(), so a zero byte inside the data doesn't end the view early.
std::span<const uint8_t> Span(const std::string& bytes)
{
    return {reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()};
}

// Each case is checked in both directions: the writer's output against hand-written bytes, then
// the reader's value from those same bytes. A mistake shared by writer and reader therefore can't
// cancel itself out.
TEST(ByteReader, ReadsWhatTheWriterWroteInEitherOrder)
{
    struct TCase {
        TByteOrder Order;
        int Width;
        uint64_t Value;
        std::string Bytes;
    };
    // The expected bytes are strings made from literals, which end at the first zero byte, so a
    // new case must not contain one. Within a multi-byte value the bytes all differ, so that any
    // swap shows: 0x0102 is 02 01 in little order and 01 02 in big.
    const std::vector<TCase> cases{
        {TByteOrder::Little, 1, 0xAB, "\xAB"},
        {TByteOrder::Big, 1, 0xAB, "\xAB"},
        {TByteOrder::Little, 2, 0x0102, "\x02\x01"},
        {TByteOrder::Big, 2, 0x0102, "\x01\x02"},
        {TByteOrder::Little, 4, 0xFEEDFACF, "\xCF\xFA\xED\xFE"},
        {TByteOrder::Big, 4, 0xFEEDFACF, "\xFE\xED\xFA\xCF"},
        {TByteOrder::Little, 8, 0x0102030405060708, "\x08\x07\x06\x05\x04\x03\x02\x01"},
        {TByteOrder::Big, 8, 0x8102030405060708, "\x81\x02\x03\x04\x05\x06\x07\x08"},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(std::to_string(c.Width) + (c.Order == TByteOrder::Big ? " big" : " little"));
        TByteWriter out(c.Order);
        out.Text("x"); // an odd offset: nothing is read aligned
        switch (c.Width) {
        case 1: out.U8(c.Value); break;
        case 2: out.U16(c.Value); break;
        case 4: out.U32(c.Value); break;
        default: out.U64(c.Value); break;
        }
        // The reads below index into this output, so a wrong write ends the test here instead of
        // causing misleading failures later.
        ASSERT_EQ(out.Bytes(), "x" + c.Bytes);
        const TByteReader in(Span(out.Bytes()), c.Order);
        // Offset 1 steps over the "x" written first.
        const uint64_t read = c.Width == 1 ? in.U8(1) : c.Width == 2 ? in.U16(1) : c.Width == 4 ? in.U32(1) : in.U64(1);
        EXPECT_EQ(read, c.Value);
        if (c.Width >= 4) {
            // The second argument of Word picks the width: true reads 8 bytes, false reads 4. The
            // one-byte and two-byte cases have no such form and are left out.
            EXPECT_EQ(in.Word(1, c.Width == 8), c.Value);
        }
        // A part keeps the order and counts from its own start.
        EXPECT_EQ(in.Part(1, c.Bytes.size()).Text(0, c.Bytes.size()), c.Bytes);
    }
}

TEST(ByteReader, RefusesEveryReadPastTheEnd)
{
    const std::string bytes = "12345678";
    const TByteReader in(Span(bytes));
    constexpr uint64_t Huge = std::numeric_limits<uint64_t>::max();
    // An empty range that starts exactly at the end is still inside, while the same empty range
    // one byte further, {9, 0} below, is not.
    EXPECT_TRUE(in.Has(8, 0));
    EXPECT_TRUE(in.Holds(4, "5678"));
    // Only "78" is left at offset 6, so the comparison answers false instead of throwing.
    EXPECT_FALSE(in.Holds(6, "789"));
    // The last two pairs guard against a bounds check that adds offset and size: 1 + Huge wraps to
    // 0 and Huge + 2 wraps to 1, and both sums would look as if they were within the 8 bytes.
    for (const auto& [at, size] : std::vector<std::pair<uint64_t, uint64_t>>{{9, 0}, {5, 4}, {1, Huge}, {Huge, 2}}) {
        SCOPED_TRACE(std::to_string(at) + " " + std::to_string(size));
        EXPECT_FALSE(in.Has(at, size));
        EXPECT_THROW(in.Need(at, size), ECutShort);
        EXPECT_THROW(in.Text(at, size), ECutShort);
        EXPECT_THROW(in.Part(at, size), ECutShort);
    }
    EXPECT_THROW(in.U64(1), ECutShort);
    // Here the width comes from the read itself: Huge - 1 plus 4 wraps round to 2, so the sum
    // can't be trusted in the fixed-width reads either.
    EXPECT_THROW(in.U32(Huge - 1), ECutShort);
    // The part holds bytes 2 to 5, and a four-byte read at its offset 1 needs byte 6. The whole
    // buffer has that byte, so the read must be checked against the part's own end.
    EXPECT_THROW(in.Part(2, 4).U32(1), ECutShort); // a part ends where it was cut
}

// Gives every field of a record a value of its own, each byte different,
// and notes where each number lies, to compare the byte orders.
class TFiller : public TFieldIo<TFiller> {
public:
    // Builds the number from the next `width` values, first one highest: on a fresh filler a
    // two-byte field becomes 0x0102 at offset 0, and a four-byte field after it 0x03040506 at
    // offset 2.
    template <class T>
    void Field(T& field, unsigned width)
    {
        uint64_t value = 0;
        for (unsigned i = 0; i < width; ++i)
            value = value << 8 | Next();
        field = static_cast<T>(value);
        Numbers.emplace_back(at_, width);
        at_ += width;
    }
    // Byte arrays are filled but not put in Numbers, because their bytes lie the same way in both
    // orders. The offset must still move on, or every number after the array would be noted in the
    // wrong place.
    template <class T, size_t N>
    void Bytes(std::array<T, N>& field)
    {
        for (T& byte : field)
            byte = static_cast<T>(Next());
        at_ += N;
    }
    // Padding has no field to fill, so it uses up no values and only moves the offset.
    void Pad(size_t count) { at_ += count; }

    std::vector<std::pair<uint64_t, unsigned>> Numbers; // offset, width

private:
    // 1 to 0x7F and round again: positive in every width, so a signed field
    // reads back as it was given.
    uint8_t Next() { return next_ = static_cast<uint8_t>(next_ % 0x7F + 1); }

    // Holds the last value given out, so starting at 0 makes the first byte 1; after 0x7F the
    // remainder is 0 and the count returns to 1.
    uint8_t next_ = 0;
    // Counts from the start of the record, not of the buffer it is later written to.
    uint64_t at_ = 0;
};

// Checks one record in one layout. `shape` is passed on unchanged to each call that depends on the
// layout: the ELF class or COFF form where a record has several, nothing where it has one.
template <class R, class... Shape>
void ExpectRecord(const char* what, uint64_t documentedSize, const Shape&... shape)
{
    SCOPED_TRACE(what);
    R record{};
    TFiller filler;
    Fields(filler, record, shape...);
    EXPECT_EQ(RecordSize<R>(shape...), documentedSize);

    std::string bytes[2];
    for (TByteOrder order : {TByteOrder::Little, TByteOrder::Big}) {
        TByteWriter out(order);
        // Three bytes in front put the record at an odd offset and show that reading honours the
        // offset it is given.
        out.Text("pad");
        WriteRecord(out, record, shape...);
        ASSERT_EQ(out.Size(), 3 + documentedSize);
        const TByteReader in(Span(out.Bytes()), order);
        EXPECT_TRUE(ReadRecord<R>(in, 3, shape...) == record);
        EXPECT_TRUE(ReadRecordPrefix<R>(in, 3, shape...) == record);
        // The part ends one byte before the record does: a 16-byte record at offset 3 needs 19
        // bytes and gets 18. Losing just the last byte must be enough to refuse it.
        EXPECT_THROW(ReadRecord<R>(in.Part(0, 2 + documentedSize), 3, shape...), ECutShort);
        // Index 0 holds the little-endian bytes and 1 the big-endian ones. The pad is cut off so
        // that the filler's offsets, which start at the record, fit these strings.
        bytes[order == TByteOrder::Big] = out.Bytes().substr(3);
    }
    // The orders differ in the numbers only, each one's bytes turned round.
    std::string turned = bytes[0];
    // Reversing each noted range turns the little-endian bytes into the big-endian ones: 0x0102 at
    // offset 0 goes from 02 01 to 01 02. Byte arrays and padding stay untouched, so a difference
    // there also fails the comparison.
    for (const auto& [at, width] : filler.Numbers)
        std::reverse(turned.begin() + static_cast<ptrdiff_t>(at), turned.begin() + static_cast<ptrdiff_t>(at + width));
    EXPECT_EQ(turned, bytes[1]);
}

TEST(Records, HaveTheDocumentedSizesAndReadBackInEitherOrder)
{
    ExpectRecord<TElfIdent>("e_ident", 16);
    ExpectRecord<TElfHeader>("Elf32_Ehdr", 52, TElfClass::Elf32);
    ExpectRecord<TElfHeader>("Elf64_Ehdr", 64, TElfClass::Elf64);
    ExpectRecord<TElfSectionHeader>("Elf32_Shdr", 40, TElfClass::Elf32);
    ExpectRecord<TElfSectionHeader>("Elf64_Shdr", 64, TElfClass::Elf64);
    ExpectRecord<TElfSymbol>("Elf32_Sym", 16, TElfClass::Elf32);
    ExpectRecord<TElfSymbol>("Elf64_Sym", 24, TElfClass::Elf64);
    ExpectRecord<TElfNoteHeader>("Elf_Nhdr", 12);
    ExpectRecord<TElfPropertyHeader>("a property's head", 8);
    ExpectRecord<TCoffFileHeader>("IMAGE_FILE_HEADER", 20);
    ExpectRecord<TCoffBigObjHeader>("ANON_OBJECT_HEADER_BIGOBJ", 56);
    ExpectRecord<TCoffSectionHeader>("IMAGE_SECTION_HEADER", 40);
    ExpectRecord<TCoffSymbol>("IMAGE_SYMBOL", 18, TCoffForm::Plain);
    // The two extra bytes over the plain form come from the section number, which is four bytes
    // wide here instead of two.
    ExpectRecord<TCoffSymbol>("IMAGE_SYMBOL_EX", 20, TCoffForm::BigObj);
    ExpectRecord<TMachHeader64>("mach_header_64", 32);
    ExpectRecord<TLoadCommand>("load_command", 8);
    ExpectRecord<TSegmentCommand64>("segment_command_64", 72);
    ExpectRecord<TSection64>("section_64", 80);
    ExpectRecord<TBuildVersionCommand>("build_version_command", 24);
    ExpectRecord<TVersionMinCommand>("version_min_command", 16);
    ExpectRecord<TSymtabCommand>("symtab_command", 24);
    ExpectRecord<TDysymtabCommand>("dysymtab_command", 80);
    ExpectRecord<TNlist64>("nlist_64", 16);
    ExpectRecord<TArchiveMemberHeader>("ar member header", 60);
}

// Where a field ends is where the next begins, so a field in the wrong
// place shows here even when writing and reading agree with each other.
TEST(Records, PutEachFieldWhereTheDocumentsPutIt)
{
    const auto e32 = TElfClass::Elf32, e64 = TElfClass::Elf64;
    const auto plain = TCoffForm::Plain, big = TCoffForm::BigObj;
    // Each row pairs the computed end of a field with its documented offset plus width. The 64-bit
    // e_shoff starts at 40 and takes 8 bytes, so it ends at 48; the 32-bit one starts at 32, takes
    // 4 and ends at 36. Fields that move between layouts are listed for both: st_shndx ends the
    // 32-bit symbol at 16 but ends at 8 in the 64-bit one, where value and size follow it.
    const std::vector<std::tuple<const char*, uint64_t, uint64_t>> ends{
        {"EI_DATA", FieldEnd(&TElfIdent::Data), 6},
        {"EI_ABIVERSION", FieldEnd(&TElfIdent::AbiVersion), 9},
        {"e_machine", FieldEnd(&TElfHeader::Machine, e32), 20},
        {"Elf32 e_shoff", FieldEnd(&TElfHeader::SectionHeadersAt, e32), 36},
        {"Elf64 e_shoff", FieldEnd(&TElfHeader::SectionHeadersAt, e64), 48},
        {"Elf32 e_flags", FieldEnd(&TElfHeader::Flags, e32), 40},
        {"Elf64 e_flags", FieldEnd(&TElfHeader::Flags, e64), 52},
        {"Elf64 e_shstrndx", FieldEnd(&TElfHeader::SectionNamesIndex, e64), 64},
        {"Elf32 sh_offset", FieldEnd(&TElfSectionHeader::Offset, e32), 20},
        {"Elf64 sh_offset", FieldEnd(&TElfSectionHeader::Offset, e64), 32},
        {"Elf64 sh_link", FieldEnd(&TElfSectionHeader::Link, e64), 44},
        {"Elf32 st_value", FieldEnd(&TElfSymbol::Value, e32), 8},
        {"Elf32 st_shndx", FieldEnd(&TElfSymbol::Section, e32), 16},
        {"Elf64 st_shndx", FieldEnd(&TElfSymbol::Section, e64), 8},
        {"Elf64 st_size", FieldEnd(&TElfSymbol::Size, e64), 24},
        {"PointerToSymbolTable", FieldEnd(&TCoffFileHeader::SymbolsAt), 12},
        {"SizeOfOptionalHeader", FieldEnd(&TCoffFileHeader::OptionalHeaderSize), 18},
        {"bigobj Machine", FieldEnd(&TCoffBigObjHeader::Machine), 8},
        {"bigobj ClassID", FieldEnd(&TCoffBigObjHeader::ClassId), 28},
        {"bigobj NumberOfSections", FieldEnd(&TCoffBigObjHeader::SectionCount), 48},
        {"PointerToRawData", FieldEnd(&TCoffSectionHeader::RawDataAt), 24},
        {"section Characteristics", FieldEnd(&TCoffSectionHeader::Characteristics), 40},
        {"IMAGE_SYMBOL SectionNumber", FieldEnd(&TCoffSymbol::Section, plain), 14},
        {"IMAGE_SYMBOL_EX SectionNumber", FieldEnd(&TCoffSymbol::Section, big), 16},
        {"IMAGE_SYMBOL_EX NumberOfAuxSymbols", FieldEnd(&TCoffSymbol::AuxCount, big), 20},
        {"filetype", FieldEnd(&TMachHeader64::FileType), 16},
        {"sizeofcmds", FieldEnd(&TMachHeader64::CommandsSize), 24},
        {"segment fileoff", FieldEnd(&TSegmentCommand64::FileOffset), 48},
        {"segment nsects", FieldEnd(&TSegmentCommand64::SectionCount), 68},
        {"section offset", FieldEnd(&TSection64::Offset), 52},
        {"section flags", FieldEnd(&TSection64::Flags), 68},
        {"build_version sdk", FieldEnd(&TBuildVersionCommand::Sdk), 20},
        {"version_min sdk", FieldEnd(&TVersionMinCommand::Sdk), 16},
        {"symtab stroff", FieldEnd(&TSymtabCommand::StringsAt), 20},
        {"iundefsym", FieldEnd(&TDysymtabCommand::FirstUndefined), 28},
        {"nlocrel", FieldEnd(&TDysymtabCommand::LocalRelocationCount), 80},
        {"n_sect", FieldEnd(&TNlist64::Section), 6},
        {"n_value", FieldEnd(&TNlist64::Value), 16},
        {"ar_size", FieldEnd(&TArchiveMemberHeader::Size), 58},
        {"ar_fmag", FieldEnd(&TArchiveMemberHeader::End), 60},
    };
    for (const auto& [what, end, documented] : ends)
        EXPECT_EQ(end, documented) << what;
    // Checked while compiling: e_type starts after the 16 identification bytes and is two bytes
    // wide.
    static_assert(FieldEnd(&TElfHeader::Type, TElfClass::Elf64) == 18, "the layouts serve constant expressions");
}

TEST(Records, KeepSignedSectionNumbersInEitherForm)
{
    for (TCoffForm form : {TCoffForm::Plain, TCoffForm::BigObj}) {
        // IMAGE_SYM_ABSOLUTE is -1, a value that only survives if the stored number is widened
        // with its sign.
        const TCoffSymbol absolute{.Name = FixedText<8>(CoffFeaturesSymbol), .Section = IMAGE_SYM_ABSOLUTE};
        TByteWriter out;
        WriteRecord(out, absolute, form);
        // The section number follows the eight-byte name and the four-byte value, hence offset 12.
        // As -1 is all 0xFF bytes, the expected text is the same in either byte order.
        EXPECT_EQ(out.Bytes().substr(12, form == TCoffForm::BigObj ? 4 : 2),
                  std::string(form == TCoffForm::BigObj ? 4 : 2, '\xFF'));
        // A two-byte 0xFFFF read without its sign would come back as 65535 in the plain form.
        EXPECT_EQ(ReadRecord<TCoffSymbol>(TByteReader(Span(out.Bytes())), 0, form).Section, IMAGE_SYM_ABSOLUTE);
    }
}

// A reader that judges a file before it has a whole header reads the
// fields before the end and leaves the rest as they were.
TEST(Records, AreReadAsFarAsTheBytesGo)
{
    TByteWriter out;
    // Type, Machine and Flags are all given non-zero values, so a zero read back later means the
    // field was not read, not that zero was stored.
    WriteRecord(out, TElfHeader{.Ident = {}, .Type = ET_REL, .Machine = EM_X86_64, .Flags = 7}, TElfClass::Elf64);
    const std::string cut = out.Bytes().substr(0, 19); // inside e_machine
    const TElfHeader read = ReadRecordPrefix<TElfHeader>(TByteReader(Span(cut)), 0, TElfClass::Elf64);
    EXPECT_TRUE(read.Ident == TElfIdent{});
    EXPECT_EQ(read.Type, ET_REL);
    // One of its two bytes is there, yet the field stays at zero: a number cut in half counts as
    // missing and is not built from the part that remains.
    EXPECT_EQ(read.Machine, 0);
    EXPECT_EQ(read.Flags, 0u);
    // The same 19 bytes are refused by the full read, so a caller that needs the whole header must
    // use this one and not the prefix read.
    EXPECT_THROW(ReadRecord<TElfHeader>(TByteReader(Span(cut)), 0, TElfClass::Elf64), ECutShort);
}

} // namespace
