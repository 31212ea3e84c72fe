/*
 * Parses the --stop-at and --max-duration values and turns them into one deadline. A clock time
 * becomes its next local occurrence through mktime, and a duration is added to the start. Deadline
 * keeps the earlier of the two. Malformed text raises UsageError quoting it.
 */
#include "cli/deadline.h"

#include "cli/options.h"

#include <cctype>
#include <charconv>
#include <ctime>

namespace cc::cli {
namespace {

// Empty text counts as not digits, so a missing part of HH:MM is refused.
bool digitsOnly(std::string_view s)
{
    for (char c : s)
        if (!std::isdigit(static_cast<unsigned char>(c)))
            return false;
    return !s.empty();
}

std::tm localTm(std::time_t t)
{
#ifdef _WIN32
    return *std::localtime(&t); // the Windows C runtime keeps its result per thread
#else
    std::tm tm{};
    localtime_r(&t, &tm);
    return tm;
#endif
}

} // namespace

int parseClockTime(const std::string& text)
{
    const auto refuse = [&]() -> int {
        throw UsageError("--stop-at needs a local time HH:MM from 00:00 to 23:59 (not \"" + text + "\")");
    };
    if (text.size() != 5 || text[2] != ':' || !digitsOnly(text.substr(0, 2)) || !digitsOnly(text.substr(3)))
        return refuse();
    const int hours = std::stoi(text.substr(0, 2)), minutes = std::stoi(text.substr(3));
    if (hours > 23 || minutes > 59)
        return refuse();
    // For example "07:30" gives 7 * 60 + 30 = 450.
    return hours * 60 + minutes;
}

std::chrono::seconds parseDuration(const std::string& text)
{
    const auto refuse = [&]() -> std::chrono::seconds {
        throw UsageError("--max-duration needs a time such as 90m, 2h or 1h30m, from 1s to 7 days (not \"" + text
                         + "\")");
    };
    long long total = 0;
    std::size_t at = 0;
    const std::string units = "hms";
    std::size_t nextUnit = 0; // h, then m, then s
    while (at < text.size()) {
        std::size_t end = at;
        while (end < text.size() && std::isdigit(static_cast<unsigned char>(text[end])))
            ++end;
        // A number with no unit after it, a unit with no number, or more than nine digits is
        // refused; nine digits keep n * 3600 well within long long.
        if (end == at || end == text.size() || end - at > 9)
            return refuse();
        // Searching from nextUnit refuses repeats and a wrong order: in "30m1h" the h is looked
        // for only after m, and it is not found.
        const std::size_t unit = units.find(text[end], nextUnit);
        if (unit == std::string::npos)
            return refuse();
        long long n = 0;
        std::from_chars(text.data() + at, text.data() + end, n);
        // "1h30m" adds 3600, then 1800, giving 5400 seconds.
        total += n * (unit == 0 ? 3600 : unit == 1 ? 60 : 1);
        nextUnit = unit + 1;
        at = end + 1;
    }
    if (total < 1 || total > 7 * 24 * 3600)
        return refuse();
    return std::chrono::seconds(total);
}

std::chrono::system_clock::time_point nextLocalTime(int minutes, std::chrono::system_clock::time_point now)
{
    const std::time_t t = std::chrono::system_clock::to_time_t(now);
    // Each try starts again from today's date plus `day` days; mktime normalises an overflowing
    // tm_mday into the next month. A failed mktime or a candidate before `now` moves on to the
    // next day.
    for (int day = 0; day < 3; ++day) {
        std::tm tm = localTm(t);
        tm.tm_mday += day;
        tm.tm_hour = minutes / 60;
        tm.tm_min = minutes % 60;
        tm.tm_sec = 0;
        tm.tm_isdst = -1; // the zone's own rule on that day
        const std::time_t candidate = std::mktime(&tm);
        if (candidate != static_cast<std::time_t>(-1) && std::chrono::system_clock::from_time_t(candidate) >= now)
            return std::chrono::system_clock::from_time_t(candidate);
    }
    return now; // not reached: a local time recurs every day
}

std::string localTimeText(std::chrono::system_clock::time_point moment)
{
    const std::tm tm = localTm(std::chrono::system_clock::to_time_t(moment));
    char text[32];
    std::strftime(text, sizeof text, "%Y-%m-%d %H:%M:%S", &tm);
    return text;
}

Deadline::Deadline(std::optional<int> stopAt, std::optional<std::chrono::seconds> maxDuration,
                   std::chrono::system_clock::time_point now)
{
    if (stopAt)
        at_ = nextLocalTime(*stopAt, now);
    if (maxDuration) {
        const auto end = now + *maxDuration;
        // With both options the earlier moment wins; with only one, that one is kept.
        if (!at_ || end < *at_)
            at_ = end;
    }
}

} // namespace cc::cli
