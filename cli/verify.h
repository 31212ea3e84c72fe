#pragma once
// codeconvert-cli --verify JOURNAL: whether a run's work stands. Every row
// the journal names is read by its key (the undo's reading, writing
// nothing) and counted per table: still as the run wrote it, changed since,
// gone, or never written. Then the run's tables are read as a dry run with
// the journal's map and column options: the rows that still hold a source
// character in a column the run converts, per column, with examples.

#include "cli/options.h"
#include "cli/report_file.h"
#include "undo/journal_undo.h"

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace cc::cli {

// A table's rows as the journal names them, as they stand now.
struct VerifiedTable {
    std::string table;                 // Windows-1250
    long long asWritten = 0;           // every changed column holds what the run wrote
    long long changed = 0;             // a column holds another value (changed since, by someone else)
    long long gone = 0;                // no row answers to its key
    long long notWritten = 0;          // holds the value before the run: never written (a stopped run), or undone
    long long unchecked = 0;           // the table or the key could not be read (see the lines told)
    long long superseded = 0;          // an older record of a row recorded again later (not written, read again)
    std::vector<std::string> examples; // "id=5, naziv: changed since the run, holds …" (UTF-8)
};

class Verify : private undo::UndoObserver {
public:
    explicit Verify(const Options& options);
    int main();

private:
    void rowStarted(const std::string& table) override;
    void conflict(const undo::Conflict& conflict) override;
    void rowDone(const undo::Totals& sofar) override;
    int remaining(const std::string& password, std::string& remainingReport);
    int finish(int code, const std::string& remainingReport, const std::string& failure);

    const Options& options_;
    std::unique_ptr<undo::JournalUndo> undo_;
    std::optional<ReportFile> report_;
    std::string journalName_;
    std::vector<VerifiedTable> tables_; // in the order first met (newest row first)
    std::map<std::string, std::size_t> tableIndex_;
    // The row being walked.
    VerifiedTable* row_ = nullptr;
    undo::Totals before_;
    bool rowChanged_ = false, rowGone_ = false, rowUnchecked_ = false;
    long long remainingRows_ = 0;
};

} // namespace cc::cli
