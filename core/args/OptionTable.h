// How both programs read their arguments: each lists its options in a table
// with their help texts; one reader reads the arguments by it, and --help's
// option list is made from the same table (OptionList.h).
#pragma once

#include <functional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "error/Errors.h"

// One option as a program's table lists it.
struct TOptionDef {
    int Id;                     // the program's own number for it
    char ShortName;             // 0 when the option has only a long name
    std::string_view LongName;
    std::string_view ValueName; // empty when the option takes no value
    std::string Help;           // the lines of --help's right column
};

// Called for each option found: the option, as the user wrote it (the long
// form without its "=VALUE"), and its value. Returns false to stop reading.
using TOnOption = std::function<bool(const TOptionDef& option, const std::string& written, const std::string& value)>;
// Called for each argument that is not an option.
using TOnOperand = std::function<void(const std::string& operand)>;

// Reads `args` by `table`, in order: "--long VALUE", "--long=VALUE",
// "-s VALUE" (short options are not bundled), "--" ending the options, and
// operands: "-", an empty argument, and every argument not starting with
// '-'. Throws EUsageError for an unknown option, a missing value, or a value
// given to an option that takes none.
void ReadArguments(const std::vector<std::string>& args, std::span<const TOptionDef> table,
                   const TOnOption& onOption, const TOnOperand& onOperand);
