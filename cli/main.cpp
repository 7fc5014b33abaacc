// tessaloom-cli: converts one file to a C array declaration from the command
// line, with the same conversion the window uses.
#include <cstdio>
#include <exception>
#include <memory>
#include <string>
#include <vector>

#include "bundle/MakeBundle.h"
#include "format/CArrayWriter.h"
#include "format/HeaderWriter.h"
#include "object/ObjectWriter.h"
#include "CommandLine.h"
#include "save/OutputFile.h"
#include "Usage.h"
#include "io/kelStreams.h"
#include "platform/Platform.h"

namespace {

void WriteToStdout(const std::string& text)
{
    TkelFileStream out(TFileStream::AdoptHandle{}, Platform::StdOutput);
    out.WriteString(text);
    out.Close();
}

void Bundle(const TCommandLine& line)
{
    TBundleRequest request;
    request.Inputs = line.Inputs;
    request.Name = line.Options.ArrayName;
    request.Output = line.Output;
    request.Header = line.Header;
    request.Depfile = line.Depfile;
    request.Object = line.Object ? &*line.Object : nullptr;
    request.Compression = line.Compression;
    request.Prefix = line.Prefix;
    request.WithTimes = line.Mtime;
    request.LineBreak = line.Options.LineBreak;
    TSaveSettings settings;
    settings.AllowStandardOutput = true;
    MakeBundle(request, settings);
}

void Convert(const TCommandLine& line)
{
    // The input is read whole before any output is created, so a missing
    // input leaves no file behind, and INPUT may equal either output.
    TkelMemoryStream source;
    if (line.Input == StandardStreamPath)
        source.LoadFromHandle(Platform::StdInput, line.Input);
    else
        source.LoadFromFile(line.Input);

    // The header is created first, so a header that cannot be created is
    // the error told. Both are written completely before either replaces
    // its old file. Build products need no wait for the disk.
    std::vector<TOutputJob> jobs;
    if (!line.Header.empty()) {
        jobs.push_back({line.Header,
                        [&](TkelFileStream& out) {
                            WriteCHeader(out, line.Options, source.Size(), line.Header);
                        },
                        /*KeepIfUnchanged=*/true});
    }
    jobs.push_back({line.Output, [&](TkelFileStream& out) {
                        if (line.Object)
                            WriteObject({source.Memory(), static_cast<size_t>(source.Size())}, out, line.Options,
                                        *line.Object);
                        else
                            WriteCArray(source, out, line.Options);
                    }});
    TSaveSettings settings;
    settings.AllowStandardOutput = true;
    SaveOutputs(jobs, settings);
}

} // namespace

int main(int argc, char* argv[])
{
    // A reader that goes away must show up as a failed write, not kill us;
    // an interrupt removes the temporary files of an unfinished save.
    Platform::IgnoreBrokenPipe();
    Platform::InstallInterruptCleanup();
    Platform::UseBinaryStandardStreams();

    try {
        const TCommandLine line = ParseCommandLine(Platform::Arguments(argc, argv));
        switch (line.Action) {
        case TCliAction::Help: WriteToStdout(UsageText()); break;
        case TCliAction::Version: WriteToStdout(VersionText()); break;
        case TCliAction::Convert: line.Bundle ? Bundle(line) : Convert(line); break;
        }
    } catch (const std::exception& e) {
        // The window's message, then which file and the system's reason;
        // the error's class alone says the status.
        const auto* ours = dynamic_cast<const ETessaloomError*>(&e);
        std::fprintf(stderr, "tessaloom-cli: %s%s\n", ErrorLine(e).c_str(),
                     ours && ours->PointsToHelp() ? " (see 'tessaloom-cli --help')" : "");
        return ExitStatusOf(e);
    }
    return ExitSuccess;
}
