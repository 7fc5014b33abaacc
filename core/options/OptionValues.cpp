#include "options/OptionValues.h"

#include "error/Errors.h"

int ReadNumber(const TOption& option, const std::string& written, const std::string& text)
{
    const auto fail = [&]() -> EUsageError {
        return EUsageError("option '" + written + "' needs a whole number from " + std::to_string(option.Min) +
                           " to " + std::to_string(option.Max) + ", not '" + text + "'");
    };
    if (text.empty())
        throw fail();
    int value = 0;
    for (char c : text) {
        if (c < '0' || c > '9')
            throw fail();
        value = value * 10 + (c - '0');
        if (value > option.Max)
            throw fail();
    }
    if (value < option.Min)
        throw fail();
    return value;
}

size_t ReadWord(const TOption& option, const std::string& written, const std::string& text)
{
    std::string words;
    for (size_t k = 0; k < option.Words.size(); ++k) {
        if (option.Words[k] == text)
            return k;
        if (k > 0)
            words += k + 1 == option.Words.size() ? " or " : ", ";
        words += option.Words[k];
    }
    throw EUsageError("option '" + written + "' needs " + words + ", not '" + text + "'");
}

const std::string& ReadFileName(const std::string& written, const std::string& text)
{
    if (text.empty() || text == "-")
        throw EUsageError("option '" + written + "' needs a file name, not '" + text + "'");
    return text;
}
