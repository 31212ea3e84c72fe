#pragma once
// Times of the journal, in UTC to the second: ISO 8601 in the header, its
// basic form in file names. Computed with the calendar of <chrono>, so the
// same on every platform (no gmtime_r / gmtime_s).

#include <chrono>
#include <optional>
#include <string>
#include <string_view>

namespace cc::journal {

// "2026-12-14T10:23:00Z"
std::string isoUtc(std::chrono::sys_seconds time);
// "20261214T102300Z"
std::string basicUtc(std::chrono::sys_seconds time);
// The inverse of isoUtc; no value for any other text or a date that does not exist.
std::optional<std::chrono::sys_seconds> parseIsoUtc(std::string_view text);

} // namespace cc::journal
