// The journal's Windows file calls under Wine (testbench/windows-build.sh):
// a journal made in a folder whose name is not ASCII, written, flushed and
// read back exactly; made twice or in a missing folder, refused. Prints
// what differs and exits 1; exits 0 when all holds.
#include "journal/error.h"
#include "journal/file_name.h"
#include "journal/reader.h"
#include "journal/writer.h"

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

namespace {

using namespace cc::journal;

// Counts failed checks; main turns any count above zero into exit status 1.
int failures = 0;

// Prints and counts instead of stopping, so one run reports every difference rather than only the
// first.
void expect(bool holds, const std::string& what)
{
    if (!holds) {
        std::printf("journal smoke: %s\n", what.c_str());
        ++failures;
    }
}

// Gives the JournalError text when making a writer for path throws, else "created"; a writer that
// succeeds is destroyed at once, and its file stays behind.
std::string createError(const std::filesystem::path& path, const Header& header)
{
    try {
        JournalWriter writer(path, header);
    } catch (const JournalError& e) {
        return e.what();
    }
    return "created";
}

} // namespace

int main()
{
    using namespace std::chrono;
    const std::filesystem::path folder = std::filesystem::current_path() / std::u8string(u8"journal-smoke-\u010D");
    // Clearing first means a folder left by an interrupted run cannot make the first create report
    // that the file already exists.
    std::filesystem::remove_all(folder);
    std::filesystem::create_directory(folder);

    std::string all;
    // All 256 byte values, NUL and control bytes included, so the text round trip covers every
    // byte.
    for (int b = 0; b < 256; ++b)
        all.push_back(static_cast<char>(b));
    Header header;
    // The last byte is not ASCII; the expected default name shows it turned into "_".
    header.dataSource = "Trelun\xE8";
    header.userName = "sa";
    header.from = "^@";
    header.to = "\xC8\x8E";
    header.started = sys_days(year(2026) / 12 / 14) + hours(10) + minutes(23);
    header.program = "journal-smoke";
    // The first row holds every byte as text, and again with CR LF added; the second has a NULL
    // key, a wide value with a surrogate pair followed by an unpaired surrogate, and an empty wide
    // value.
    const std::vector<RowRecord> rows = {
        {"t", {{"id", textValue("1")}}, {{"c", textValue(all), textValue(all + "\r\n")}}},
        {"t", {{"id", nullValue(Kind::Text)}}, {{"w", wideValue(u"\U0001F600\xD800"), wideValue(u"")}}},
    };

    const auto path = defaultJournalPath(folder, header.dataSource, header.started);
    expect(path.filename() == "codeconvert-Trelun_-20261214T102300Z.journal.jsonl", "default name");
    try {
        JournalWriter writer(path, header);
        for (const auto& row : rows)
            writer.append(row);
        // Synced inside the try, so a failure here is reported like one in the constructor or in
        // append.
        writer.sync();
    } catch (const JournalError& e) {
        expect(false, e.what());
    }
    // Read in its own try, so a read failure is still reported after a write failure was.
    try {
        const JournalContents read = readJournal(path);
        expect(read.header == header, "the header read back differs");
        expect(read.rows == rows, "the rows read back differ");
        expect(!read.damage, "damage reported in a sound journal");
    } catch (const JournalError& e) {
        expect(false, e.what());
    }

    const std::string again = createError(path, header);
    // Creating over an existing journal must fail rather than overwrite it.
    expect(again.ends_with(": the file already exists"), "made twice: " + again);
    const std::string missing = createError(folder / "missing" / "j.jsonl", header);
    expect(missing.ends_with(" does not exist"), "missing folder: " + missing);

    std::filesystem::remove_all(folder);
    if (failures == 0)
        std::printf("journal smoke: ok\n");
    return failures == 0 ? 0 : 1;
}
