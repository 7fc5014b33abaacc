// Feeds random bytes with a random option set, in either form (value list or
// string literal), through WriteCArray into a real file, and checks the file
// against a plain, slow second spelling of the format built with ordinary
// string operations.
//
// Input layout: 8 option bytes, then the name, then the type (their lengths
// come from the option bytes), then the data.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <unistd.h>

#include "format/CArrayWriter.h"
#include "tests/support/ReferenceFormat.h"

namespace {

std::string UpTo(const std::string& text, size_t limit)
{
    return text.substr(0, std::min(limit, text.size()));
}

std::string ReadFile(const std::string& path)
{
    std::string text;
    if (FILE* f = std::fopen(path.c_str(), "rb")) {
        char chunk[65536];
        size_t n;
        while ((n = std::fread(chunk, 1, sizeof chunk, f)) > 0)
            text.append(chunk, n);
        std::fclose(f);
    }
    return text;
}

const std::string& OutputPath()
{
    static const std::string path = [] {
        const char* tmp = std::getenv("TMPDIR");
        return std::string(tmp ? tmp : "/tmp") + "/tessaloom-fuzz-" + std::to_string(getpid()) + ".c";
    }();
    return path;
}

const char* const Types[] = {"unsigned char", "char", "UNSIGNED CHAR", "Unsigned Char", " unsigned char"};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* input, size_t size)
{
    if (size < 8)
        return 0;
    const uint8_t flags = input[0];
    SaveOptions o;
    o.SplitLines = flags & 1;
    o.StaticQualifier = flags & 2;
    o.Align = flags & 4;
    o.PadFile = flags & 8;
    o.HexOutput = flags & 16;
    o.PadNumbers = flags & 32;
    const char fills[] = {'0', ' ', '\0'};
    o.PadChar = fills[(flags >> 6) % 3];
    o.LineBreak = static_cast<TLineBreak>(input[1] % 3);
    o.StringLiteral = input[1] / 3 % 2;
    o.ConstQualifier = input[1] / 6 % 2;
    // Mostly in range, sometimes one step outside it.
    o.ValuesPerLine = static_cast<int16_t>(input[2] % 130);       // 0..129
    o.PadFileBoundary = static_cast<int16_t>(input[3] % 19 - 1);  // -1..17
    o.PadLength = static_cast<int16_t>(input[4] % 19 - 1);        // -1..17
    size_t nameLength = input[5] % 24;
    size_t typeLength = input[6] % 24;
    const uint8_t typeChoice = input[7];

    std::string rest(reinterpret_cast<const char*>(input + 8), size - 8);
    o.ArrayName = UpTo(rest, nameLength);
    rest.erase(0, o.ArrayName.size());
    if (typeChoice < 160) {
        o.DataType = Types[typeChoice % 5];
    } else {
        o.DataType = UpTo(rest, typeLength);
        rest.erase(0, o.DataType.size());
    }

    const bool inRange = (!o.SplitLines || (o.ValuesPerLine >= 1 && o.ValuesPerLine <= 128)) &&
                         (!o.PadFile || (o.PadFileBoundary >= 1 && o.PadFileBoundary <= 16)) &&
                         (!o.PadNumbers || o.HexOutput || o.StringLiteral ||
                          (o.PadLength >= 1 && o.PadLength <= 16));

    TkelMemoryStream source;
    source.Assign(rest.data(), static_cast<int64_t>(rest.size()));
    bool refused = false;
    {
        TkelFileStream out(OutputPath());
        try {
            WriteCArray(source, out, o);
        } catch (const EOptionError&) {
            refused = true;
        }
        out.Close();
    }
    const std::string written = ReadFile(OutputPath());

    if (refused != !inRange) {
        std::fprintf(stderr, "option check disagrees: refused=%d inRange=%d\n", refused, inRange);
        std::abort();
    }
    if (refused) {
        if (!written.empty())
            std::abort(); // a refused option set must write nothing
        return 0;
    }
    if (source.Position() != source.Size())
        std::abort();
    if (written != ReferenceDeclaration(rest, o)) {
        std::fprintf(stderr, "text differs from the reference (%zu bytes written)\n", written.size());
        std::abort();
    }
    return 0;
}
