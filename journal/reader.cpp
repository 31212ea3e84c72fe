#include "journal/reader.h"

#include "journal/error.h"
#include "journal/journal_file.h"
#include "journal/line_format.h"
#include "journal/value_json.h"

#include <fstream>
#include <istream>
#include <system_error>

namespace cc::journal {
namespace {

// One line and whether it ended in '\n'.
bool nextLine(std::istream& in, std::string& line, bool& complete)
{
    if (!std::getline(in, line))
        return false;
    complete = !in.eof();
    return true;
}

// Where a second journal begins after a damaged line: a sound header, or a
// sound row 1 (its header lost in the damaged line, as when a journal that
// ends in a torn line is joined with another).
bool startsAnotherJournal(const std::string& line)
{
    try {
        const Record record = parseLine(line);
        const auto* numbered = std::get_if<NumberedRow>(&record);
        return !numbered || numbered->number == 1;
    } catch (const BadRecord&) {
        return false;
    }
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
    std::string line;
    while (std::getline(in, line)) {
        ++count;
        if (!in.eof() && startsAnotherJournal(line))
            refuseJoined(name, lineNumber + count);
    }
    return count;
}

} // namespace

JournalContents readJournal(std::istream& in, const std::string& name)
{
    std::string line;
    bool complete = false;
    if (!nextLine(in, line, complete))
        throw JournalError("the journal " + name + " is empty: its run stopped before writing to the database");
    if (!complete)
        throw JournalError("the journal " + name
                           + " ends inside its header: its run stopped before writing to the database");

    JournalContents contents;
    try {
        Record first = parseLine(line);
        if (!std::holds_alternative<Header>(first))
            throw BadRecord("it is a row, not the header");
        contents.header = std::get<Header>(std::move(first));
    } catch (const BadRecord& e) {
        throw JournalError("the journal " + name + " has no sound header: line 1 is no journal header (" + e.what()
                           + ")");
    }

    std::size_t lineNumber = 1;
    while (nextLine(in, line, complete)) {
        ++lineNumber;
        try {
            if (!complete)
                throw BadRecord("it is cut short");
            Record record = parseLine(line);
            auto* numbered = std::get_if<NumberedRow>(&record);
            if (!numbered)
                refuseJoined(name, lineNumber);
            if (numbered->number != contents.rows.size() + 1)
                throw BadRecord("row " + std::to_string(numbered->number) + " where row "
                                + std::to_string(contents.rows.size() + 1) + " belongs");
            contents.rows.push_back(std::move(numbered->row));
        } catch (const BadRecord& e) {
            contents.damage = Damage{lineNumber, e.what(), !complete, countRest(in, name, lineNumber)};
            break;
        }
    }
    if (in.bad())
        throw JournalError("cannot read the journal " + name);
    return contents;
}

namespace {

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

} // namespace

JournalContents readJournal(const std::filesystem::path& path)
{
    // A pipe would hold the undo until its writer ends, a device such as
    // /dev/zero would be read without end: only a regular file is a journal.
    std::error_code statusError;
    const auto status = std::filesystem::status(path, statusError); // through links
    if (!statusError && std::filesystem::exists(status) && !std::filesystem::is_regular_file(status))
        throw JournalError("the journal " + displayName(path) + " is " + notRegular(status.type())
                           + ", not a regular file: nothing was read from it");
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        std::error_code error;
        const bool missing = !std::filesystem::exists(path, error) && !error;
        throw JournalError("cannot open the journal " + displayName(path) + (missing ? ": it does not exist" : ""));
    }
    return readJournal(in, displayName(path));
}

std::string damageWarning(const std::string& name, const Damage& d)
{
    std::string text = "journal " + name + ": line " + std::to_string(d.line);
    if (d.incomplete)
        return text + " is incomplete (its run stopped while writing it) and is ignored";
    text += " is damaged (" + d.reason + ")";
    if (d.linesAfter == 0)
        return text + " and is ignored";
    return text + "; it and the " + std::to_string(d.linesAfter)
           + (d.linesAfter == 1 ? " line after it are ignored" : " lines after it are ignored");
}

} // namespace cc::journal
