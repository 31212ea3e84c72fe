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

void JournalWriter::refuseWhenFailed() const
{
    if (failed_)
        throw JournalError("the journal " + displayName(path()) + " failed before: nothing more is written to it");
}

void JournalWriter::append(const RowRecord& row)
{
    refuseWhenFailed();
    // Written in pieces of about this size: a record of a long value is
    // never held whole.
    constexpr std::size_t kWriteSize = 64 * 1024;
    std::string pending;
    try {
        writeRowLine(row, rows_ + 1, [&](std::string_view piece) {
            pending.append(piece);
            if (pending.size() >= kWriteSize) {
                file_.write(pending);
                pending.clear();
            }
        });
        file_.write(pending);
    } catch (...) {
        failed_ = true;
        throw;
    }
    ++rows_;
}

void JournalWriter::sync()
{
    refuseWhenFailed();
    try {
        file_.sync();
    } catch (...) {
        // After a failed fsync the system may have dropped the unwritten
        // pages: a second try could succeed without them being on disk.
        failed_ = true;
        throw;
    }
}

} // namespace cc::journal
