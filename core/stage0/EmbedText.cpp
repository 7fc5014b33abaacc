// The build's stage 0: writes a text file as C, a string literal that
// initializes `const char NAME[N]`, and the header declaring it, with the
// core's own formatter. The core is built from what it writes (the files
// of bundle/runtime/, which the bundle's header is made of), so this
// program is built from the rooms below bundle/ alone. A build for another
// system cannot run it; EmbedText.cmake writes the same text there.
//
//   tessaloom-stage0 INPUT NAME OUT.c OUT.h
#include <cstdio>
#include <exception>
#include <string>
#include <vector>

#include "error/Errors.h"
#include "format/CArrayWriter.h"
#include "format/HeaderWriter.h"
#include "io/kelStreams.h"
#include "platform/Platform.h"
#include "save/OutputFile.h"

namespace {

// How the text is spelled; EmbedText.cmake spells it the same way.
SaveOptions EmbeddedTextOptions(const std::string& name)
{
    SaveOptions options;
    options.StringLiteral = true;
    options.ConstQualifier = true;
    options.DataType = "char";
    options.ArrayName = name;
    options.LineBreak = TLineBreak::LF;
    options.ValuesPerLine = MaxValuesPerLine;
    return options;
}

} // namespace

int main(int argc, char* argv[])
{
    try {
        const std::vector<std::string> args = Platform::Arguments(argc, argv);
        if (args.size() != 4)
            throw EUsageError("usage: tessaloom-stage0 INPUT NAME OUT.c OUT.h");
        TkelMemoryStream source;
        source.LoadFromFile(args[0]);
        const SaveOptions options = EmbeddedTextOptions(args[1]);
        // Left alone when unchanged, so that a new stage 0 compiles nothing again.
        SaveOutputs({{args[2], [&](TkelFileStream& out) { WriteCArray(source, out, options); }, true},
                     {args[3], [&](TkelFileStream& out) { WriteCHeader(out, options, source.Size(), args[3]); },
                      true}},
                    {});
    } catch (const std::exception& e) {
        std::fprintf(stderr, "tessaloom-stage0: %s\n", ErrorLine(e).c_str());
        return ExitStatusOf(e);
    }
    return ExitSuccess;
}
