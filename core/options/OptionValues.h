// An option's value as the user wrote it, read by the kind the option
// table gives it (options/Options.h). Each throws EUsageError naming the
// option as written and what it needs: "option '-l' needs a whole number
// from 1 to 128, not '0'".
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "options/Options.h"

// A Number: decimal digits only, from the option's Min to its Max.
int ReadNumber(const TOption& option, const std::string& written, const std::string& text);

// A Word: its index in the option's Words.
size_t ReadWord(const TOption& option, const std::string& written, const std::string& text);

// A Word of an option whose words take levels: the word alone, or the
// word, ':' and a whole number in that word's range; the word's default
// level when none is given.
struct TWordLevel {
    size_t Word;
    int Level;
};
TWordLevel ReadWordLevel(const TOption& option, const std::string& written, const std::string& text);

// A WordList: the words of the option's Words that `text` names, one or
// more joined by commas, a bit for each (1 << its index).
uint32_t ReadWordList(const TOption& option, const std::string& written, const std::string& text);

// A File: a name that is neither empty nor "-".
const std::string& ReadFileName(const std::string& written, const std::string& text);
