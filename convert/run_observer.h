#pragma once
#include <string>
#include <string_view>

namespace cc::convert {

// What a front end shows of a run. Texts are Windows-1250 bytes. Each call
// must show its change at once: the run holds the thread until it ends.
class RunObserver {
public:
    virtual ~RunObserver() = default;
    // The status text: the table in progress, then the closing message.
    virtual void status(const std::string& text) = 0;
    // The progress bar's position; above 100 when a table yields more rows
    // than its row count said.
    virtual void progress(long long position) = 0;
    // The plain message of a rejected character map; returns when the user
    // has seen it.
    virtual void message(const std::string& text) = 0;

    // Finer detail for front ends that report more than the window shows.
    // A text value the map changes, before and after (Windows-1250 bytes;
    // in wide text a character Windows-1250 cannot hold shows as "?").
    // The texts are views valid only during the call. A dry run tells a
    // value of Converter::kAloneBytes or more as a part of itself, the same
    // part of both texts: from up to Converter::kShownBefore bytes before
    // its first change to Converter::kShownAfter bytes after it.
    virtual void valueChanged(const std::string& /*column*/, std::string_view /*before*/, std::string_view /*after*/) {}
    // Row w of a table has been read, before it is converted or written:
    // with grouped writes its rowDone comes once its group is committed,
    // and never when the group fails.
    virtual void rowRead(long long /*w*/) {}
    // After row w of a table whose row count is v: whether the row changed
    // (and so was written, or in a dry run would have been). With grouped
    // writes rows are told once their group is committed, in order; an
    // exception from here (a stop) then takes effect after the group's
    // last row is told.
    virtual void rowDone(long long /*w*/, long long /*v*/, bool /*changed*/) {}
    // The row read last was changed by another session after it was read:
    // it is read again and converted anew (its values are reported once,
    // when its change is settled). Not told for a row of a group, which is
    // read again when its group is sent.
    virtual void rowRetried() {}
    // Before a table's first row, in a run that reads only the rows it may
    // change (RunOptions::readCandidatesOnly): whether this table is read so,
    // or else why it is read whole. A table read so has no row count: v of
    // rowDone is then 0.
    virtual void tableRead(bool /*filtered*/, const std::string& /*readWholeBecause*/) {}
    // Before a table's first row: a text column the run leaves as it is,
    // and why (a foreign key ties it to another table).
    virtual void columnLeft(const std::string& /*column*/, const std::string& /*why*/) {}
};

} // namespace cc::convert
