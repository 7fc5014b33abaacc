// ParseCommandLine in process: what each spelling of the arguments sets,
// and the usage error each wrong one gives (UsageErrorCases.h, which the
// CLI's ErrorTest.cpp also runs through the program), from the parser or
// from the check of the request it makes.
#include <gtest/gtest.h>

#include <functional>

#include "cli/CommandLine.h"
#include "args/OptionList.h"
#include "UsageErrorCases.h"

namespace {

// Hands argument vectors straight to ParseCommandLine and compares the TCommandLine it returns
// with what the arguments should mean. Conversion cases describe only their difference from a
// default line, while bundle cases read the fields of the request one by one. Refusals go through
// ParseAndCheck, which follows the parser with the check that fits the parsed action, since a
// usage error may come from either step. Numeric limits are taken from the shared constants and
// tried against both the parser and the printed option list. No state passes from one case to the
// next.
struct TParseCase {
    std::vector<std::string> Args;
    std::function<void(TCommandLine&)> Expect; // applied to a default line
};

// Compares field by field, so an option added to SaveOptions has to be added here too, or a wrong
// value in it goes unnoticed by the cases below.
bool SameOptions(const SaveOptions& a, const SaveOptions& b)
{
    return a.SplitLines == b.SplitLines && a.LineBreak == b.LineBreak && a.ValuesPerLine == b.ValuesPerLine &&
           a.StaticQualifier == b.StaticQualifier && a.ConstQualifier == b.ConstQualifier &&
           a.ArrayName == b.ArrayName && a.DataType == b.DataType && a.Align == b.Align &&
           a.PadFile == b.PadFile && a.PadFileBoundary == b.PadFileBoundary && a.HexOutput == b.HexOutput &&
           a.PadNumbers == b.PadNumbers && a.PadLength == b.PadLength && a.PadChar == b.PadChar &&
           a.StringLiteral == b.StringLiteral;
}

TEST(ParseCommandLine, EverySpellingSetsWhatItSays)
{
    // Each function sets only what its arguments change, and the comparison covers the other
    // fields as well, so a case also shows that nothing else moved. An empty function means the
    // arguments spell out a default: "--output -" after the input gives the same line as "in.bin"
    // alone.
    const TParseCase cases[] = {
        {{"in.bin"}, [](TCommandLine&) {}},
        {{"-"}, [](TCommandLine& l) { l.Convert.Input = std::string(StandardStreamPath); }},
        {{"-o", "out.c", "in.bin"}, [](TCommandLine& l) { l.Convert.Output = "out.c"; }},
        {{"--output=out.c", "in.bin"}, [](TCommandLine& l) { l.Convert.Output = "out.c"; }},
        {{"in.bin", "--output", "-"}, [](TCommandLine&) {}},
        {{"--no-split", "in.bin"}, [](TCommandLine& l) { l.Convert.Options.SplitLines = false; }},
        {{"-l", "128", "in.bin"}, [](TCommandLine& l) { l.Convert.Options.ValuesPerLine = 128; }},
        {{"--line-length=1", "in.bin"}, [](TCommandLine& l) { l.Convert.Options.ValuesPerLine = 1; }},
        {{"-l", "007", "in.bin"}, [](TCommandLine& l) { l.Convert.Options.ValuesPerLine = 7; }},
        {{"--eol", "lf", "in.bin"}, [](TCommandLine& l) { l.Convert.Options.LineBreak = TLineBreak::LF; }},
        {{"--eol=cr", "in.bin"}, [](TCommandLine& l) { l.Convert.Options.LineBreak = TLineBreak::CR; }},
        {{"-n", " data ", "in.bin"}, [](TCommandLine& l) { l.Convert.Options.ArrayName = " data "; }},
        {{"--name=", "in.bin"}, [](TCommandLine& l) { l.Convert.Options.ArrayName = ""; }},
        {{"-t", "char", "in.bin"}, [](TCommandLine& l) { l.Convert.Options.DataType = "char"; }},
        {{"--type=", "in.bin"}, [](TCommandLine& l) { l.Convert.Options.DataType = ""; }},
        {{"-x", "-s", "--const", "-a", "in.bin"},
         [](TCommandLine& l) {
             l.Convert.Options.HexOutput = l.Convert.Options.StaticQualifier = l.Convert.Options.ConstQualifier = l.Convert.Options.Align = true;
         }},
        {{"-p", "16", "--pad-char", "space", "in.bin"},
         [](TCommandLine& l) {
             // The length option turns padding on as well as setting its width. The pad character
             // is independent: the next case gives --pad-char alone and expects PadNumbers to keep
             // its default.
             l.Convert.Options.PadNumbers = true;
             l.Convert.Options.PadLength = 16;
             l.Convert.Options.PadChar = ' ';
         }},
        {{"--pad-char=zero", "in.bin"}, [](TCommandLine& l) { l.Convert.Options.PadChar = '0'; }},
        {{"-b", "16", "in.bin"},
         [](TCommandLine& l) {
             // One option sets two fields, the switch and the boundary, and both must agree with
             // the argument.
             l.Convert.Options.PadFile = true;
             l.Convert.Options.PadFileBoundary = 16;
         }},
        {{"--header", "x.h", "-o", "x.c", "in.bin"},
         [](TCommandLine& l) {
             l.Convert.Header = "x.h";
             l.Convert.Output = "x.c";
         }},
        {{"--string", "in.bin"}, [](TCommandLine& l) { l.Convert.Options.StringLiteral = true; }},
        // The last of a repeated option counts.
        {{"-l", "4", "-l", "9", "in.bin"}, [](TCommandLine& l) { l.Convert.Options.ValuesPerLine = 9; }},
        // "--" ends the options; a lone "-" is standard input.
        {{"--", "-x"}, [](TCommandLine& l) { l.Convert.Input = "-x"; }},
        {{"-x", "--", "--"}, [](TCommandLine& l) {
             // Only the first "--" ends the options; the second is then an ordinary operand and
             // becomes the input. The -x before them still counts as an option.
             l.Convert.Input = "--";
             l.Convert.Options.HexOutput = true;
         }},
        // --help and --version end the reading where they stand.
        {{"--help", "--bogus"}, [](TCommandLine& l) { l.Action = TCliAction::Help; }},
        {{"in.bin", "-h"}, [](TCommandLine& l) { l.Action = TCliAction::Help; }},
        {{"--version", "-l", "0"}, [](TCommandLine& l) { l.Action = TCliAction::Version; }},
    };
    for (const TParseCase& c : cases) {
        SCOPED_TRACE(::testing::PrintToString(c.Args));
        TCommandLine expected;
        // Most cases name this input, so it is set once here, and a case with another input
        // overwrites it in Expect.
        expected.Convert.Input = "in.bin";
        c.Expect(expected);
        const TCommandLine line = ParseCommandLine(c.Args);
        EXPECT_EQ(line.Action, expected.Action);
        // Help and version stop the reading early, so the input may never have been reached:
        // "--help --bogus" names none, and comparing it with "in.bin" would fail.
        if (line.Action != TCliAction::Convert)
            continue;
        EXPECT_EQ(line.Convert.Input, expected.Convert.Input);
        EXPECT_EQ(line.Convert.Output, expected.Convert.Output);
        EXPECT_EQ(line.Convert.Header, expected.Convert.Header);
        EXPECT_TRUE(SameOptions(line.Convert.Options, expected.Convert.Options));
    }
}

// --bundle makes the bundle's request, holding every value a bundle uses,
// whatever the order.
TEST(ParseCommandLine, BundleArgumentsMakeTheBundleRequest)
{
    // --bundle stands after the name, the compression and the first input, so what was read before
    // it must end up in the bundle request too. The inputs "a" and "b/" are likewise split by
    // options and must keep their order.
    const TCommandLine line =
        ParseCommandLine({"-n", "assets", "--compress", "zlib", "a", "--bundle", "-o", "out.c",
                          "--header", "out.h", "--prefix", "p/q", "--depfile=out.d", "--mtime", "--eol", "lf", "b/",
                          "--exclude", "*.map", "--include=img/", "--exclude=.*", "--stamp", "out.stamp",
                          "--encodings", "br", "--encodings=zstd,gzip,zstd", "--mime-types", "web.types"});
    // Stops the test if the action is wrong, as the bundle fields below would then say nothing
    // useful.
    ASSERT_EQ(line.Action, TCliAction::Bundle);
    const TBundleRequest& r = line.Bundle;
    EXPECT_EQ(r.Inputs, (std::vector<std::string>{"a", "b/"}));
    EXPECT_EQ(r.Name, "assets");
    EXPECT_EQ(r.Output, "out.c");
    EXPECT_EQ(r.Header, "out.h");
    EXPECT_EQ(r.Depfile, "out.d");
    EXPECT_FALSE(r.Object.Asked());
    EXPECT_EQ(r.Compression, TBundleCompression::Zlib);
    // The codings are a bit mask, so zstd given twice sets one bit and the order is lost. The br
    // of the earlier list must be gone, because a later list replaces the former one instead of
    // adding to it.
    EXPECT_EQ(r.Encodings, BitOf(TCoding::Gzip) | BitOf(TCoding::Zstd)) << "the last list counts";
    EXPECT_EQ(r.MimeTypes, "web.types");
    EXPECT_EQ(r.Prefix, "p/q");
    EXPECT_TRUE(r.WithTimes);
    EXPECT_EQ(r.LineBreak, TLineBreak::LF);
    // Each pattern kept, in order.
    EXPECT_EQ(r.Include, std::vector<std::string>{"img/"});
    // Unlike --encodings, a repeated --exclude adds to the list, and both the separate and the "="
    // spelling feed the same one.
    EXPECT_EQ(r.Exclude, (std::vector<std::string>{"*.map", ".*"}));
    EXPECT_EQ(r.Stamp, "out.stamp");

    // Gives little beyond the object format, the header and one input, so that the remaining
    // fields show their defaults.
    const TCommandLine plain = ParseCommandLine({"--bundle", "--object", "pe-i386", "--header", "h", "dir"});
    EXPECT_EQ(plain.Bundle.Name, DefaultArrayName);
    EXPECT_EQ(plain.Bundle.Output, "-");
    EXPECT_EQ(plain.Bundle.Object.Target->Name, "pe-i386");
    EXPECT_EQ(plain.Bundle.Compression, TBundleCompression::None);
    EXPECT_EQ(plain.Bundle.Encodings, 0u);
    EXPECT_EQ(plain.Bundle.MimeTypes, "");
    EXPECT_FALSE(plain.Bundle.WithTimes);
    EXPECT_EQ(plain.Bundle.LineBreak, TLineBreak::CRLF);
    EXPECT_TRUE(plain.Bundle.Include.empty() && plain.Bundle.Exclude.empty() && plain.Bundle.Stamp.empty());
    EXPECT_EQ(ParseCommandLine({"--object-like", "lib.a", "--bundle", "--header", "h", "dir"}).Bundle.Object.Like,
              "lib.a");
}

// --compress's word alone takes its default level from the option table;
// with ':' the level given, the last --compress counting.
TEST(ParseCommandLine, CompressTakesALevel)
{
    // A level is read as decimal despite a leading zero: "022" must give 22, where an octal
    // reading would give 18. In the last case the 3 given for zstd must not carry over to zlib,
    // which returns to its own default.
    const struct {
        std::vector<std::string> Values;
        TBundleCompression Compression;
        int Level;
    } cases[] = {
        {{"zstd"}, TBundleCompression::Zstd, LevelsOf(TBundleCompression::Zstd).Default},
        {{"zlib"}, TBundleCompression::Zlib, LevelsOf(TBundleCompression::Zlib).Default},
        {{"zstd:1"}, TBundleCompression::Zstd, 1},
        {{"zstd:022"}, TBundleCompression::Zstd, 22},
        {{"zlib:9"}, TBundleCompression::Zlib, 9},
        {{"zstd:3", "zlib"}, TBundleCompression::Zlib, LevelsOf(TBundleCompression::Zlib).Default},
    };
    for (const auto& c : cases) {
        std::vector<std::string> args{"--bundle", "--header", "h"};
        for (const std::string& value : c.Values)
            args.insert(args.end(), {"--compress", value});
        args.push_back("dir");
        // Held by value, so the request does not depend on the parsed line it came from.
        const TBundleRequest r = ParseCommandLine(args).Bundle;
        EXPECT_EQ(r.Compression, c.Compression) << c.Values.back();
        EXPECT_EQ(r.CompressionLevel, c.Level) << c.Values.back();
    }
}

// What a run refuses before it reads a file: the parser, then the request
// it made checking itself.
void ParseAndCheck(const std::vector<std::string>& args)
{
    // A help or version action carries no request to check, so it passes through once parsed.
    const TCommandLine line = ParseCommandLine(args);
    if (line.Action == TCliAction::Bundle)
        CheckBundleRequest(line.Bundle);
    else if (line.Action == TCliAction::Convert)
        CheckConvertRequest(line.Convert);
}

TEST(ParseCommandLine, RefusesWithTheMessageOfEachUsageError)
{
    for (const TUsageErrorCase& c : UsageErrorCases()) {
        SCOPED_TRACE(::testing::PrintToString(c.Args));
        try {
            ParseAndCheck(c.Args);
            // Reached only when neither step threw. The failure is not fatal, so the remaining
            // cases still run, and an exception of another type is not caught here and fails the
            // test.
            ADD_FAILURE() << "accepted";
        } catch (const EUsageError& e) {
            EXPECT_EQ(e.what(), c.Message);
        }
    }
}

// The ranges --help states are the ones the parser holds to.
TEST(ParseCommandLine, RangesAreTheCoresRanges)
{
    // The limits come from the constants, so changing one moves the values tried here with it.
    const struct {
        const char* Option;
        int Min, Max;
    } ranges[] = {
        {"-l", MinValuesPerLine, MaxValuesPerLine},
        {"-p", MinPadLength, MaxPadLength},
        {"-b", MinPadFileBoundary, MaxPadFileBoundary},
    };
    for (const auto& r : ranges) {
        SCOPED_TRACE(r.Option);
        EXPECT_NO_THROW(ParseCommandLine({r.Option, std::to_string(r.Min), "in.bin"}));
        EXPECT_NO_THROW(ParseCommandLine({r.Option, std::to_string(r.Max), "in.bin"}));
        // One step outside either end must be refused while the ends themselves are accepted,
        // which makes both bounds inclusive.
        EXPECT_THROW(ParseCommandLine({r.Option, std::to_string(r.Min - 1), "in.bin"}), EUsageError);
        EXPECT_THROW(ParseCommandLine({r.Option, std::to_string(r.Max + 1), "in.bin"}), EUsageError);
        // The option list must contain the range as "min..max", built from the same constants, so
        // a limit changed in only one place shows up here.
        EXPECT_NE(OptionList(CommandLineTable()).find(std::to_string(r.Min) + ".." + std::to_string(r.Max)), std::string::npos);
    }
}

} // namespace
