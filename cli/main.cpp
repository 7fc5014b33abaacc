// tessaloom-cli: converts one file to a C array declaration from the command
// line, with the same conversion the window uses.
#include <csignal>
#include <cstdio>
#include <exception>
#include <memory>
#include <string>
#include <vector>

#include "CArrayWriter.h"
#include "CHeaderWriter.h"
#include "CommandLine.h"
#include "Usage.h"
#include "kelStreams.h"

namespace {

constexpr int ExitSuccess = 0;
constexpr int ExitFailure = 1;
constexpr int ExitUsage = 2;

constexpr int StdinHandle = 0;
constexpr int StdoutHandle = 1;

// Standard output is written through the descriptor the shell gave us, never
// by reopening a path, so a file opened for appending keeps its content.
std::unique_ptr<TkelFileStream> OpenOutput(const std::string& path)
{
    if (path == StandardStreamPath)
        return std::make_unique<TkelFileStream>(TFileStream::AdoptHandle{}, StdoutHandle);
    return std::make_unique<TkelFileStream>(path);
}

void WriteToStdout(const std::string& text)
{
    TkelFileStream out(TFileStream::AdoptHandle{}, StdoutHandle);
    out.WriteString(text);
    out.Close();
}

void Convert(const TCommandLine& line)
{
    // The input is read whole before the output and the header are created,
    // so a missing input leaves no empty file behind, and INPUT may equal
    // either of them.
    TkelMemoryStream source;
    if (line.Input == StandardStreamPath)
        source.LoadFromHandle(StdinHandle, line.Input);
    else
        source.LoadFromFile(line.Input);

    // Both files are created before either is written, the header first, so
    // a header that cannot be created stops the run before the output is
    // touched.
    std::unique_ptr<TkelFileStream> header;
    if (!line.Header.empty())
        header = std::make_unique<TkelFileStream>(line.Header);
    auto out = OpenOutput(line.Output);

    WriteCArray(source, *out, line.Options);
    out->Close();
    if (header) {
        WriteCHeader(*header, line.Options, source.Size(), line.Header);
        header->Close();
    }
}

} // namespace

int main(int argc, char* argv[])
{
    // A reader that goes away must show up as a failed write, not kill us.
    std::signal(SIGPIPE, SIG_IGN);

    TCommandLine line;
    try {
        line = ParseCommandLine(std::vector<std::string>(argv + 1, argv + argc));
    } catch (const EUsageError& e) {
        std::fprintf(stderr, "tessaloom-cli: %s (see 'tessaloom-cli --help')\n", e.what());
        return ExitUsage;
    }

    try {
        switch (line.Action) {
        case TCliAction::Help: WriteToStdout(UsageText()); break;
        case TCliAction::Version: WriteToStdout(VersionText()); break;
        case TCliAction::Convert: Convert(line); break;
        }
    } catch (const std::exception& e) {
        std::fprintf(stderr, "tessaloom-cli: %s\n", e.what());
        return ExitFailure;
    }
    return ExitSuccess;
}
