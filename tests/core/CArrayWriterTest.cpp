/*
 * Checks the text that the array writers produce for given bytes and options, and what they do
 * when options or the output fail. A table of small inputs pins the exact text, while larger
 * sweeps compare the writer with a separate reference formatter. Both go through Convert, which
 * turns bytes and a SaveOptions into one string. The remaining tests call the writers on a sink or
 * a stream directly, to see refusals, the source's position and write errors, and the last one
 * checks the count of values alone. Each test builds its own options from the defaults, so the
 * tests can run in any order.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <vector>

#include "format/CArrayWriter.h"
#include "tests/support/ReferenceFormat.h"
#include "format/HeaderWriter.h"

namespace {

// The length is given because the first byte is NUL, and without it the string would end up empty.
// The values lie on both sides of the sign change: unsigned they read 0, 127, 128, 255, 16, and
// signed 0, 127, -128, -1, 16.
const std::string Five("\x00\x7F\x80\xFF\x10", 5);

// Gives the bytes 1, 2, 3 and so on, so a value in the expected text tells its own position, and
// zeros added by padding stand out from the input.
std::string Bytes(size_t count)
{
    std::string bytes;
    // The values stay distinct and nonzero up to a count of 255; the 256th byte would wrap to 0
    // and look like padding. The longest input asked for here is 130.
    for (size_t k = 0; k < count; ++k)
        bytes += static_cast<char>(k + 1);
    return bytes;
}

// The text the writers give for `bytes`.
std::string Convert(const std::string& bytes, const SaveOptions& options)
{
    return WrittenDeclaration(bytes, options);
}

// One row of the table: an input, a change to the default options and the exact text expected.
struct WriterCase {
    const char* what;
    std::string bytes;
    // Changes a SaveOptions that holds the defaults, so a row names only the options it is about,
    // and an empty lambda tests the defaults themselves.
    std::function<void(SaveOptions&)> set;
    std::string expected;
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// WriterCase. Without it a failed case would be shown as the raw bytes of the struct instead of
// its name.
void PrintTo(const WriterCase& c, std::ostream* os)
{
    *os << c.what;
}

class WriteCArrayTest : public testing::TestWithParam<WriterCase> {};

TEST_P(WriteCArrayTest, WritesTheExactText)
{
    SaveOptions options;
    GetParam().set(options);
    EXPECT_EQ(Convert(GetParam().bytes, options), GetParam().expected);
}

// The rows also pin the defaults, such as CRLF, 16 values per line, and a pad length of 3 with
// '0'. Changing a default therefore breaks rows that never mention it: 17 bytes padded to 16 give
// 32 values on two lines only because a line holds 16. An empty input stays empty under padding,
// since 0 is already a multiple of the boundary.
INSTANTIATE_TEST_SUITE_P(Table, WriteCArrayTest, testing::Values(
    WriterCase{"defaults", Five, [](SaveOptions&) {},
        "unsigned char tarnwick[] = {\r\n0,127,128,255,16};\r\n"},
    WriterCase{"char, hex, 2 per line, LF, static, align, padded to 4", Five,
        [](SaveOptions& o) {
            // As char, 0x80 is -128 and is written sign-extended to 32 bits, 0xFFFFFF80, while
            // 0x7F keeps two digits. The five bytes are rounded up to 8 values for the boundary of
            // 4, which makes four lines of two.
            o.DataType = "char"; o.HexOutput = true; o.ValuesPerLine = 2; o.LineBreak = TLineBreak::LF;
            o.StaticQualifier = true; o.Align = true; o.PadFile = true; o.PadFileBoundary = 4;
        },
        "static char tarnwick[] __attribute__ ((aligned (8))) = {\n"
        "0x00,0x7F,\n0xFFFFFF80,0xFFFFFFFF,\n0x10,0x00,\n0x00,0x00};\n"},
    WriterCase{"char, decimal padded to 3 with 0, one line", Five,
        [](SaveOptions& o) {
            // The fill goes to the left of the whole number, sign included, so -1 becomes 0-1. A
            // number that is already wider than the pad length is left whole, as -128 is with its
            // four characters.
            o.DataType = "char"; o.PadNumbers = true; o.PadLength = 3; o.PadChar = '0'; o.SplitLines = false;
        },
        "char tarnwick[] = {000,127,-128,0-1,016};"},
    WriterCase{"unsigned hex stays two digits", Five, [](SaveOptions& o) { o.HexOutput = true; },
        "unsigned char tarnwick[] = {\r\n0x00,0x7F,0x80,0xFF,0x10};\r\n"},
    WriterCase{"space padding, CR", Five,
        [](SaveOptions& o) { o.PadNumbers = true; o.PadChar = ' '; o.LineBreak = TLineBreak::CR; },
        "unsigned char tarnwick[] = {\r  0,127,128,255, 16};\r"},
    WriterCase{"hex ignores number padding", Five,
        [](SaveOptions& o) { o.HexOutput = true; o.PadNumbers = true; o.PadLength = 6; o.SplitLines = false; },
        "unsigned char tarnwick[] = {0x00,0x7F,0x80,0xFF,0x10};"},
    WriterCase{"const after static, values still from the type", Five,
        [](SaveOptions& o) { o.StaticQualifier = true; o.ConstQualifier = true; o.SplitLines = false; },
        "static const unsigned char tarnwick[] = {0,127,128,255,16};"},
    WriterCase{"const alone, signed type", Five,
        [](SaveOptions& o) { o.ConstQualifier = true; o.DataType = "char"; o.SplitLines = false; },
        "const char tarnwick[] = {0,127,-128,-1,16};"},
    WriterCase{"empty buffer", "", [](SaveOptions&) {}, "unsigned char tarnwick[] = {\r\n};\r\n"},
    WriterCase{"empty buffer padded", "", [](SaveOptions& o) { o.PadFile = true; o.PadFileBoundary = 16; },
        "unsigned char tarnwick[] = {\r\n};\r\n"},
    WriterCase{"empty buffer on one line", "", [](SaveOptions& o) { o.SplitLines = false; },
        "unsigned char tarnwick[] = {};"},
    WriterCase{"exactly one line", Bytes(3), [](SaveOptions& o) { o.ValuesPerLine = 3; o.LineBreak = TLineBreak::LF; },
        "unsigned char tarnwick[] = {\n1,2,3};\n"},
    WriterCase{"one more than a line", Bytes(4), [](SaveOptions& o) { o.ValuesPerLine = 3; o.LineBreak = TLineBreak::LF; },
        "unsigned char tarnwick[] = {\n1,2,3,\n4};\n"},
    WriterCase{"one value per line", Bytes(3), [](SaveOptions& o) { o.ValuesPerLine = 1; o.LineBreak = TLineBreak::LF; },
        "unsigned char tarnwick[] = {\n1,\n2,\n3};\n"},
    WriterCase{"no splitting ignores the line length", Bytes(5),
        [](SaveOptions& o) { o.SplitLines = false; o.ValuesPerLine = 2; },
        "unsigned char tarnwick[] = {1,2,3,4,5};"},
    WriterCase{"pad 5 bytes to 4", Bytes(5), [](SaveOptions& o) { o.PadFile = true; o.PadFileBoundary = 4; },
        "unsigned char tarnwick[] = {\r\n1,2,3,4,5,0,0,0};\r\n"},
    WriterCase{"pad 5 bytes to 5 adds none", Bytes(5), [](SaveOptions& o) { o.PadFile = true; o.PadFileBoundary = 5; },
        "unsigned char tarnwick[] = {\r\n1,2,3,4,5};\r\n"},
    WriterCase{"pad to 1 adds none", Bytes(5), [](SaveOptions& o) { o.PadFile = true; o.PadFileBoundary = 1; },
        "unsigned char tarnwick[] = {\r\n1,2,3,4,5};\r\n"},
    WriterCase{"pad 17 bytes to 16", Bytes(17),
        [](SaveOptions& o) { o.PadFile = true; o.PadFileBoundary = 16; o.LineBreak = TLineBreak::LF; },
        "unsigned char tarnwick[] = {\n1,2,3,4,5,6,7,8,9,10,11,12,13,14,15,16,\n17,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0};\n"},
    WriterCase{"added zeros are padded like any 0", Bytes(1),
        [](SaveOptions& o) { o.PadFile = true; o.PadFileBoundary = 2; o.PadNumbers = true; o.SplitLines = false; },
        "unsigned char tarnwick[] = {001,000};"},
    WriterCase{"unpadded option values have no effect", Five,
        [](SaveOptions& o) { o.PadFileBoundary = 16; o.PadLength = 9; o.PadChar = ' '; },
        "unsigned char tarnwick[] = {\r\n0,127,128,255,16};\r\n"},
    WriterCase{"type in capitals is unsigned and kept", "\xFF",
        [](SaveOptions& o) { o.DataType = "UNSIGNED CHAR"; o.SplitLines = false; },
        "UNSIGNED CHAR tarnwick[] = {255};"},
    WriterCase{"type with a leading space is signed and kept", "\xFF",
        [](SaveOptions& o) { o.DataType = " unsigned char"; o.SplitLines = false; },
        " unsigned char tarnwick[] = {-1};"},
    WriterCase{"other types are signed", "\x80",
        [](SaveOptions& o) { o.DataType = "uint8_t"; o.SplitLines = false; },
        "uint8_t tarnwick[] = {-128};"},
    WriterCase{"empty type", "\x01", [](SaveOptions& o) { o.DataType = ""; o.SplitLines = false; },
        " tarnwick[] = {1};"},
    WriterCase{"type with a NUL is written up to it", "\x01",
        [](SaveOptions& o) { o.DataType = std::string("unsigned\0 char", 14); o.SplitLines = false; },
        "unsigned tarnwick[] = {1};"},
    WriterCase{"blank name", "\x01", [](SaveOptions& o) { o.ArrayName = " \t\r\n "; o.SplitLines = false; },
        "unsigned char tarnwick[] = {1};"},
    WriterCase{"name trimmed, inner space and high bytes kept", "\x01",
        [](SaveOptions& o) { o.ArrayName = "\t my \xc3\xa9" "data \x01"; o.SplitLines = false; },
        "unsigned char my \xc3\xa9" "data[] = {1};"},
    WriterCase{"widest padding", "\x80",
        [](SaveOptions& o) { o.DataType = "char"; o.PadNumbers = true; o.PadLength = 16; o.PadChar = ' '; o.SplitLines = false; },
        "char tarnwick[] = {            -128};"},
    WriterCase{"longest lines", Bytes(130), [](SaveOptions& o) { o.ValuesPerLine = 128; o.LineBreak = TLineBreak::LF; },
        [] {
            std::string text = "unsigned char tarnwick[] = {\n";
            // The 128th value ends its line, so its comma is followed by a break, and the 130th
            // has no comma because the closing brace follows. That leaves 129 and 130 on the
            // second line.
            for (int k = 1; k <= 130; ++k)
                text += std::to_string(k) + (k == 130 ? "" : k == 128 ? ",\n" : ",");
            return text + "};\n";
        }()}));

// Every byte value in every width a spelling can take, from two characters
// to a padded 16 with its comma, so each slot size is filled to its last
// byte and one past it.
TEST(WriteCArray, EverySpellingAtEveryWidth)
{
    std::string bytes;
    // The counter is an int because an unsigned char could never reach 256 to end the loop.
    for (int b = 0; b < 256; ++b)
        bytes += static_cast<char>(b);
    // The two types differ for the upper half of the bytes: 255 is written as 255 for the first
    // and as -1 for the second.
    for (const char* type : {"unsigned char", "char"}) {
        // New options for each type, or the padding left on by the first type would carry over
        // into the plain comparison of the second.
        SaveOptions o;
        o.DataType = type;
        o.LineBreak = TLineBreak::LF;
        // 256 values make 19 full lines of 13 and a last one of 9, so a short final line is
        // covered as well.
        o.ValuesPerLine = 13;
        EXPECT_EQ(Convert(bytes, o), ReferenceDeclaration(bytes, o)) << type;
        o.HexOutput = true;
        EXPECT_EQ(Convert(bytes, o), ReferenceDeclaration(bytes, o)) << type << ", hex";
        // Hex has to be off again here, because hex output ignores number padding and every width
        // below would give the same text.
        o.HexOutput = false;
        o.PadNumbers = true;
        for (const char fill : {'0', ' '}) {
            o.PadChar = fill;
            for (int16_t width = MinPadLength; width <= MaxPadLength; ++width) {
                o.PadLength = width;
                EXPECT_EQ(Convert(bytes, o), ReferenceDeclaration(bytes, o)) << type << ", padded to " << width;
            }
        }
    }
}

// Long runs across many output buffers and across the writer's chunks of a
// million values, with lines that do not divide a chunk and padding at the
// end.
TEST(WriteCArray, LargeInputKeepsEveryLineWhole)
{
    std::string bytes(1'100'003, '\0');
    // Neighbouring bytes differ by 16 or 17, starting 0, 16, 32, 49, so a value dropped or
    // repeated where two buffers meet shows up in the comparison.
    for (size_t k = 0; k < bytes.size(); ++k)
        bytes[k] = static_cast<char>((k * 131) >> 3);

    std::vector<SaveOptions> sets(4);
    sets[0].HexOutput = true;
    sets[0].LineBreak = TLineBreak::LF;
    sets[1].DataType = "char";
    // 1,000,000 leaves a remainder of 1 when divided by 7, so the writer's first chunk ends just
    // after a line has begun.
    sets[1].ValuesPerLine = 7;
    sets[1].PadFile = true;
    // 1,100,003 is 3 past a multiple of 16, so 13 zeros follow the last input byte.
    sets[1].PadFileBoundary = 16;
    sets[2].SplitLines = false;
    sets[2].PadNumbers = true;
    sets[2].PadLength = 9;
    sets[2].PadChar = ' ';
    sets[3].DataType = "char";
    sets[3].HexOutput = true;
    sets[3].ValuesPerLine = 128;
    sets[3].LineBreak = TLineBreak::CR;
    for (size_t k = 0; k < sets.size(); ++k) {
        // One set goes past the first chunk; the others stay within it.
        const std::string input = k == 1 ? bytes : bytes.substr(0, 300'007);
        const std::string text = Convert(input, sets[k]);
        const std::string expected = ReferenceDeclaration(input, sets[k]);
        // The sizes are compared first, and a mismatch ends the test. The texts are then compared
        // as a bool, since EXPECT_EQ on the strings would print megabytes when they differ.
        ASSERT_EQ(text.size(), expected.size()) << "option set " << k;
        EXPECT_TRUE(text == expected) << "option set " << k;
    }
}

// Every writer refuses a numeric option out of its range, and the header a
// static array, before writing anything.
TEST(Writers, RefuseBadOptionsBeforeWriting)
{
    // ValueList and String both go through WriteDeclaration and are told apart by the
    // StringLiteral option; Header goes through WriteCHeader, which gets a count of values and no
    // bytes.
    enum TWriter { ValueList, String, Header };
    struct Bad {
        TWriter writer;
        std::function<void(SaveOptions&)> set;
        const char* message;
    };
    const Bad cases[] = {
        {ValueList, [](SaveOptions& o) { o.ValuesPerLine = 0; }, "Values per line must be between 1 and 128, not 0"},
        {ValueList, [](SaveOptions& o) { o.ValuesPerLine = 129; }, "Values per line must be between 1 and 128, not 129"},
        {ValueList, [](SaveOptions& o) { o.PadFile = true; o.PadFileBoundary = 0; }, "Pad file boundary must be between 1 and 16, not 0"},
        {ValueList, [](SaveOptions& o) { o.PadFile = true; o.PadFileBoundary = -4; }, "Pad file boundary must be between 1 and 16, not -4"},
        {ValueList, [](SaveOptions& o) { o.PadFile = true; o.PadFileBoundary = 17; }, "Pad file boundary must be between 1 and 16, not 17"},
        {ValueList, [](SaveOptions& o) { o.PadNumbers = true; o.PadLength = 0; }, "Pad length must be between 1 and 16, not 0"},
        {ValueList, [](SaveOptions& o) { o.PadNumbers = true; o.PadLength = 17; }, "Pad length must be between 1 and 16, not 17"},
        {String, [](SaveOptions& o) { o.ValuesPerLine = 0; }, "Values per line must be between 1 and 128, not 0"},
        {String, [](SaveOptions& o) { o.ValuesPerLine = 129; }, "Values per line must be between 1 and 128, not 129"},
        {String, [](SaveOptions& o) { o.PadFile = true; o.PadFileBoundary = 17; }, "Pad file boundary must be between 1 and 16, not 17"},
        {Header, [](SaveOptions& o) { o.StaticQualifier = true; }, "A static array cannot be declared in a header"},
        {Header, [](SaveOptions& o) { o.PadFile = true; o.PadFileBoundary = 17; }, "Pad file boundary must be between 1 and 16, not 17"},
    };
    for (const Bad& bad : cases) {
        SCOPED_TRACE(bad.message);
        SaveOptions options;
        // Set before the row's own change, so that the row has the last word on the options.
        options.StringLiteral = bad.writer == String;
        bad.set(options);
        // A new sink for each row, so the check for empty text below sees only what this row's
        // writer put out.
        TStringSink out;
        const uint8_t bytes[] = {'a', 'b'};
        try {
            if (bad.writer == Header)
                WriteCHeader(out, options, 2, "x.h");
            else
                WriteDeclaration(bytes, out, options);
            // Reached only if the writer did not throw. The failure is recorded and the loop goes
            // on, so the other rows are still tried.
            ADD_FAILURE() << "accepted";
        } catch (const EOptionError& e) {
            EXPECT_STREQ(e.what(), bad.message);
        }
        // Checked whether or not the writer threw: empty text shows that the options were checked
        // before the first character went out.
        EXPECT_EQ(out.Text(), "");
    }

    // Out-of-range values of options that are switched off are not looked at.
    SaveOptions off;
    off.SplitLines = false;
    off.ValuesPerLine = 0;
    off.PadFileBoundary = 0;
    off.PadLength = 0;
    EXPECT_EQ(Convert("ab", off), "unsigned char tarnwick[] = {97,98};");
    // The pad length is still 0, which would be refused for decimal numbers. With hex on, the
    // padding has no effect and its length is not checked, so 'a' is simply written as 0x61.
    off.PadNumbers = true;
    off.HexOutput = true;
    EXPECT_EQ(Convert("ab", off), "unsigned char tarnwick[] = {0x61,0x62};");
}

// Through the stream, the whole source is written however it stood, and it
// is left positioned after its last byte.
TEST(WriteCArray, WritesTheWholeSourceAndLeavesItAtItsEnd)
{
    TkelMemoryStream source;
    source.Assign("abc", 3);
    // Starts the source away from its beginning, since the writer must not depend on where an
    // earlier reader left it.
    source.SetPosition(2);
    TkelFileStream out("/dev/null");
    WriteCArray(source, out, SaveOptions{});
    out.Close();
    EXPECT_EQ(source.Position(), 3);
}

TEST(WriteCArray, WriteFailureSurfaces)
{
    TkelMemoryStream source;
    // Each byte is written as "127,", so the text runs to about four million characters.
    const std::string bytes(1'000'000, '\x7f');
    source.Assign(bytes.data(), static_cast<int64_t>(bytes.size()));
    // On Linux this device can be opened, but writes to it fail as if the disk were full, so the
    // error comes while writing and not on opening.
    TkelFileStream out("/dev/full");
    EXPECT_THROW(WriteCArray(source, out, SaveOptions{}), EWriteError);
    // After a failed write the stream must already be closed when the exception reaches the
    // caller.
    EXPECT_FALSE(out.IsOpen());
}

// Counts are computed in 64 bits: padding a size at the 2 GiB limit must not
// wrap around to a negative count.
TEST(ValueCount, RoundsUpWithoutOverflowAtTheSizeLimit)
{
    SaveOptions options;
    options.PadFile = true;
    options.PadFileBoundary = 16;
    // The result, 2^31, is one more than a signed 32-bit integer can hold, so it would turn
    // negative in 32-bit arithmetic.
    EXPECT_EQ(ValueCount(TMemoryStream::MaxSize, options), int64_t{1} << 31);
    options.PadFileBoundary = 1;
    EXPECT_EQ(ValueCount(TMemoryStream::MaxSize, options), TMemoryStream::MaxSize);
    // A boundary that is not a power of two, so rounding with a bit mask would give a wrong count.
    // The limit is one past a multiple of 7, hence the six values added.
    options.PadFileBoundary = 7;
    EXPECT_EQ(ValueCount(TMemoryStream::MaxSize, options), TMemoryStream::MaxSize + 6);
    // The boundary of 7 stays set, but with padding off it must not change the count.
    options.PadFile = false;
    EXPECT_EQ(ValueCount(TMemoryStream::MaxSize, options), TMemoryStream::MaxSize);
}

} // namespace
