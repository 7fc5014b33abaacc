// tessaloom-cli: converts one file to a C array declaration from the command
// line, with the same conversion the window uses, or many files into one
// bundle.
#include <cstdio>
#include <exception>
#include <string>

#include "CommandLine.h"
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
        // Build products need no wait for the disk; "-" is standard output.
        TSaveSettings settings;
        settings.AllowStandardOutput = true;
        switch (line.Action) {
        case TCliAction::Help: WriteToStdout(UsageText()); break;
        case TCliAction::Version: WriteToStdout(VersionText()); break;
        case TCliAction::Convert: Convert(line.Convert, settings); break;
        case TCliAction::Bundle: MakeBundle(line.Bundle, settings); break;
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
