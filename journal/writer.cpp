#include "journal/writer.h"

#include "journal/error.h"
#include "journal/line_format.h"

namespace cc::journal {

JournalWriter::JournalWriter(const std::filesystem::path& path, const Header& header) : file_(path)
{
    try {
        file_.write(headerLine(header));
        file_.sync();
    } catch (...) {
        // Nothing was written to the database yet: a file without a whole
        // header is no journal, and is not left behind to look like one.
        file_.discard();
        throw;
    }
}

JournalWriter::JournalWriter(const std::filesystem::path& path, std::uint64_t rows, ContinueAt at)
    : file_(path, at),
      rows_(rows)
{
}

void JournalWriter::refuseWhenFailed() const
{
    if (failed_)
        throw JournalError("the journal " + displayName(path()) + " failed before: nothing more is written to it");
}

void JournalWriter::append(const RowRecord& row)
{
    refuseWhenFailed();
    try {
        // A long value's record goes out in pieces as it is made (never
        // held whole); short ones gather until the buffer is full or synced.
        appendRowLine(row, rows_ + 1, buffer_, [this](std::string_view piece) { file_.write(piece); });
        if (buffer_.size() >= kDrainSize)
            writeBuffer();
    } catch (...) {
        failed_ = true;
        throw;
    }
    ++rows_;
    unsynced_ = true;
}

void JournalWriter::writeBuffer()
{
    file_.write(buffer_);
    buffer_.clear();
}

void JournalWriter::refuseWhenGone()
{
    const auto gone = file_.goneFromPath();
    if (!gone)
        return;
    failed_ = true;
    const std::string rows = std::to_string(syncedRows_) + (syncedRows_ == 1 ? " row" : " rows");
    throw JournalError("the journal " + displayName(path()) + " is no longer the file the run writes: " + *gone
                       + ". The records of the " + rows + " written so far went to that file, and those rows "
                       + "cannot be undone from " + displayName(path())
                       + "; the run stops here, before its next group of rows");
}

void JournalWriter::sync()
{
    refuseWhenFailed();
    if (!unsynced_)
        return; // a group without records costs no flush
    refuseWhenGone();
    syncBuffer();
}

void JournalWriter::syncBuffer()
{
    try {
        writeBuffer();
        file_.sync();
        unsynced_ = false;
        syncedRows_ = rows_;
    } catch (...) {
        // After a failed fsync the system may have dropped the unwritten
        // pages: a second try could succeed without them being on disk.
        failed_ = true;
        throw;
    }
}

void JournalWriter::finish(const std::string& result, std::chrono::sys_seconds ended)
{
    refuseWhenFailed();
    refuseWhenGone();
    buffer_ += endLine({rows_, ended, result});
    syncBuffer();
    failed_ = true; // nothing follows the end record
}

} // namespace cc::journal
