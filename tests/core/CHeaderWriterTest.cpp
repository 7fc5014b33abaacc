/*
 * Pins the exact text of the C header that declares a generated array: the include guard made from
 * the file name, the C linkage block for C++ and the extern line with its bound. Whole strings are
 * compared, so a lost blank line or a wrong line break fails just as a wrong name does.
 */
#include <gtest/gtest.h>

#include "format/HeaderWriter.h"

namespace {

// The header the writer gives.
std::string Header(const SaveOptions& options, int64_t size, const std::string& name = "data.h")
{
    TStringSink out;
    WriteCHeader(out, options, size, name);
    return out.Text();
}

TEST(HeaderGuard, UpperCasesTheFileNameAndReplacesTheRest)
{
    // Only what follows the last slash counts, and each byte other than an ASCII letter or digit
    // gives one underscore, with runs kept: a..b__c ends as A__B__C. A path that ends in a slash
    // leaves the bare prefix.
    const std::pair<std::string, std::string> cases[] = {
        {"data.h", "TESSALOOM_DATA_H"},
        {"out/gen/Logo-2x.hpp", "TESSALOOM_LOGO_2X_HPP"},
        {"/abs/path/x", "TESSALOOM_X"},
        {"my file.h", "TESSALOOM_MY_FILE_H"},
        {"\xe9t\xe9.h", "TESSALOOM__T__H"},
        {"a..b__c", "TESSALOOM_A__B__C"},
        {"9lives.H", "TESSALOOM_9LIVES_H"},
        {"dir.d/", "TESSALOOM_"},
    };
    for (const auto& [path, guard] : cases)
        EXPECT_EQ(HeaderGuard(path), guard) << path;
}

TEST(WriteCHeader, DeclaresTheArrayWithItsBound)
{
    EXPECT_EQ(Header(SaveOptions{}, 5),
              "#ifndef TESSALOOM_DATA_H\r\n#define TESSALOOM_DATA_H\r\n\r\n"
              "#ifdef __cplusplus\r\nextern \"C\" {\r\n#endif\r\n\r\n"
              "extern unsigned char tarnwick[5];\r\n\r\n"
              "#ifdef __cplusplus\r\n}\r\n#endif\r\n\r\n#endif\r\n");

    // const, the type as typed, the trimmed name, the padded count; the
    // line break is kept without split lines, and align is the definition's
    // business alone.
    SaveOptions o;
    o.ConstQualifier = true;
    o.DataType = "CHAR";
    o.ArrayName = " \tlogo ";
    // 17 bytes padded to a boundary of 16 make 32, and the header has to declare that padded
    // count.
    o.PadFile = true;
    o.PadFileBoundary = 16;
    o.SplitLines = false;
    o.LineBreak = TLineBreak::LF;
    o.Align = true;
    o.HexOutput = true;
    EXPECT_EQ(Header(o, 17, "logo.h"),
              "#ifndef TESSALOOM_LOGO_H\n#define TESSALOOM_LOGO_H\n\n"
              "#ifdef __cplusplus\nextern \"C\" {\n#endif\n\n"
              "extern const CHAR logo[32];\n\n"
              "#ifdef __cplusplus\n}\n#endif\n\n#endif\n");
}

} // namespace
