// The string-literal form of the declaration, written through WriteCArray.
#include <gtest/gtest.h>

#include <functional>

#include "format/CArrayWriter.h"
#include "tests/support/ReferenceFormat.h"

namespace {

// The explicit length is needed because the first byte is zero; without it the string would end
// there and be empty.
const std::string Five("\x00\x7F\x80\xFF\x10", 5);

// The string form of `bytes`.
std::string Convert(const std::string& bytes, SaveOptions options)
{
    // Set on the function's own copy, so a table case states only the options that differ from the
    // defaults.
    options.StringLiteral = true;
    return WrittenDeclaration(bytes, options);
}

// `expected` is the declaration alone, which the pragmas go around.
struct StringCase {
    const char* what;
    std::string bytes;
    // Applied to freshly made SaveOptions, so nothing carries over from one case to the next.
    std::function<void(SaveOptions&)> set;
    std::string expected;
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the same namespace as
// StringCase. Without it a failing case would be shown as raw bytes of the struct instead of its
// description.
void PrintTo(const StringCase& c, std::ostream* os)
{
    *os << c.what;
}

class WriteCStringTest : public testing::TestWithParam<StringCase> {};

TEST_P(WriteCStringTest, WritesTheExactText)
{
    SaveOptions options;
    GetParam().set(options);
    EXPECT_EQ(Convert(GetParam().bytes, options),
              StringFormAround(GetParam().expected, std::string(LineBreakText(options.LineBreak))));
}

const auto Lf = [](SaveOptions& o) { o.LineBreak = TLineBreak::LF; };
// 32 bytes a piece keep the 27 and the 30 bytes of the cases that use it in a single piece.
const auto Wide = [](SaveOptions& o) { o.LineBreak = TLineBreak::LF; o.ValuesPerLine = 32; };

// A C octal escape takes at most three digits, so with all three written a following digit stays
// text: byte 0 and then "123" is spelled \000123. Pieces are cut by source bytes, however long
// their spelling. Five bytes padded to a boundary of 4 give a bound of 8, which at 3 bytes a piece
// makes pieces of 3, 3 and 2. Empty input is the exception to padding: its bound stays 0, and one
// empty literal is still written so that the declaration has an initializer.
INSTANTIATE_TEST_SUITE_P(Table, WriteCStringTest, testing::Values(
    StringCase{"defaults", Five, [](SaveOptions&) {},
        "unsigned char tarnwick[5] =\r\n\"\\000\\177\\200\\377\\020\";\r\n"},
    StringCase{"printable ASCII as itself, quote, backslash and ? escaped",
        " AZaz09~!#'()*/<=>[]^{|}\"\\?", Wide,
        "unsigned char tarnwick[27] =\n\" AZaz09~!#'()*/<=>[]^{|}\\\"\\\\\\?\";\n"},
    StringCase{"trigraphs cannot form", "?\?=?\?/?\?'?\?(?\?)?\?!?\?<?\?>?\?-?\?\?", Wide,
        "unsigned char tarnwick[30] =\n"
        "\"\\?\\?=\\?\\?/\\?\\?'\\?\\?(\\?\\?)\\?\\?!\\?\\?<\\?\\?>\\?\\?-\\?\\?\\?\";\n"},
    StringCase{"control bytes, DEL and high bytes in three octal digits",
        std::string("\x00\x01\x07\x08\x09\x0A\x0B\x0C\x0D\x1B\x1F\x7F\x80\xFE", 14), Lf,
        "unsigned char tarnwick[14] =\n"
        "\"\\000\\001\\007\\010\\011\\012\\013\\014\\015\\033\\037\\177\\200\\376\";\n"},
    StringCase{"digits after an escape stay digits", std::string("\x00" "123\x01" "7\x7F" "8\n9", 10), Lf,
        "unsigned char tarnwick[10] =\n\"\\000123\\0017\\1778\\0129\";\n"},
    StringCase{"exactly one piece", "abc", [](SaveOptions& o) { o.ValuesPerLine = 3; Lf(o); },
        "unsigned char tarnwick[3] =\n\"abc\";\n"},
    StringCase{"one byte more than a piece", "abcd", [](SaveOptions& o) { o.ValuesPerLine = 3; Lf(o); },
        "unsigned char tarnwick[4] =\n\"abc\"\n\"d\";\n"},
    StringCase{"one byte a piece, CR", "a\"\x01", [](SaveOptions& o) { o.ValuesPerLine = 1; o.LineBreak = TLineBreak::CR; },
        "unsigned char tarnwick[3] =\r\"a\"\r\"\\\"\"\r\"\\001\";\r"},
    StringCase{"pieces count bytes, not text", std::string(5, '\xFF') + "xy",
        [](SaveOptions& o) { o.ValuesPerLine = 4; Lf(o); },
        "unsigned char tarnwick[7] =\n\"\\377\\377\\377\\377\"\n\"\\377xy\";\n"},
    StringCase{"no splitting: one piece, on one line that the pragmas' break ends", Five,
        [](SaveOptions& o) { o.SplitLines = false; o.ValuesPerLine = 2; },
        "unsigned char tarnwick[5] =\"\\000\\177\\200\\377\\020\";\r\n"},
    StringCase{"padding counts in the bound and continues the pieces", Five,
        [](SaveOptions& o) { o.PadFile = true; o.PadFileBoundary = 4; o.ValuesPerLine = 3; Lf(o); },
        "unsigned char tarnwick[8] =\n\"\\000\\177\\200\"\n\"\\377\\020\\000\"\n\"\\000\\000\";\n"},
    StringCase{"padding already on the boundary adds none", "abcd",
        [](SaveOptions& o) { o.PadFile = true; o.PadFileBoundary = 4; o.SplitLines = false; },
        "unsigned char tarnwick[4] =\"abcd\";\r\n"},
    StringCase{"static, const, align and a name", "?",
        [](SaveOptions& o) {
            o.StaticQualifier = true; o.ConstQualifier = true; o.Align = true;
            // The blanks around the name have to be trimmed, and the line break sits between the
            // equals sign and the first piece, after the alignment attribute.
            o.ArrayName = " blob "; o.DataType = "uint8_t"; Lf(o);
        },
        "static const uint8_t blob[1] __attribute__ ((aligned (8))) =\n\"\\?\";\n"},
    StringCase{"the type changes no spelling", "\x80\xFF",
        [](SaveOptions& o) { o.DataType = "signed char"; o.SplitLines = false; },
        "signed char tarnwick[2] =\"\\200\\377\";\r\n"},
    StringCase{"number options are not used", Five,
        [](SaveOptions& o) {
            // These shape numbers only, so the expected text is the same as for the unsplit case
            // above with the same five bytes.
            o.HexOutput = true; o.PadNumbers = true; o.PadLength = 0; o.PadChar = ' '; o.SplitLines = false;
        },
        "unsigned char tarnwick[5] =\"\\000\\177\\200\\377\\020\";\r\n"},
    StringCase{"empty input: bound 0 and an empty piece", "", [](SaveOptions&) {},
        "unsigned char tarnwick[0] =\r\n\"\";\r\n"},
    StringCase{"empty input on one line", "", [](SaveOptions& o) { o.SplitLines = false; },
        "unsigned char tarnwick[0] =\"\";\r\n"},
    StringCase{"empty input padded stays empty", "",
        [](SaveOptions& o) { o.PadFile = true; o.PadFileBoundary = 16; Lf(o); },
        "unsigned char tarnwick[0] =\n\"\";\n"},
    StringCase{"padding alone", "\x01",
        [](SaveOptions& o) { o.PadFile = true; o.PadFileBoundary = 3; o.ValuesPerLine = 1; Lf(o); },
        "unsigned char tarnwick[3] =\n\"\\001\"\n\"\\000\"\n\"\\000\";\n"}));

// Every byte value in every position of pieces that do and do not divide
// the writer's internal runs, and of one very long piece, across many output
// buffers, against the slow spelling.
TEST(WriteCString, LargeInputMatchesTheSlowSpelling)
{
    std::string bytes(600'000, '\0');
    // Since 131 is odd, any 2048 neighbouring bytes hold each byte value exactly eight times; the
    // sequence starts 0, 16, 32. Neighbours differ, so a byte that is dropped or swapped with the
    // next one shows in the comparison.
    for (size_t k = 0; k < bytes.size(); ++k)
        bytes[k] = static_cast<char>((k * 131) >> 3);

    // 0 stands for no splitting. With the padding there are 600,005 bytes, which 7 divides evenly
    // while 128 leaves a last piece of 69.
    for (const int perPiece : {128, 7, 1, 0}) {
        SCOPED_TRACE(perPiece == 0 ? "one piece" : std::to_string(perPiece) + " bytes a piece");
        const bool split = perPiece > 0;
        SaveOptions options;
        options.SplitLines = split;
        options.ValuesPerLine = static_cast<int16_t>(perPiece);
        options.PadFile = true;
        options.PadFileBoundary = 7; // 600,000 is 5 short of a multiple of 7
        options.StringLiteral = true;
        // Built from the same options by a separate, simpler routine, so an error would have to be
        // in both to pass unseen.
        const std::string expected = ReferenceDeclaration(bytes, options);
        const std::string text = Convert(bytes, options);
        // The sizes go first, and the texts are compared as a plain bool, because EXPECT_EQ would
        // print megabytes of text on a mismatch.
        ASSERT_EQ(text.size(), expected.size());
        EXPECT_TRUE(text == expected);
    }
}

TEST(WriteCString, WriteFailureSurfaces)
{
    TkelMemoryStream source;
    // Each byte is spelled with four characters, so the text comes to about 4 MB.
    const std::string bytes(1'000'000, '\x01');
    source.Assign(bytes.data(), static_cast<int64_t>(bytes.size()));
    SaveOptions options;
    options.StringLiteral = true;
    options.SplitLines = false;
    // On Linux this device opens normally and fails each write for lack of space, so the error
    // comes from writing and not from opening.
    TkelFileStream out("/dev/full");
    EXPECT_THROW(WriteCArray(source, out, options), EWriteError);
    // The stream has to be closed already when the error arrives here, although `out` is still in
    // scope.
    EXPECT_FALSE(out.IsOpen());
}

} // namespace
