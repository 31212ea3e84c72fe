#pragma once
// Reading a journal back, for undo (which walks the rows newest first).
//
// The reader takes the header and then the rows in order up to the first
// line that is not a sound record: cut short (the run stopped while writing
// it; only the last line can be), a checksum that does not match, a row out
// of sequence, or content that is no record. That line and every line after
// it are ignored, even those that would check, since a file damaged in the
// middle is not trusted beyond the damage; the result says where it stopped.
// A torn last line is the normal trace of a crash: its UPDATE was never
// sent, since the writer flushes a record before its row is written.

#include "journal/records.h"

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iosfwd>
#include <optional>
#include <string>
#include <vector>

namespace cc::journal {

struct Damage {
    std::size_t line = 0; // 1-based; the header is line 1
    std::string reason;
    bool incomplete = false;    // the last line, without its end: a torn record
    std::size_t linesAfter = 0; // ignored with it
};

struct JournalContents {
    Header header;
    std::vector<RowRecord> rows; // in the order written
    std::optional<Damage> damage;
    // The end record, when the journal has a sound one after its last row.
    std::optional<End> end;
    std::uint64_t soundBytes = 0; // where the last sound record ends
};

// Whether the journal may miss records at its end: one that should close
// with an end record (Header::endRecord) and has none was cut short, or its
// run did not finish. An older journal cannot tell, and is taken as whole.
inline bool endMissing(const Header& header, const std::optional<End>& end) { return header.endRecord && !end; }

// Where a journal ends, for a run that resumes it: its header, its sound
// rows counted, the table of the last of them (empty: none), and where they
// end. Holds no row; refuses what readJournal refuses.
struct JournalEnd {
    Header header;
    std::uint64_t rows = 0;
    std::string lastTable;
    std::uint64_t soundBytes = 0;
    std::optional<Damage> damage;
};
JournalEnd readJournalEnd(const std::filesystem::path& path);

// Raises JournalError when the file cannot be read, is no regular file (a
// pipe, a device, a folder, also through a link), its first line is not a
// complete, sound header, or it holds a second journal (two journals joined
// with cat: a second sound header, or a sound row 1 again): such a file is
// refused whole, since its parts may belong to different runs and data
// sources, in either order.
JournalContents readJournal(const std::filesystem::path& path);
// The same from a stream; name is the file's name for messages.
JournalContents readJournal(std::istream& in, const std::string& name);

// A journal read for undo without keeping its rows: the header, the damage,
// and where each sound row's line begins; a row is read again, values and
// all, when it is asked for. So only one row's values are held at a time,
// and never a whole line or a value's hex digits. Refuses what readJournal
// refuses.
class JournalIndex {
public:
    explicit JournalIndex(const std::filesystem::path& path);

    const Header& header() const noexcept { return header_; }
    std::size_t rows() const noexcept { return lines_.size(); }
    const std::optional<Damage>& damage() const noexcept { return damage_; }
    const std::optional<End>& end() const noexcept { return end_; }
    // Row n (0: the first written); JournalError when the file changed since.
    RowRecord row(std::size_t n);

private:
    struct Line {
        std::uint64_t offset = 0;
        std::vector<std::size_t> valueSizes;
    };
    std::ifstream in_;
    std::string name_;
    Header header_;
    std::optional<Damage> damage_;
    std::optional<End> end_;
    std::vector<Line> lines_;
};

// For people: "journal J: line 7 is damaged (its checksum does not match);
// it and the 3 lines after it are ignored".
std::string damageWarning(const std::string& name, const Damage& damage);

} // namespace cc::journal
