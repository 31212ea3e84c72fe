#pragma once
// codeconvert-cli --undo JOURNAL: the front end of the engine's undo
// (undo/journal_undo.h): its options, its lines, its report, its exit code.

#include "cli/options.h"
#include "cli/report_file.h"
#include "cli/undo_report.h"
#include "undo/journal_undo.h"

#include <memory>
#include <optional>
#include <string>

namespace cc::cli {

class Undo : private undo::UndoObserver {
public:
    explicit Undo(const Options& options);
    int main();

private:
    std::optional<int> prepare();
    std::optional<int> connect();
    void conflict(const undo::Conflict& conflict) override;
    void rowDone(const undo::Totals& sofar) override;
    int fail(const std::exception& error);
    int finish(int code);

    const Options& options_;
    std::unique_ptr<undo::JournalUndo> undo_;
    std::optional<ReportFile> report_;
    std::string password_;
    UndoStats stats_;
};

} // namespace cc::cli
