// Which options go together, as it follows from the jobs of the option
// table (options/Options.h): an option given makes a job or is taken by
// some; two clash where one makes a job that the other is not taken by.
// tessaloom-cli checks its arguments by these rules, naming the options as
// the user wrote them; tessaloom_embed() follows the same table in CMake
// (cmake/TessaloomOptions.cmake).
#pragma once

#include <span>
#include <string>
#include <string_view>

#include "options/Options.h"

// One option as the user gave it: which, and as written ("-x", "--hex").
struct TGivenOption {
    TOptionId Id;
    std::string Written;
};

// Throws EUsageError for the first two of `given` that do not go together,
// and then for a job that takes only a character type with `dataType` not
// one: "option '--object' cannot be used with '--hex': an object file holds
// the bytes, not text". The option that makes the job is named as it was
// first written, the other by its long name. The jobs are checked in the
// table's order, the options of each in theirs; of two options that make
// one job, the later in the table is named first.
void CheckTogether(std::span<const TGivenOption> given, std::string_view dataType);

// Throws EUsageError for an option of `given` that needs a job none of
// `given` makes: "option '--mtime' needs --bundle".
void CheckNeeds(std::span<const TGivenOption> given);

// Whether `type` is one of CharacterTypes, with any blanks between and
// around its words.
bool IsCharacterType(std::string_view type);

// CharacterTypes for a message: "char, signed char, unsigned char, uint8_t or int8_t".
std::string CharacterTypeList();
