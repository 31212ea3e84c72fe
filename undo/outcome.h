#pragma once
// What an undo tells its front end as it goes, and how it ended.

#include <string>

namespace cc::undo {

// A value the undo left as it is. Texts are UTF-8 (a journal's wide text
// may hold characters that Windows-1250 cannot).
struct Conflict {
    enum class Kind {
        Changed,    // holds another value than the run wrote: changed since the run
        RowGone,    // no row answers to its key: deleted since the run
        NotLocated, // no row answers to a key of approximate numbers, which cannot locate its row for certain
        ColumnGone, // the row is there, its column is not: dropped or renamed since the run
        NotReverted // the table, the column or the database refused the revert (reason says why)
    };
    Kind kind = Kind::Changed;
    std::string table;
    std::string key; // "id=5, code=A-Š3"
    std::string column;
    std::string now;    // Changed: what the column holds now
    std::string reason; // NotReverted: why, in plain words
};

// "changed since the run, holds Kovač", "the row is gone (deleted since the run)", ...
std::string conflictText(const Conflict& conflict);

struct Totals {
    long long rows = 0; // records of the journal walked
    long long reverted = 0, alreadyReverted = 0;
    long long attemptsNotWritten = 0; // older records of a row the run read again and wrote
    long long conflicts = 0;
};

enum class Result {
    Done,      // every value reverted, or already
    Conflicts, // some values kept (see the conflicts told)
    Partial,   // the journal is damaged: records after the damage were not read, so not reverted
};

class UndoObserver {
public:
    virtual ~UndoObserver() = default;
    // Told at once, as it is found.
    virtual void conflict(const Conflict& conflict) = 0;
    // Before each record is walked: its table (Windows-1250).
    virtual void rowStarted(const std::string& /*table*/) {}
    // After each record walked; an exception from here (a stop) ends the
    // undo there, with everything reverted so far staying reverted.
    virtual void rowDone(const Totals& /*sofar*/) {}
};

} // namespace cc::undo
