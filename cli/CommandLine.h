// Turns the arguments of tessaloom-cli into what one run does: a request of
// the core, which checks what it asks for itself.
#pragma once

#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "args/OptionTable.h"
#include "bundle/MakeBundle.h"
#include "convert/Convert.h"

enum class TCliAction { Convert, Bundle, Help, Version };

struct TCommandLine {
    TCliAction Action = TCliAction::Convert;
    TConvertRequest Convert; // for TCliAction::Convert
    TBundleRequest Bundle;   // for TCliAction::Bundle (--bundle)
};

// The path that stands for standard input or standard output.
inline constexpr const char* StandardStreamPath = "-";

// Reads the arguments after the program name. `--help` and `--version` end
// the reading where they stand. Throws EUsageError for an unknown option, a
// missing or bad value (options/OptionValues.h; an unknown --object
// target), options that do not go together or that need --bundle
// (options/OptionRules.h), a missing INPUT, or an extra argument without
// --bundle. What the request itself must be is checked by the core when it
// runs (CheckConvertRequest, CheckBundleRequest).
TCommandLine ParseCommandLine(const std::vector<std::string>& args);

// One option as the user writes it.
struct TOptionSpelling {
    char ShortName; // 0 when the option has only a long name
    std::string_view LongName;
    bool TakesValue;
};

// Every option ParseCommandLine knows, with its help text, in the order of
// --help: the option table's (options/Options.h).
std::span<const TOptionDef> CommandLineTable();

// The same options as the user writes them. The manual page and the shell
// completion are checked against this list.
std::vector<TOptionSpelling> CommandLineOptions();
