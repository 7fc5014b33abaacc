/*
 * Copies the input first, so the early returns leave it whole, then cuts or left-pads that copy.
 */
#include "format/kelTools.h"

void PadToLength(const std::string& Source, int32_t Length, char PadChar, std::string& Result,
                 bool Cut)
{
    Result = Source;
    if (Length < 1)
        return;
    const auto length = static_cast<size_t>(Length);
    if (length == Source.size())
        return;
    if (length < Source.size()) {
        if (Cut)
            Result = Source.substr(0, length);
        return;
    }
    if (PadChar == '\0')
        PadChar = ' ';
    // "42" with Length 5 gets 3 pad characters.
    Result.insert(0, length - Source.size(), PadChar);
}
