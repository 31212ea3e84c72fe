/*
 * Converts journal times between std::chrono::sys_seconds and fixed-width UTC text. Both
 * formatters split the time into calendar and clock parts with partsOf and print them through one
 * snprintf pattern. parseIsoUtc checks the twenty-character layout, reads each field with digits,
 * and lets year_month_day reject dates that do not exist.
 */
#include "journal/utc_time.h"

#include <cstdio>

namespace cc::journal {
namespace {

struct Parts {
    int year;
    unsigned month, day;
    long hours, minutes, seconds;
};

Parts partsOf(std::chrono::sys_seconds time)
{
    using namespace std::chrono;
    // floor rounds toward the earlier day, also before 1970, so time - day lies in [0, 86400):
    // 2026-12-14T10:23:00Z splits into the day 2026-12-14 and the clock 10:23:00.
    const auto day = floor<days>(time);
    const year_month_day date{day};
    const hh_mm_ss clock{time - day};
    return {int(date.year()),
            unsigned(date.month()),
            unsigned(date.day()),
            long(clock.hours().count()),
            long(clock.minutes().count()),
            long(clock.seconds().count())};
}

// Only years 0000 to 9999 have four digits; later ones are no journal's.
std::string format(std::chrono::sys_seconds time, const char* pattern)
{
    const Parts p = partsOf(time);
    char buffer[40];
    std::snprintf(buffer, sizeof buffer, pattern, p.year, p.month, p.day, p.hours, p.minutes, p.seconds);
    return buffer;
}

// Reads text[from, from + count) with no bounds check: callers pass positions inside a text whose
// length they have already checked.
bool digits(std::string_view text, std::size_t from, std::size_t count, int& value)
{
    value = 0;
    for (std::size_t i = from; i < from + count; ++i) {
        if (text[i] < '0' || text[i] > '9')
            return false;
        value = value * 10 + (text[i] - '0');
    }
    return true;
}

} // namespace

std::string isoUtc(std::chrono::sys_seconds time) { return format(time, "%04d-%02u-%02uT%02ld:%02ld:%02ldZ"); }

std::string basicUtc(std::chrono::sys_seconds time) { return format(time, "%04d%02u%02uT%02ld%02ld%02ldZ"); }

std::optional<std::chrono::sys_seconds> parseIsoUtc(std::string_view text)
{
    using namespace std::chrono;
    // 0123456789...
    // 2026-12-14T10:23:00Z
    if (text.size() != 20 || text[4] != '-' || text[7] != '-' || text[10] != 'T' || text[13] != ':' || text[16] != ':'
        || text[19] != 'Z')
        return std::nullopt;
    int y = 0, mo = 0, d = 0, h = 0, mi = 0, s = 0;
    if (!digits(text, 0, 4, y) || !digits(text, 5, 2, mo) || !digits(text, 8, 2, d) || !digits(text, 11, 2, h)
        || !digits(text, 14, 2, mi) || !digits(text, 17, 2, s))
        return std::nullopt;
    const year_month_day date{year(y), month(unsigned(mo)), day(unsigned(d))};
    // date.ok() turns away dates such as 2026-02-30; a second of 60 is refused as well.
    if (!date.ok() || h > 23 || mi > 59 || s > 59)
        return std::nullopt;
    return sys_days(date) + hours(h) + minutes(mi) + seconds(s);
}

} // namespace cc::journal
