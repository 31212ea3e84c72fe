// The default journal name and the journal's UTC times.
#include "journal/file_name.h"
#include "journal/utc_time.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using namespace cc::journal;
using namespace std::chrono;

// The fixed start time, 2026-12-14 10:23:07 UTC. Its basic form 20261214T102307Z ends every
// expected name below.
const sys_seconds kStart = sys_days(year(2026) / 12 / 14) + hours(10) + minutes(23) + seconds(7);

// The expected names follow codeconvert-<source>-<basic UTC>.journal.jsonl. Letters, digits, dot,
// underscore and hyphen stay, and any other byte becomes one underscore, so "/\xE8:*?" gives five.
// An empty source drops its part and its hyphen, and 100 characters are cut to 64.
TEST(JournalFileName, DataSourceAndStartInSafeCharacters)
{
    const struct {
        std::string dataSource;
        std::string name;
    } cases[] = {
        {"TrelunDemo", "codeconvert-TrelunDemo-20261214T102307Z.journal.jsonl"},
        {"a.b_c-D9", "codeconvert-a.b_c-D9-20261214T102307Z.journal.jsonl"},
        {"Trelun Demo/\xE8:*?", "codeconvert-Trelun_Demo_____-20261214T102307Z.journal.jsonl"},
        {"..\\..", "codeconvert-.._..-20261214T102307Z.journal.jsonl"},
        {"", "codeconvert-20261214T102307Z.journal.jsonl"},
        {std::string(100, 'a'), "codeconvert-" + std::string(64, 'a') + "-20261214T102307Z.journal.jsonl"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.dataSource);
        const auto path = defaultJournalPath("some/folder", c.dataSource, kStart);
        EXPECT_EQ(path.filename().string(), c.name);
        // Only the file name is built: the folder comes back exactly as given.
        EXPECT_EQ(path.parent_path(), std::filesystem::path("some/folder"));
    }
}

// Each case checks both printed forms and that parsing the ISO form gives the same time back. The
// epoch and the last second of a leap day are among them.
TEST(JournalTime, FormatsInUtc)
{
    const struct {
        sys_seconds time;
        const char* iso;
        const char* basic;
    } cases[] = {
        {kStart, "2026-12-14T10:23:07Z", "20261214T102307Z"},
        {sys_seconds{}, "1970-01-01T00:00:00Z", "19700101T000000Z"},
        {sys_days(year(2024) / 2 / 29) + hours(23) + minutes(59) + seconds(59), "2024-02-29T23:59:59Z",
         "20240229T235959Z"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(isoUtc(c.time), c.iso);
        EXPECT_EQ(basicUtc(c.time), c.basic);
        EXPECT_EQ(parseIsoUtc(c.iso), c.time) << c.iso;
    }
}

// Impossible dates and times, a blank for T, no or another zone, a one-digit field, a trailing
// blank, a sign and empty text all give an empty optional.
TEST(JournalTime, ReadsNothingButItsOwnForm)
{
    for (const char* text : {"2026-02-30T00:00:00Z", "2026-13-01T00:00:00Z", "2026-12-14T24:00:00Z",
                             "2026-12-14T10:60:00Z", "2026-12-14 10:23:07Z", "2026-12-14T10:23:07",
                             "2026-12-14T10:23:07+01:00", "2026-12-14T10:23:7Z ", "+026-12-14T10:23:07Z", ""})
        EXPECT_FALSE(parseIsoUtc(text).has_value()) << text;
}

} // namespace
