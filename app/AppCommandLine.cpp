#include "AppCommandLine.h"

TAppCommandLine ParseAppCommandLine(const std::vector<std::string>& args)
{
    TAppCommandLine line;
    bool haveFile = false;
    bool optionsEnded = false;
    for (const std::string& arg : args) {
        if (optionsEnded || arg.empty() || arg[0] != '-' || arg == "-") {
            if (haveFile)
                throw EAppUsageError("unexpected argument '" + arg + "'");
            if (arg.empty())
                throw EAppUsageError("FILE is an empty name");
            line.File = arg;
            haveFile = true;
        } else if (arg == "--") {
            optionsEnded = true;
        } else if (arg == "-h" || arg == "--help") {
            line.Action = TAppAction::Help;
            return line;
        } else if (arg == "--version") {
            line.Action = TAppAction::Version;
            return line;
        } else if (arg.starts_with("--help=") || arg.starts_with("--version=")) {
            throw EAppUsageError("option '" + arg.substr(0, arg.find('=')) + "' takes no value");
        } else {
            throw EAppUsageError("unknown option '" + arg.substr(0, arg.find('=')) + "'");
        }
    }
    return line;
}

std::string AppUsageText()
{
    return R"(Usage: tessaloom [OPTION] [FILE]
Opens the Tessaloom window, which turns any file into one C array
declaration. FILE is loaded at once, as a file dropped onto the window is.

Options:
  -h, --help     show this text and exit
      --version  show the version and exit

'--' ends the options, for a FILE whose name begins with '-'.
)"
#ifndef _WIN32
           // Windows always has its display.
           R"(
The window needs a display: an X11 or Wayland session (DISPLAY or
WAYLAND_DISPLAY). Without one, run it under xvfb-run, or use tessaloom-cli,
which writes the same text from the command line.
)"
#endif
           R"(
Exit status: 0 when the window is closed, 1 when it cannot be opened, 2 on a
usage error.
)";
}

std::string AppVersionText()
{
    return "tessaloom " TESSALOOM_VERSION "\n";
}
