#pragma once
// --resume JOURNAL: a run that stopped (at its deadline, by Ctrl-C, a lost
// connection or a killed process) goes on where it stopped, with the data
// source, user, tables, map and column options its journal's header holds,
// and writes on in that journal, so that one --undo reverts both parts.

#include "cli/options.h"
#include "journal/reader.h"

#include <cstddef>
#include <filesystem>
#include <string>

namespace cc::cli {

struct ResumePoint {
    std::filesystem::path journal;
    journal::JournalEnd end;
    // The table the run stopped in (index into the header's tables): that of
    // the last row recorded, the first when none was. The tables before it
    // are done: the run converts its tables in order.
    std::size_t firstTable = 0;
};

// Reads the journal (no row is kept) and puts its run's choices into
// `options`. UsageError where it cannot be resumed (no header, written
// without its run's choices, damaged other than by a line cut short at its
// end, a map that would convert converted text again) or where an option
// given says otherwise than the journal.
ResumePoint resumeRun(Options& options);

// --tables-file, read once the inputs are: its list must be the journal's.
void checkResumedTables(const ResumePoint& point, const std::vector<std::string>& fileTables);

} // namespace cc::cli
