/*
 * Reads journals back for undo, one line at a time through readLine. walk is the single loop
 * behind all readers: it checks the header, then rows in sequence up to the end record or the
 * first unsound line, which it records as Damage along with a count of the lines after it.
 * readJournal keeps the rows, readJournalEnd only counts them, and JournalIndex keeps each row's
 * offset and value sizes so it can seek back later. readJournalEnd tries quickEnd first and falls
 * back to walk when that gives nothing.
 */
#include "journal/reader.h"

#include "journal/end_scan.h"
#include "journal/error.h"
#include "journal/journal_file.h"
#include "journal/line_format.h"
#include "journal/line_stream.h"
#include "journal/value_json.h"

#include <fstream>
#include <functional>
#include <istream>
#include <system_error>

namespace cc::journal {
namespace {

// Where a second journal begins after a damaged line: a sound header, or a
// sound row 1 (its header lost in the damaged line, as when a journal that
// ends in a torn line is joined with another).
bool startsAnotherJournal(const Record& record)
{
    const auto* numbered = std::get_if<NumberedRow>(&record);
    return std::holds_alternative<Header>(record) || (numbered && numbered->number == 1);
}

[[noreturn]] void refuseJoined(const std::string& name, std::size_t lineNumber)
{
    throw JournalError("the journal " + name + " holds a second journal from line " + std::to_string(lineNumber)
                       + " on (two journals joined into one file): nothing is undone from it. Undo each run from "
                         "its own journal");
}

// The lines after a damaged one, read only to be counted; a second journal
// among them is refused all the same.
std::size_t countRest(std::istream& in, const std::string& name, std::size_t lineNumber)
{
    std::size_t count = 0;
    for (;;) {
        LineRead read;
        try {
            const Record record = readLine(in, read, false);
            // Only a complete line counts as a second journal; its number is the damaged line's
            // plus the lines counted so far plus one.
            if (read.complete && startsAnotherJournal(record))
                refuseJoined(name, lineNumber + count + 1);
        } catch (const BadRecord&) {
        }
        // The stream's end also raises BadRecord (too short), so read.any is what stops the count.
        if (!read.any)
            return count;
        ++count;
    }
}

// Nothing follows the end record; a line that does is damage (a second
// journal joined there is refused).
void afterEnd(std::istream& in, const std::string& name, std::size_t lineNumber, JournalContents& contents)
{
    LineRead line;
    try {
        const Record record = readLine(in, line, false);
        if (line.complete && startsAnotherJournal(record))
            refuseJoined(name, lineNumber);
    } catch (const BadRecord&) {
    }
    // Any byte after the end record is damage; lineNumber here is already the line after the end
    // record.
    if (line.any)
        contents.damage
            = Damage{lineNumber, "it follows the end record", !line.complete, countRest(in, name, lineNumber)};
}

using RowSink = std::function<void(NumberedRow&& row, std::uint64_t offset, std::vector<std::size_t>&& sizes)>;

// The header, then each sound row in order up to the first line that is
// not one; every line is read piece by piece (journal/line_stream.h).
JournalContents walk(std::istream& in, const std::string& name, bool keepValues, const RowSink& sink)
{
    JournalContents contents;
    LineRead read;
    try {
        // Read without decoding values. A torn first line throws with an empty reason, which is
        // never shown, since the catch reports it as ending inside the header.
        Record first = readLine(in, read, false);
        if (!read.complete)
            throw BadRecord("");
        if (!std::holds_alternative<Header>(first))
            throw BadRecord("it is a row, not the header");
        contents.header = std::get<Header>(std::move(first));
    } catch (const BadRecord& e) {
        if (!read.any)
            throw JournalError("the journal " + name + " is empty: its run stopped before writing to the database");
        if (!read.complete)
            throw JournalError("the journal " + name
                               + " ends inside its header: its run stopped before writing to the database");
        throw JournalError("the journal " + name + " has no sound header: line 1 is no journal header (" + e.what()
                           + ")");
    }

    // offset is where the current line begins. It advances only past sound rows, so it ends as
    // soundBytes.
    std::uint64_t offset = read.bytes;
    std::size_t lineNumber = 1, rows = 0;
    for (;;) {
        ++lineNumber;
        LineRead line;
        try {
            Record record = readLine(in, line, keepValues);
            if (!line.complete)
                throw BadRecord("it is cut short");
            if (const auto* end = std::get_if<End>(&record)) {
                // The end record must count exactly the rows before it, or it becomes the damaged
                // line.
                if (end->rows != rows)
                    throw BadRecord("the end record counts " + std::to_string(end->rows) + " rows where "
                                    + std::to_string(rows) + " come before it");
                contents.end = *end;
                // The end record stops the walk before offset advances, so soundBytes excludes its
                // bytes.
                afterEnd(in, name, lineNumber + 1, contents);
                break;
            }
            auto* numbered = std::get_if<NumberedRow>(&record);
            // Neither row nor end leaves a header: a second journal, refused whole.
            if (!numbered)
                refuseJoined(name, lineNumber);
            if (numbered->number != rows + 1)
                throw BadRecord("row " + std::to_string(numbered->number) + " where row " + std::to_string(rows + 1)
                                + " belongs");
            ++rows;
            sink(std::move(*numbered), offset, std::move(line.valueSizes));
        } catch (const BadRecord& e) {
            // No byte at all: the journal ends without an end record, a case endMissing judges
            // from the header.
            if (!line.any)
                break; // the end
            contents.damage = Damage{lineNumber, e.what(), !line.complete, countRest(in, name, lineNumber)};
            break;
        }
        offset += line.bytes;
    }
    contents.soundBytes = offset;
    // A read error refuses the journal, unlike damage, which only truncates it.
    if (in.bad())
        throw JournalError("cannot read the journal " + name);
    return contents;
}

// What a path that is no regular file names, for the refusal.
const char* notRegular(std::filesystem::file_type type)
{
    switch (type) {
    case std::filesystem::file_type::directory: return "a folder";
    case std::filesystem::file_type::fifo: return "a pipe";
    case std::filesystem::file_type::character:
    case std::filesystem::file_type::block: return "a device";
    case std::filesystem::file_type::socket: return "a socket";
    default: return "not a regular file";
    }
}

std::ifstream openJournal(const std::filesystem::path& path)
{
    // A pipe would hold the undo until its writer ends, a device such as
    // /dev/zero would be read without end: only a regular file is a journal.
    std::error_code statusError;
    const auto status = std::filesystem::status(path, statusError); // through links
    // A status error or a missing path falls through to the open below, which reports it.
    if (!statusError && std::filesystem::exists(status) && !std::filesystem::is_regular_file(status))
        throw JournalError("the journal " + displayName(path) + " is " + notRegular(status.type())
                           + ", not a regular file: nothing was read from it");
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        std::error_code error;
        // Called missing only when exists answers no without an error; otherwise the message gives
        // no cause.
        const bool missing = !std::filesystem::exists(path, error) && !error;
        throw JournalError("cannot open the journal " + displayName(path) + (missing ? ": it does not exist" : ""));
    }
    return in;
}

} // namespace

JournalContents readJournal(std::istream& in, const std::string& name)
{
    std::vector<RowRecord> rows;
    JournalContents contents
        = walk(in, name, true, [&rows](NumberedRow&& row, std::uint64_t, std::vector<std::size_t>&&) {
              rows.push_back(std::move(row.row));
          });
    contents.rows = std::move(rows);
    return contents;
}

JournalContents readJournal(const std::filesystem::path& path)
{
    std::ifstream in = openJournal(path);
    return readJournal(in, displayName(path));
}

// The header, then the rows by their checksums alone; the last row read
// whole for its table. Anything else is read the thorough way below.
std::optional<JournalEnd> quickEnd(std::ifstream& in)
{
    JournalEnd end;
    LineRead first;
    try {
        Record header = readLine(in, first, false);
        if (!first.complete || !std::holds_alternative<Header>(header))
            return std::nullopt;
        end.header = std::get<Header>(std::move(header));
    } catch (const BadRecord&) {
        return std::nullopt;
    }
    const auto scanned = scanRows(in, first.bytes);
    if (!scanned)
        return std::nullopt;
    end.rows = scanned->rows;
    end.soundBytes = scanned->soundBytes;
    if (scanned->tornLastLine)
        end.damage = Damage{static_cast<std::size_t>(scanned->rows + 2), "it is cut short", true, 0};
    if (scanned->rows > 0) {
        // Cleared because the scan may have left the stream at its end, which would make seekg
        // fail.
        in.clear();
        in.seekg(static_cast<std::streamoff>(scanned->lastRowAt));
        LineRead last;
        try {
            // Values are only checked, not decoded: the table is all that is wanted.
            Record record = readLine(in, last, false);
            auto* numbered = std::get_if<NumberedRow>(&record);
            if (!numbered || !last.complete)
                return std::nullopt;
            end.lastTable = std::move(numbered->row.table);
        } catch (const BadRecord&) {
            return std::nullopt;
        }
    }
    return end;
}

JournalEnd readJournalEnd(const std::filesystem::path& path)
{
    std::ifstream in = openJournal(path);
    if (auto quick = quickEnd(in))
        return std::move(*quick);
    // quickEnd moved the stream and may have ended it, so it is cleared and rewound before the
    // full walk.
    in.clear();
    in.seekg(0);
    JournalEnd end;
    JournalContents contents
        = walk(in, displayName(path), false, [&end](NumberedRow&& row, std::uint64_t, std::vector<std::size_t>&&) {
              ++end.rows;
              if (row.row.table != end.lastTable)
                  end.lastTable = std::move(row.row.table);
          });
    end.header = std::move(contents.header);
    end.soundBytes = contents.soundBytes;
    end.damage = std::move(contents.damage);
    return end;
}

// in_ is declared before name_ and opened first. The walk then reads it to the end, keeping only
// offsets and value sizes, so no row's values stay held.
JournalIndex::JournalIndex(const std::filesystem::path& path) : in_(openJournal(path)), name_(displayName(path))
{
    JournalContents contents
        = walk(in_, name_, false, [this](NumberedRow&&, std::uint64_t offset, std::vector<std::size_t>&& sizes) {
              lines_.push_back({offset, std::move(sizes)});
          });
    header_ = std::move(contents.header);
    damage_ = std::move(contents.damage);
    end_ = std::move(contents.end);
}

RowRecord JournalIndex::row(std::size_t n)
{
    // at raises std::out_of_range when n is not below rows().
    const Line& line = lines_.at(n);
    // Cleared because the walk, or a previous row, may have left eof or fail set, which would stop
    // the seek.
    in_.clear();
    in_.seekg(static_cast<std::streamoff>(line.offset));
    LineRead read;
    try {
        // Values are decoded with the walk's sizes reserved up front; the line must be complete
        // and still carry number n + 1.
        Record record = readLine(in_, read, true, &line.valueSizes);
        auto* numbered = std::get_if<NumberedRow>(&record);
        if (read.complete && numbered && numbered->number == n + 1)
            return std::move(numbered->row);
    } catch (const BadRecord&) {
    }
    throw JournalError("the journal " + name_ + " changed while it was read: row " + std::to_string(n + 1)
                       + " is no longer where it was, or no longer sound");
}

std::string damageWarning(const std::string& name, const Damage& d)
{
    std::string text = "journal " + name + ": line " + std::to_string(d.line);
    // A torn line gets no reason and no count: it can only end the stream, so nothing follows it.
    if (d.incomplete)
        return text + " is incomplete (its run stopped while writing it) and is ignored";
    text += " is damaged (" + d.reason + ")";
    if (d.linesAfter == 0)
        return text + " and is ignored";
    return text + "; it and the " + std::to_string(d.linesAfter)
           + (d.linesAfter == 1 ? " line after it are ignored" : " lines after it are ignored");
}

} // namespace cc::journal
