// The option list of a program's --help, made from its option table.
#pragma once

#include <span>
#include <string>

#include "args/OptionTable.h"

// One entry for every option of `table`, in its order: "  -o, --output FILE"
// on the left, the help on the right, on a line of its own after a left
// column too wide for it.
std::string OptionList(std::span<const TOptionDef> table);
