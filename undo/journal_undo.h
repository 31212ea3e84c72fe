#pragma once
// Undoing a run from its journal: the journal in; reverted values, conflicts
// and the result out, through an observer as the undo goes. Each journal
// row, newest first, goes back value by value (dataset/revert_row.h): a
// value is set back only where it still holds what the run wrote.

#include "dataset/revert_row.h"
#include "datasource/connection.h"
#include "journal/reader.h"
#include "undo/outcome.h"

#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <stdexcept>
#include <string>

namespace cc::undo {

struct Settings {
    std::string dataSource;              // Windows-1250; empty: the journal's
    std::optional<std::string> userName; // the journal's when none
    std::string password;
    bool dryRun = false;
    int lockTimeoutSeconds = 30; // each statement waits this long for another session's lock
    // Revert on a data source or database other than the journal's run's.
    bool otherSource = false;
};

// Where a data source is: its name and the database its driver reports
// (empty when the driver reports none, or an older journal kept none).
struct Source {
    std::string dataSource; // Windows-1250
    std::string database;
};

// The connection reaches another data source or database than the
// journal's run did: refused before anything is written.
class OtherSource : public std::runtime_error {
public:
    OtherSource(Source journal, Source connection);
    const Source journal, connection;
};

class JournalUndo {
public:
    // Reads the journal through before anything else: raises JournalError for
    // one that cannot be undone (no regular file, no sound header, two
    // journals joined). Damage further on is kept (see damage()).
    explicit JournalUndo(const std::filesystem::path& journal);
    ~JournalUndo();

    const journal::Header& header() const noexcept { return journal_.header(); }
    std::size_t rowsRecorded() const noexcept { return journal_.rows(); }
    const std::optional<journal::Damage>& damage() const noexcept { return journal_.damage(); }
    const std::optional<journal::End>& end() const noexcept { return journal_.end(); }
    // Whether records that may have been written are missing: a line damaged
    // in the middle, or no end record where the journal should close with
    // one (its run killed, or the file cut or copied while it was written).
    // A torn last line alone is none in an older journal, which has no end
    // record: its row was never written (its record was not complete, so its
    // UPDATE was never sent).
    bool partial() const noexcept;
    // The line from which records may be missing, when partial.
    std::size_t partialAtLine() const noexcept;

    // Connects (raising the driver's error), then compares the data source
    // and the database the driver reports with the journal's (the data
    // source alone when the journal keeps no database): raises OtherSource
    // unless settings.otherSource.
    void connect(const Settings& settings);
    // The connection's data source and database, once connected.
    const Source& connected() const noexcept { return connected_; }
    // The run's default schema where this connection's is another: the
    // tables the journal names without a schema are reverted in it. Empty
    // when they are the same, or the journal keeps none (an older one, or
    // a database without schemas).
    const std::string& runSchema() const noexcept { return runSchema_; }

    // Walks the journal newest row first. A row that cannot be reverted is a
    // conflict and the undo goes on; what stops it raises: a lost
    // connection, a lock wait (as a run tells it: table, key, seconds), a
    // failure of the database as a whole, an exception of the observer.
    // Values reverted before stay reverted either way.
    Result run(UndoObserver& observer);
    const Totals& totals() const noexcept { return totals_; }

private:
    void revertRow(journal::RowRecord& row, UndoObserver& observer);
    void revertLocated(journal::RowRecord& row, UndoObserver& observer);
    dataset::RowReverter& reverterOf(const std::string& table);
    void tell(UndoObserver& observer, Conflict conflict);

    // Read again row by row: one row's values are held at a time.
    journal::JournalIndex journal_;
    Settings settings_;
    int queryTimeoutSeconds_ = 0; // of the reverts' statements; 0: none
    datasource::Connection connection_;
    Source connected_;
    std::string runSchema_;
    std::map<std::string, std::unique_ptr<dataset::RowReverter>> reverters_;
    // Tables that cannot be reverted at all, and why (UTF-8).
    std::map<std::string, std::string> tablesRefused_;
    Totals totals_;
    // The rows met so far (table and key as read): an older record of one
    // of them is an attempt whose UPDATE found the row changed, and whose
    // row the run read again and wrote as the newer record says.
    std::set<std::pair<std::string, std::string>> rowsMet_;
};

} // namespace cc::undo
