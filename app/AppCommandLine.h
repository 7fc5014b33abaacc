// Turns the arguments of the window's program into what one run does. Plain
// C++: --help and --version are answered before Qt needs a display. Read by
// the same option reader as tessaloom-cli's (args/OptionTable.h).
#pragma once

#include <string>
#include <vector>

#include "args/OptionTable.h"

enum class TAppAction { Open, Help, Version };

struct TAppCommandLine {
    TAppAction Action = TAppAction::Open;
    std::string File; // the file to load at start-up; empty for none
};

// Reads the arguments after the program name: at most one FILE, -h/--help,
// --version, and "--" to end the options. --help and --version end the
// reading where they stand. Throws EUsageError on an unknown option, an
// option given a value, an empty FILE or a second one.
TAppCommandLine ParseAppCommandLine(const std::vector<std::string>& args);

std::string AppUsageText();
std::string AppVersionText();
