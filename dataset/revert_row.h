#pragma once
// Putting a written row back: each changed column gets its value before the
// run again, only where it still holds the value the run wrote. The row is
// found by its key as written (a key column the run converted holds its
// converted value); the UPDATE is the run's guarded statement with the
// values swapped, so a value changed in between is never overwritten.

#include "dataset/field.h"
#include "dataset/update_statement.h"
#include "dataset/value_digest.h"
#include "odbc/statement.h"

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace cc::odbc {
class Connection;
}

namespace cc::dataset {

struct RevertKey {
    std::size_t field = 0; // index into the table's fields
    bool isNull = false;
    std::string asRead;    // the value the run located the row by
    std::string asWritten; // the value after the run (the same unless the run converted it)
};

struct RevertColumn {
    std::size_t field = 0;
    std::string before; // as the run read it
    std::string after;  // as the run wrote it
};

// A long value compared by its digest (value_digest.h), in the database or
// as it is read: the run's value is then not held.
struct ComparedByDigest {
    std::optional<DigestSql> sql; // none: read and compared on the client
    std::string before, after;    // the values' digests
    std::size_t beforeSize = 0, afterSize = 0;
};

enum class RevertOutcome {
    Reverted,        // held the run's value, holds the value before now (or would, in a dry run)
    AlreadyReverted, // holds the value before already
    Changed,         // holds another value: changed since the run; kept
    RowGone,         // no row answers to the key; nothing to do
    NotTheRunsRow,   // a row holds the converted key, but nothing shows it is the row the run wrote; kept
};

struct ColumnResult {
    std::size_t field = 0;
    RevertOutcome outcome = RevertOutcome::Reverted;
    bool nowKnown = true; // false when it changed between the undo's read and its write
    bool nowNull = false;
    std::string now;         // what the column holds (Changed): its first bytes
    std::size_t nowSize = 0; // and its whole length
};

class RowReverter {
public:
    // fields: the table's columns as its statement describes them.
    RowReverter(odbc::Connection& connection, std::string table, std::vector<Field> fields, std::string dbmsName,
                bool longDataAtExecution, int queryTimeoutSeconds); // 0: no query timeout
    ~RowReverter();

    const std::vector<Field>& fields() const noexcept { return fields_; }

    // One row; with dryRun nothing is written. Raises on a driver's failure
    // and when the key does not identify one row.
    // The columns' values are moved into the UPDATE, never copied: a long
    // value is held once.
    // A key the run converted locates a row the run may never have written
    // (its write failed, and another row held that key already, or took it
    // since): the row under it is taken for the run's only with evidence, a
    // column outside the key that holds what the run wrote, or written
    // (the journal says the row's write committed). Without it, a row that
    // holds the key as read is the run's row, never written or put back
    // already; and with neither, nothing is written (NotTheRunsRow).
    std::vector<ColumnResult> revert(const std::vector<RevertKey>& key, std::vector<RevertColumn> columns, bool dryRun,
                                     bool written = false);

    // Whether a row answers to the key, as written or (a converted key) as
    // read; raises as revert does. For a row none of whose changed columns
    // is there any more.
    bool located(const std::vector<RevertKey>& key);

    // A long value in a conflict is told by this many of its first bytes.
    static constexpr std::size_t kNowShown = 256;
    // A value this long is compared by its digest where the dialect can.
    static constexpr std::size_t kDigestBytes = 32u << 10;

private:
    // What a column holds now, compared piece by piece as it is read: a
    // long value is never held.
    struct Now {
        bool isNull = false;
        bool isBefore = false; // exactly the value before the run
        bool isAfter = false;  // exactly the value the run wrote
        std::string start;     // its first bytes
        std::size_t size = 0;
    };
    bool readRow(const std::vector<RevertKey>& key, bool asWritten, const std::vector<RevertColumn>& columns,
                 const std::vector<std::optional<ComparedByDigest>>& digests, std::vector<Now>& now);

    odbc::Connection& connection_;
    std::string table_;
    std::vector<Field> fields_;
    std::string dbmsName_;
    bool longDataAtExecution_;
    int lockTimeoutSeconds_;
    // By the columns set and those of them guarded by their digest.
    std::map<std::pair<std::vector<std::size_t>, std::vector<std::size_t>>, std::unique_ptr<UpdateStatement>> updates_;
};

} // namespace cc::dataset
