#include <gtest/gtest.h>

#include "format/HeaderWriter.h"
#include "kelStreams.h"
#include "TempDir.h"

namespace {

// Runs the header writer into a real file and returns the file's text.
std::string Header(const SaveOptions& options, int64_t size, const std::string& name = "data.h")
{
    TempDir dir;
    {
        TkelFileStream out(dir.File(name));
        WriteCHeader(out, options, size, name);
        out.Close();
    }
    return TempDir::Read(dir.File(name));
}

TEST(HeaderGuard, UpperCasesTheFileNameAndReplacesTheRest)
{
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

TEST(WriteCHeader, RefusesStaticAndBadOptionsBeforeWriting)
{
    struct Bad {
        void (*set)(SaveOptions&);
        const char* message;
    };
    const Bad cases[] = {
        {[](SaveOptions& o) { o.StaticQualifier = true; }, "A static array cannot be declared in a header"},
        {[](SaveOptions& o) { o.PadFile = true; o.PadFileBoundary = 17; },
         "Pad file boundary must be between 1 and 16, not 17"},
    };
    for (const Bad& bad : cases) {
        TempDir dir;
        SaveOptions options;
        bad.set(options);
        TkelFileStream out(dir.File("x.h"));
        try {
            WriteCHeader(out, options, 5, "x.h");
            ADD_FAILURE() << "accepted: " << bad.message;
        } catch (const EOptionError& e) {
            EXPECT_STREQ(e.what(), bad.message);
        }
        out.Close();
        EXPECT_EQ(TempDir::Read(dir.File("x.h")), "");
    }
}

} // namespace
