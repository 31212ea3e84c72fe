#pragma once
// codeconvert-cli --undo JOURNAL: the run of a journal reverted, newest row
// first, value by value (see convert/revert_row.h).

#include "cli/options.h"
#include "cli/report_file.h"
#include "cli/undo_report.h"
#include "convert/converter.h"
#include "convert/revert_row.h"
#include "journal/reader.h"

#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>

namespace cc::cli {

class Undo {
public:
    explicit Undo(const Options& options);
    int main();

private:
    std::optional<int> prepare();
    std::optional<int> connect();
    void revertRow(const journal::RowRecord& row);
    convert::RowReverter& reverterOf(const std::string& table);
    int fail(const std::exception& error);
    int finish(int code);

    const Options& options_;
    journal::JournalContents journal_;
    std::optional<ReportFile> report_;
    std::string password_;
    convert::Converter converter_;
    std::map<std::string, std::unique_ptr<convert::RowReverter>> reverters_;
    UndoStats stats_;
    // The rows met so far (table and key as read): an older record of one
    // of them is an attempt whose UPDATE found the row changed, and whose
    // row the run read again and wrote as the newer record says.
    std::set<std::pair<std::string, std::string>> rowsMet_;
};

} // namespace cc::cli
