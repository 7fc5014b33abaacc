/*
 * Turns the text of an option's value into a number, a word's index, a level, a bit mask or a file
 * name, checked against the option's table row where that sets the limits. Each reader returns a
 * value that passed its checks or throws EUsageError quoting the option as written and the text.
 * Words are compared exactly, case included.
 */
#include "options/OptionValues.h"

#include <string_view>

#include "error/Errors.h"

int ReadNumber(const TOption& option, const std::string& written, const std::string& text)
{
    const auto fail = [&]() -> EUsageError {
        return EUsageError("option '" + written + "' needs a whole number from " + std::to_string(option.Min) +
                           " to " + std::to_string(option.Max) + ", not '" + text + "'");
    };
    if (text.empty())
        throw fail();
    // Testing against Max after each digit stops long input early, before `value` is multiplied
    // again: with Max 128, "1290" fails at 129. Leading zeros are accepted.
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

namespace {

// "a, b or c": the option's words.
std::string Either(const TOption& option)
{
    std::string words;
    for (size_t k = 0; k < option.Words.size(); ++k) {
        if (k > 0)
            words += k + 1 == option.Words.size() ? " or " : ", ";
        words += option.Words[k];
    }
    return words;
}

} // namespace

size_t ReadWord(const TOption& option, const std::string& written, const std::string& text)
{
    for (size_t k = 0; k < option.Words.size(); ++k)
        if (option.Words[k] == text)
            return k;
    throw EUsageError("option '" + written + "' needs " + Either(option) + ", not '" + text + "'");
}

TWordLevel ReadWordLevel(const TOption& option, const std::string& written, const std::string& text)
{
    // Without a colon this is npos, and substr then takes the whole text as the word.
    const size_t colon = text.find(':');
    size_t word = 0;
    while (word < option.Words.size() && option.Words[word] != std::string_view(text).substr(0, colon))
        ++word;
    if (word == option.Words.size())
        throw EUsageError("option '" + written + "' needs " + Either(option) + ", not '" + text + "'");
    // Levels runs parallel to Words, so the option must have an entry for each word.
    const TWordLevels& levels = option.Levels[word];
    if (colon == std::string::npos)
        return {word, levels.Default};
    const std::string level = text.substr(colon + 1);
    // -1 marks a bad or empty level and ends the loop; the range test refuses it as long as Min is
    // at least 0. With Max 22, "300" goes 3, 30, -1.
    int value = level.empty() ? -1 : 0;
    for (size_t i = 0; i < level.size() && value >= 0; ++i)
        value = level[i] < '0' || level[i] > '9' || value > levels.Max ? -1 : value * 10 + (level[i] - '0');
    if (value < levels.Min || value > levels.Max)
        throw EUsageError("option '" + written + "' needs a level from " + std::to_string(levels.Min) + " to " +
                          std::to_string(levels.Max) + " after '" + std::string(option.Words[word]) + ":', not '" +
                          text + "'");
    return {word, value};
}

uint32_t ReadWordList(const TOption& option, const std::string& written, const std::string& text)
{
    uint32_t bits = 0;
    // `<=` makes the empty word of an empty text, or after a final comma, be looked up too.
    for (size_t start = 0; start <= text.size();) {
        size_t end = text.find(',', start);
        if (end == std::string::npos)
            end = text.size();
        const std::string_view word = std::string_view(text).substr(start, end - start);
        size_t k = 0;
        while (k < option.Words.size() && option.Words[k] != word)
            ++k;
        if (k == option.Words.size())
            throw EUsageError("option '" + written + "' needs words of " + Either(option) +
                              " joined by commas, not '" + text + "'");
        // Words 0 and 2 give 1 | 4 = 5, and a repeated word changes nothing. An index must stay
        // below 32.
        bits |= uint32_t{1} << k;
        start = end + 1;
    }
    return bits;
}

// Returns a reference to the caller's `text`, which must outlive its use.
const std::string& ReadFileName(const std::string& written, const std::string& text)
{
    if (text.empty() || text == "-")
        throw EUsageError("option '" + written + "' needs a file name, not '" + text + "'");
    return text;
}
