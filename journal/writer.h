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

#include <cstdint>
#include <filesystem>

namespace cc::journal {

class JournalWriter {
public:
    // Creates the file, never replacing one, and writes and flushes the
    // header: a journal that cannot be made fails here (JournalError), before
    // the run has written anything to the database.
    JournalWriter(const std::filesystem::path& path, const Header& header);

    // Writes the record to the file (not yet to stable storage: see sync).
    void append(const RowRecord& row);
    // Everything appended is on stable storage when this returns. Call it
    // before sending the UPDATEs of the rows appended since the last call.
    void sync();

    // After a failed append or sync every later call fails as well: the
    // file may end in a torn line, and a reader trusts nothing after one.
    bool failed() const noexcept { return failed_; }
    std::uint64_t rows() const noexcept { return rows_; }
    const std::filesystem::path& path() const noexcept { return file_.path(); }

private:
    void refuseWhenFailed() const;

    JournalFile file_;
    std::uint64_t rows_ = 0;
    bool failed_ = false;
};

} // namespace cc::journal
