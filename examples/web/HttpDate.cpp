/*
 * Turns seconds since 1970 into an HTTP date and back, in UTC throughout. Parsing tries three
 * layouts in turn, and the first that matches the whole text fills the same fields, which are
 * range-checked and then counted as days and seconds. The names come from fixed English tables, so
 * the locale does not change them.
 */
#include "HttpDate.h"

#include <cstdio>
#include <cstring>
#include <ctime>

namespace {

const char* const Days[] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
const char* const Months[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                              "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};

// Zero-based and case-sensitive; the -1 for an unknown name is turned away by Valid.
int MonthOf(const char* name)
{
    for (int m = 0; m < 12; ++m)
        if (std::strncmp(name, Months[m], 3) == 0)
            return m;
    return -1;
}

// Days from 1970-01-01 to the given date of the proleptic Gregorian
// calendar (Howard Hinnant's algorithm), free of the time zone.
int64_t DaysFromCivil(int64_t y, int m, int d)
{
    // The year is counted from March, which puts the leap day last. For 1994-11-06, era is 4, yoe
    // 394, doy 250 and doe 144155, giving day 9075.
    y -= m <= 2;
    const int64_t era = (y >= 0 ? y : y - 399) / 400;
    const int64_t yoe = y - era * 400;
    const int64_t doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + doe - 719468;
}

bool Valid(int year, int month, int day, int hour, int minute, int second)
{
    // Second 60 admits a leap second, which counts as the first second of the next minute.
    return year >= 1900 && month >= 0 && day >= 1 && day <= 31 && hour >= 0 && hour < 24 && minute >= 0 &&
           minute < 60 && second >= 0 && second <= 60;
}

} // namespace

std::string FormatHttpDate(int64_t seconds)
{
    const std::time_t t = static_cast<std::time_t>(seconds);
    std::tm tm{};
    gmtime_r(&t, &tm);
    char text[40];
    std::snprintf(text, sizeof text, "%s, %02d %s %04d %02d:%02d:%02d GMT", Days[tm.tm_wday], tm.tm_mday,
                  Months[tm.tm_mon], tm.tm_year + 1900, tm.tm_hour, tm.tm_min, tm.tm_sec);
    return text;
}

bool ParseHttpDate(const char* text, int64_t& seconds)
{
    char weekday[16] = {}, month[4] = {};
    // The %n is not among the 7 conversions counted and is stored only once the text before it has
    // matched. Without "GMT", used stays 0 and text[used] is not the end.
    int day = 0, year = 0, hour = 0, minute = 0, second = 0, used = 0;
    // IMF-fixdate: "Sun, 06 Nov 1994 08:49:37 GMT"
    if (std::sscanf(text, "%3[A-Za-z], %2d %3s %4d %2d:%2d:%2d GMT%n", weekday, &day, month, &year, &hour, &minute,
                    &second, &used) == 7 &&
        text[used] == '\0') {
    // RFC 850: "Sunday, 06-Nov-94 08:49:37 GMT"; a two-digit year of 70
    // or more is of the 1900s.
    } else if (std::sscanf(text, "%15[A-Za-z], %2d-%3s-%2d %2d:%2d:%2d GMT%n", weekday, &day, month, &year, &hour,
                           &minute, &second, &used) == 7 &&
               text[used] == '\0') {
        // 94 becomes 1994 and 69 becomes 2069.
        year += year < 70 ? 2000 : 1900;
    // asctime: "Sun Nov  6 08:49:37 1994"
    } else if (std::sscanf(text, "%3[A-Za-z] %3s %2d %2d:%2d:%2d %4d%n", weekday, month, &day, &hour, &minute,
                           &second, &year, &used) == 7 &&
               text[used] == '\0') {
    } else {
        return false;
    }
    const int m = MonthOf(month);
    if (!Valid(year, m, day, hour, minute, second))
        return false;
    // Assigned only on success, so a refused date leaves the caller's value alone.
    seconds = DaysFromCivil(year, m + 1, day) * 86400 + hour * 3600 + minute * 60 + second;
    return true;
}
