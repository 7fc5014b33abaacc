// Turns the arguments of tessaloom-cli into what one run does.
#pragma once

#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "format/CArrayWriter.h"

// The arguments asked for something the program does not offer. The message
// names the problem; the caller prints it and exits with status 2.
class EUsageError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

enum class TCliAction { Convert, Help, Version };

struct TCommandLine {
    TCliAction Action = TCliAction::Convert;
    std::string Input;       // "-" is standard input
    std::string Output = "-"; // "-" is standard output
    std::string Header;       // the header to write as well; empty for none
    SaveOptions Options;
};

// The path that stands for standard input or standard output.
inline constexpr const char* StandardStreamPath = "-";

// Reads the arguments after the program name. `--help` and `--version` end
// the reading where they stand. Throws EUsageError on an unknown option, a
// missing or bad value, --string with an option that formats numbers, a
// missing INPUT, an extra argument, or --header together with --static or
// naming the output file.
TCommandLine ParseCommandLine(const std::vector<std::string>& args);

// One option as the user writes it.
struct TOptionSpelling {
    char ShortName; // 0 when the option has only a long name
    std::string_view LongName;
    bool TakesValue;
};

// Every option ParseCommandLine knows, in the order of --help. The manual
// page and the shell completion are checked against this list.
std::vector<TOptionSpelling> CommandLineOptions();

// The option list of --help, one entry for every option, made from the
// same table.
std::string OptionsHelp();
