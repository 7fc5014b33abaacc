// General string helpers.
#pragma once

#include <cstdint>
#include <string>

// Brings `Source` to `Length` characters by putting `PadChar` in front of it
// (NUL stands for a space). A longer `Source` is cut to its first `Length`
// characters when `Cut` is true and kept whole otherwise. A `Length` below 1
// leaves it as it is.
void PadToLength(const std::string& Source, int32_t Length, char PadChar, std::string& Result,
                 bool Cut);
