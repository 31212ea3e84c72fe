#pragma once
// Writing a run's journal: the header when the file is made, then one
// record per row before the row's UPDATE is sent.
//
// A record means "this row was about to be written", not "it was written":
// there is no mark after the UPDATE. Undo needs none, since it sets a column
// back only where it still holds the after-value; a row whose UPDATE never
// reached the database (the run stopped, the database refused it) still
// holds its before-value and is found already reverted. A mark would cost a
// second write and flush per row and could still be lost in a crash.

#include "journal/journal_file.h"
#include "journal/records.h"

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <string>

namespace cc::journal {

class JournalWriter {
public:
    // Creates the file, never replacing one, and writes and flushes the
    // header: a journal that cannot be made fails here (JournalError), before
    // the run has written anything to the database.
    JournalWriter(const std::filesystem::path& path, const Header& header);
    // Writes on in an existing journal (a resumed run): after its `rows`
    // sound records, which end at `at`; the next record is row rows + 1.
    JournalWriter(const std::filesystem::path& path, std::uint64_t rows, ContinueAt at);

    // Makes the record's line. Lines gather in a buffer of about 64 KB
    // that goes to the file when full, so the record may not be in the
    // file yet (and is not on stable storage): see sync.
    void append(const RowRecord& row);
    // Everything appended is in the file and on stable storage when this
    // returns: one write of what the buffer holds and one flush. Call it
    // before sending the UPDATEs of the rows appended since the last call.
    // Records appended but never synced may be lost in a crash, which does
    // no harm: their rows were never sent.
    //
    // Before the flush the path is checked to still name the file written
    // (journal_file.h): a journal removed or replaced since the run began
    // fails here with a JournalError that says where its records went, so
    // that no more rows are written that no undo could find.
    void sync();

    // The end record (records.h), written and flushed after everything
    // appended, when the run ends in any way it lives to see; result is
    // "done", "failed" or "interrupted". The path is checked as in sync,
    // and nothing is written to a journal that failed before.
    void finish(const std::string& result, std::chrono::sys_seconds ended);

    // After a failed append or sync every later call fails as well: the
    // file may end in a torn line, and a reader trusts nothing after one.
    bool failed() const noexcept { return failed_; }
    std::uint64_t rows() const noexcept { return rows_; }
    const std::filesystem::path& path() const noexcept { return file_.path(); }

private:
    void refuseWhenFailed() const;
    void writeBuffer();
    // Writes the buffer and syncs it to disk; a failure marks the journal failed.
    void syncBuffer();
    void refuseWhenGone();

    JournalFile file_;
    std::string buffer_; // whole lines not yet written to the file
    std::uint64_t rows_ = 0;
    std::uint64_t syncedRows_ = 0; // on stable storage: the rows that may have been written
    bool unsynced_ = false;        // records appended since the last sync
    bool failed_ = false;
};

} // namespace cc::journal
