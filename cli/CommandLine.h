// Turns the arguments of tessaloom-cli into what one run does.
#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "args/OptionTable.h"
#include "format/Declaration.h"
#include "bundle/Compression.h"
#include "object/ObjectTarget.h"

enum class TCliAction { Convert, Help, Version };

struct TCommandLine {
    TCliAction Action = TCliAction::Convert;
    std::string Input;       // "-" is standard input
    std::string Output = "-"; // "-" is standard output
    std::string Header;       // the header to write as well; empty for none
    std::optional<TObjectTarget> Object; // an object file for it in place of the text
    SaveOptions Options;
    // --bundle: every INPUT into one bundle (bundle/MakeBundle.h).
    bool Bundle = false;
    std::vector<std::string> Inputs;
    TBundleCompression Compression = TBundleCompression::None;
    std::string Prefix;
    std::string Depfile;
    bool Mtime = false;
};

// The path that stands for standard input or standard output.
inline constexpr const char* StandardStreamPath = "-";

// Reads the arguments after the program name. `--help` and `--version` end
// the reading where they stand. Throws EUsageError on an unknown option, a
// missing or bad value, options that the core's rules keep apart
// (format/OptionRules.h), --string with a type that is not a character
// type, a missing INPUT, an extra argument, --header naming the output
// file, or an --object-like FILE that cannot be read or gives no target
// (object/ObjectLike.h); FILE is read only once the rest is found right.
// With --bundle, also for an option that shapes one array's text, a
// missing --header, a NAME that is no C identifier, and a bad --prefix;
// without it, for an option that only a bundle takes.
TCommandLine ParseCommandLine(const std::vector<std::string>& args);

// One option as the user writes it.
struct TOptionSpelling {
    char ShortName; // 0 when the option has only a long name
    std::string_view LongName;
    bool TakesValue;
};

// Every option ParseCommandLine knows, with its help text, in the order of
// --help.
std::span<const TOptionDef> CommandLineTable();

// The same options as the user writes them. The manual page and the shell
// completion are checked against this list.
std::vector<TOptionSpelling> CommandLineOptions();
