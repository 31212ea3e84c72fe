/*
 * Writes a change script and its undo side by side. Each row change is appended at once to two
 * body files beside the target. Rows are grouped into numbered transactions of at most groupRows
 * rows; a group opens on a row and closes when full, at a new table, or at finish. finish must be
 * called once, after all rows: it writes each script as header, body and closing summary through a
 * .part file that is then renamed into place. The header reports counts gathered while rows were
 * written, and until finish succeeds the destructor deletes every part file.
 */
#include "script/script_writer.h"

#include "script/literal.h"
#include "script/statements.h"
#include "text/ascii.h"

#include <stdexcept>

namespace cc::script {

namespace {

std::filesystem::path withSuffix(const std::filesystem::path& path, const char* suffix)
{
    std::filesystem::path out = path;
    out += suffix;
    return out;
}

void open(std::ofstream& file, const std::filesystem::path& path)
{
    file.open(path, std::ios::binary | std::ios::trunc);
    if (!file)
        throw std::runtime_error("cannot make " + path.string());
}

std::string listed(Dialect dialect, const std::vector<std::string>& names)
{
    std::string out;
    for (const auto& n : names)
        out += (out.empty() ? "\"" : ", \"") + commentText(dialect, n) + "\"";
    return out.empty() ? "(none)" : out;
}

// How the script is run, and what the client must be told of its bytes.
const char* howToRun(Dialect dialect)
{
    switch (dialect) {
    case Dialect::PostgreSQL: return "psql -X -h HOST -U USER -d DATABASE -f FILE (it sets client_encoding itself)";
    case Dialect::SQLite: return "sqlite3 DATABASE-FILE < FILE (SQLite stores the bytes as they stand)";
    case Dialect::TSql:
        return "sqlcmd -S SERVER -d DATABASE -f 1250 -i FILE (code page 1250: the file's bytes are Windows-1250)";
    }
    return "";
}

} // namespace

ScriptWriter::ScriptWriter(std::filesystem::path path, Dialect dialect, int groupRows)
    : path_(std::move(path)),
      dialect_(dialect),
      groupRows_(std::max(groupRows, 1)),
      body_(withSuffix(path_, ".body.part")),
      undoBody_(withSuffix(undoPath(path_), ".body.part"))
{
    // If the undo body cannot be made, the forward body already made is deleted before the error
    // is rethrown.
    try {
        open(forward_, body_);
        open(backward_, undoBody_);
    } catch (...) {
        removeParts();
        throw;
    }
}

ScriptWriter::~ScriptWriter()
{
    // A writer dropped before finish leaves no half-written files behind.
    if (!finished_)
        removeParts();
}

std::filesystem::path ScriptWriter::undoPath(const std::filesystem::path& path)
{
    return withSuffix(path, ".undo.sql");
}

void ScriptWriter::removeParts() noexcept
{
    // The streams are closed before removal so the files are no longer held open. Removal errors
    // are ignored, since this also runs from the destructor.
    forward_.close();
    backward_.close();
    std::error_code ignored;
    for (const auto& p : {body_, undoBody_, withSuffix(path_, ".part"), withSuffix(undoPath(path_), ".part")})
        std::filesystem::remove(p, ignored);
}

void ScriptWriter::beginTable(const std::string& line)
{
    // A group never spans two tables. The flag is reset so that this table counts once in
    // tablesChanged_, on its first row.
    endGroup();
    tableChanged_ = false;
    const std::string comment = "\n-- Table \"" + commentText(dialect_, line) + "\"\n";
    forward_ << comment;
    backward_ << comment;
}

void ScriptWriter::row(const dataset::RowChange& change)
{
    // The names are compared ignoring ASCII case, so a data table named like kOutcomeTable in any
    // case is refused.
    if (text::equalsIgnoringAsciiCase(change.table, kOutcomeTable))
        throw std::runtime_error(std::string("the table ") + kOutcomeTable
                                 + " has the name of the script's own table of outcomes: its rows cannot be "
                                   "written in a script");
    if (!group_) {
        // A group_ of 0 means no group is open. Groups are numbered from 1, and both scripts use
        // the same number for a group.
        group_ = ++groups_;
        forward_ << beginGroup(dialect_);
        backward_ << beginGroup(dialect_);
    }
    forward_ << rowUpdate(dialect_, change, false, group_);
    // The undo statement is built from the same change with the reverse flag set, so each row
    // lands in both bodies in the same group.
    backward_ << rowUpdate(dialect_, change, true, group_);
    if (!forward_ || !backward_)
        throw std::runtime_error("cannot write the script beside " + path_.string());
    ++rows_;
    values_ += static_cast<long long>(change.columns.size());
    if (!tableChanged_) {
        tableChanged_ = true;
        ++tablesChanged_;
    }
    // With groupRows 2, rows 1 and 2 form group 1, and row 3 opens group 2.
    if (++inGroup_ >= groupRows_)
        endGroup();
}

void ScriptWriter::endGroup()
{
    if (!group_)
        return;
    // The script:: prefix names the free function that writes a group's closing text, not this
    // member.
    forward_ << script::endGroup(dialect_, group_);
    backward_ << script::endGroup(dialect_, group_);
    group_ = 0;
    inGroup_ = 0;
}

std::string ScriptWriter::header(const ScriptSource& s, bool undo) const
{
    // Outside text other than readAt passes through commentText, so a control character cannot end
    // a comment line early.
    const auto c = [&](const std::string& text) { return commentText(dialect_, text); };
    const std::string name = path_.filename().string();
    std::string h;
    h += undo ? "-- The undo script of " + c(name) + ", written by " + c(s.program)
                    + ".\n"
                      "-- It puts back the values as read in the rows that still hold what "
                    + c(name)
                    + " wrote;\n"
                      "-- a row changed since is skipped and listed, and the script goes on.\n"
              : "-- The changes a run of " + c(s.program)
                    + " would make, as a script to review and run.\n"
                      "-- Nothing was written to the database when it was made.\n";
    h += "--\n";
    h += "-- Data source:  " + c(s.dataSource) + "\n";
    h += "-- Database:     " + c(s.database) + "\n";
    h += "-- Dialect:      " + std::string(dialectName(dialect_)) + "\n";
    h += "-- Read at:      " + s.readAt + "\n";
    h += "-- Program:      " + c(s.program) + "\n";
    h += "-- Map:          " + c(s.from) + " -> " + c(s.to) + "\n";
    h += "-- Options:      " + (s.options.empty() ? std::string("(none)") : c(s.options)) + "\n";
    h += "-- Tables:       " + listed(dialect_, s.tables) + "\n";
    if (!s.excludedTables.empty())
        h += "-- Excluded:     " + listed(dialect_, s.excludedTables) + "\n";
    // These counts are final only once every row is written, so the header is built in finish.
    h += "-- Changes:      " + std::to_string(rows_) + " rows, " + std::to_string(values_) + " values, in "
         + std::to_string(tablesChanged_) + " tables\n";
    h += "-- Groups:       " + std::to_string(groups_) + ", each one transaction of at most "
         + std::to_string(groupRows_) + " rows\n";
    h += "-- Encoding:     Windows-1250 (the text's bytes as the database holds them)\n";
    h += "-- Run it with:  " + std::string(howToRun(dialect_)) + "\n";
    if (!undo)
        h += "-- Its undo:     " + c(undoPath(path_).filename().string()) + "\n";
    h += "--\n"
         "-- Each UPDATE sets only the changed columns of one row, found by its key as read,\n"
         "-- and only where each changed column still holds the value "
         + std::string(undo ? "the script wrote" : "as read")
         + ", compared byte for byte\n"
           "-- whatever the column's collation. A row that does not is skipped, reported, and\n"
           "-- the script goes on; a key that names more than one row stops it with its group\n"
           "-- rolled back. At the end the script says how many rows it changed and skipped.\n";
    if (dialect_ == Dialect::PostgreSQL)
        h += "-- Text is written as '...' with standard_conforming_strings on (a backslash is\n"
             "-- itself), or as E'...' where it holds a control character (\\xHH).\n";
    if (dialect_ == Dialect::TSql)
        h += "-- Written from SQL Server's documentation; a Trelun database's text columns are\n"
             "-- taken to be of code page 1250 (Slovenian_100_BIN2 compares them by bytes).\n";
    // The dialect's preamble follows the comment block and uses the source's lock timeout.
    return h + "\n" + preamble(dialect_, s.lockTimeoutSeconds);
}

void ScriptWriter::assemble(const std::filesystem::path& body, const std::filesystem::path& target,
                            const std::string& head, const std::string& tail) const
{
    // The target is written under a .part name and renamed only when complete, so a failed write
    // leaves no partial script under the real name.
    const std::filesystem::path part = withSuffix(target, ".part");
    std::ofstream out;
    open(out, part);
    out << head;
    std::ifstream in(body, std::ios::binary);
    if (!in)
        throw std::runtime_error("cannot read " + body.string());
    // An empty body is not streamed. Inserting a stream buffer that yields no characters sets the
    // output's failbit, and the check below would then report a write failure.
    if (in.peek() != std::ifstream::traits_type::eof())
        out << in.rdbuf();
    out << tail;
    out.flush();
    if (!out)
        throw std::runtime_error("cannot write " + part.string());
    out.close();
    // std::filesystem::rename throws filesystem_error on failure, which leaves finished_ unset.
    std::filesystem::rename(part, target);
}

void ScriptWriter::finish(const ScriptSource& source)
{
    // Closes the last open group before the bodies are closed. Closing also flushes them, and the
    // stream state is checked afterwards.
    endGroup();
    forward_.close();
    backward_.close();
    if (!forward_ || !backward_)
        throw std::runtime_error("cannot write the script beside " + path_.string());
    const std::string tail = "\n-- End\n" + summary(dialect_);
    // The undo script is put in place first, so the forward script, which names its undo, appears
    // only once the undo exists.
    assemble(undoBody_, undoPath(path_), header(source, true), tail);
    assemble(body_, path_, header(source, false), tail);
    // Once this is set the destructor removes nothing, so the body files are removed here instead,
    // with errors ignored.
    finished_ = true;
    std::error_code ignored;
    std::filesystem::remove(body_, ignored);
    std::filesystem::remove(undoBody_, ignored);
}

} // namespace cc::script
