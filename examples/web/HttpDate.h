// HTTP dates (RFC 9110 section 5.6.7): Last-Modified's IMF-fixdate, and
// the three forms an If-Modified-Since may take.
#pragma once

#include <cstdint>
#include <string>

// "Sun, 06 Nov 1994 08:49:37 GMT" for `seconds` since 1970.
std::string FormatHttpDate(int64_t seconds);

// Reads an IMF-fixdate, an RFC 850 date or an asctime() date into
// `seconds`; false for anything else.
bool ParseHttpDate(const char* text, int64_t& seconds);
