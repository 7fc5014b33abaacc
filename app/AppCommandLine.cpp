/*
 * Parses the window program's arguments into one action and an optional file, and builds the help
 * and version texts. One option table serves both the parser and the usage text, so the two agree.
 * Nothing is printed here: results and EUsageError go to the caller.
 */
#include "AppCommandLine.h"

#include "args/OptionList.h"

namespace {

enum class TAppOption { Help, Version };

const std::vector<TOptionDef>& AppOptions()
{
    static const std::vector<TOptionDef> options = {
        {static_cast<int>(TAppOption::Help), 'h', "help", "", "show this text and exit"},
        {static_cast<int>(TAppOption::Version), 0, "version", "", "show the version and exit"},
    };
    return options;
}

} // namespace

TAppCommandLine ParseAppCommandLine(const std::vector<std::string>& args)
{
    TAppCommandLine line;
    bool haveFile = false;
    ReadArguments(
        args, AppOptions(),
        [&](const TOptionDef& option, const std::string&, const std::string&) {
            // Whatever is not Help becomes Version, so a third option needs its own case.
            line.Action = static_cast<TAppOption>(option.Id) == TAppOption::Help ? TAppAction::Help
                                                                                : TAppAction::Version;
            // False ends the reading: "-h a b" gives help, while "a b -h" throws at b first.
            return false;
        },
        [&](const std::string& operand) {
            if (haveFile)
                throw EUsageError("unexpected argument '" + operand + "'");
            // The caller takes an empty File as none given, so an empty operand cannot pass
            // through.
            if (operand.empty())
                throw EUsageError("FILE is an empty name");
            line.File = operand;
            haveFile = true;
        });
    return line;
}

std::string AppUsageText()
{
    return R"(Usage: tessaloom [OPTION] [FILE]
Opens the Tessaloom window, which turns any file into one C array
declaration. FILE is loaded at once, as a file dropped onto the window is.

Options:
)" + OptionList(AppOptions()) + R"(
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
    // TESSALOOM_VERSION must be a string literal to join its neighbours.
    return "tessaloom " TESSALOOM_VERSION "\n";
}
