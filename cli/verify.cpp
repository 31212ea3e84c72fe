/*
 * Checks a journalled run against the database. The undo engine walks the journal in dry-run mode
 * with this object as its observer: rowStarted, conflict and rowDone sort each recorded row into
 * one count of its table. remaining then runs a quiet dry Run over the run's tables to count the
 * rows still holding a source character. finish turns both results into the exit code and, when
 * asked, the JSON report.
 */
#include "cli/verify.h"

#include "cli/files.h"
#include "cli/message_text.h"
#include "cli/password.h"
#include "cli/report.h"
#include "cli/run.h"
#include "cli/run_stats.h"
#include "cli/stop_request.h"
#include "cli/system_text.h"
#include "journal/error.h"
#include "journal/journal_file.h"
#include "odbc/connection.h"
#include "text/cp1250.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <iostream>

namespace cc::cli {
namespace {

// Caps each table's example lines. Later conflicts are still counted but not shown.
constexpr std::size_t kExamplesPerTable = 3;

// The unchecked and superseded parts appear only when nonzero. For example: "t: 2 rows as the run
// wrote them, 1 changed since, 0 gone, 0 never written (or undone)".
std::string tableLine(const VerifiedTable& t)
{
    return text::toUtf8(t.table) + ": " + std::to_string(t.asWritten) + " rows as the run wrote them, "
           + std::to_string(t.changed) + " changed since, " + std::to_string(t.gone) + " gone, "
           + std::to_string(t.notWritten) + " never written (or undone)"
           + (t.unchecked ? ", " + std::to_string(t.unchecked) + " not checked" : std::string())
           + (t.superseded ? " (" + std::to_string(t.superseded) + " older records of rows recorded again)"
                           : std::string());
}

} // namespace

Verify::Verify(const Options& options) : options_(options) {}

int Verify::main()
{
    const std::string& path = *options_.verifyJournal;
    std::string password;
    try {
        refuseFolder("--verify", path);
        undo_ = std::make_unique<undo::JournalUndo>(fileName(path));
        password = readPassword(options_.passwordFile);
        refuseSharedFiles({{"--report", options_.reportFile}},
                          {{"--password-file", options_.passwordFile}, {"--verify", path}});
        // The report file is set up only after every check above has passed. A setup failure
        // returns before finish, so no report is written.
        if (options_.reportFile)
            report_.emplace(*options_.reportFile);
    } catch (const UsageError& e) {
        return usageError(e.what(), false);
    } catch (const journal::JournalError& e) {
        return usageError(e.what(), false);
    }
    journalName_ = journal::displayName(fileName(path));
    const journal::Header& header = undo_->header();
    std::cout << "Verify " << journalName_ << ": the run on " << text::toUtf8(header.dataSource) << ", "
              << undo_->rowsRecorded() << (undo_->rowsRecorded() == 1 ? " row" : " rows") << " recorded." << std::endl;
    if (const auto& damage = undo_->damage())
        std::cout << "Warning: " << journal::damageWarning(journalName_, *damage) << "." << std::endl;

    undo::Settings settings;
    settings.dataSource = options_.dataSource;
    if (options_.userGiven)
        settings.userName = options_.userName;
    settings.password = password;
    settings.dryRun = true; // reads each row by its key, writes nothing
    settings.lockTimeoutSeconds = options_.lockTimeoutSeconds;
    // After each row, rowDone polls stopRequested, so a stop ends the walk at a row boundary.
    catchStopRequests();
    try {
        undo_->connect(settings);
        undo_->run(*this);
    } catch (const std::exception& e) {
        // Any failure while connecting or walking goes to finish with kFailed and no remaining
        // report, so the dry run is skipped. The tables counted so far still reach the report.
        const Failure failure = failureOf(e);
        odbc::releaseError(e);
        std::cerr << shownMessage(failure.message) << std::endl;
        return finish(kFailed, {}, shownMessage(failure.message));
    }
    // Walked newest first: the run's order is the reverse.
    std::reverse(tables_.begin(), tables_.end());
    std::cout << "The rows the journal names, as they stand:" << std::endl;
    for (const auto& t : tables_) {
        std::cout << "  " << tableLine(t) << std::endl;
        for (const auto& e : t.examples)
            std::cout << "    " << e << std::endl;
    }
    std::string remainingReport;
    // The dry run's exit code becomes Verify's, unless finish raises it.
    const int code = remaining(password, remainingReport);
    return finish(code, remainingReport, {});
}

void Verify::rowStarted(const std::string& table)
{
    // try_emplace keeps the first index given to a table name, so later rows of that table reuse
    // its entry.
    auto [at, added] = tableIndex_.try_emplace(table, tables_.size());
    if (added) {
        VerifiedTable t;
        t.table = table;
        tables_.push_back(std::move(t));
    }
    // Taken after push_back, which may move the vector. row_ is meant to live only until rowDone
    // clears it.
    row_ = &tables_[at->second];
    // Snapshot of the engine's totals, so rowDone can compute this row's deltas.
    before_ = undo_->totals();
    rowChanged_ = rowGone_ = rowUnchecked_ = false;
}

// Called per column conflict. Changed and RowGone set their own flag; every other kind marks the
// row unchecked. A conflict met while no row is open is not kept as an example.
void Verify::conflict(const undo::Conflict& c)
{
    using Kind = undo::Conflict::Kind;
    (c.kind == Kind::Changed ? rowChanged_ : c.kind == Kind::RowGone ? rowGone_ : rowUnchecked_) = true;
    if (row_ && row_->examples.size() < kExamplesPerTable)
        row_->examples.push_back(c.key + ", " + c.column + ": " + undo::conflictText(c));
}

// A row's columns together: one changed makes the row changed; a row whose
// columns hold partly the run's values and partly those before it was
// changed since as well.
void Verify::rowDone(const undo::Totals& now)
{
    // A rowDone without a rowStarted is ignored.
    if (!row_)
        return;
    // For example, reverted going 10→12 and alreadyReverted 4→5 means two columns hold the run's
    // value and one holds the value from before the run. That mix is counted as changed.
    const long long written = now.reverted - before_.reverted;
    const long long before = now.alreadyReverted - before_.alreadyReverted;
    // The checks run in a fixed order, so each row lands in exactly one count: superseded, then
    // gone, unchecked, changed, as written, and otherwise not written.
    if (now.attemptsNotWritten > before_.attemptsNotWritten)
        ++row_->superseded; // its row is counted by its newer record
    else if (rowGone_)
        ++row_->gone;
    else if (rowUnchecked_)
        ++row_->unchecked;
    else if (rowChanged_ || (written > 0 && before > 0))
        ++row_->changed;
    else if (written > 0)
        ++row_->asWritten;
    else
        ++row_->notWritten; // its before-values, or an older attempt at a row written later
    row_ = nullptr;
    // The row is counted before the stop check, so a stopped walk keeps it.
    if (stopRequested())
        throw Interrupted();
}

// A dry run over the run's tables with its map and column options: what it
// would change is what still holds a source character.
int Verify::remaining(const std::string& password, std::string& remainingReport)
{
    const journal::Header& h = undo_->header();
    Options dry;
    // The journal's data source and user serve unless the command line gives its own.
    dry.dataSource = options_.dataSource.empty() ? h.dataSource : options_.dataSource;
    dry.userName = options_.userGiven ? options_.userName : h.userName;
    dry.from = h.from;
    dry.to = h.to;
    dry.dryRun = true;
    dry.lockTimeoutSeconds = options_.lockTimeoutSeconds;
    if (h.run) {
        dry.tables = h.run->tables;
        dry.exclusions = h.run->exclusions;
        dry.inclusions = h.run->inclusions;
        if (!h.run->protect.empty())
            dry.protect = classify::parseKinds(h.run->protect);
    } else {
        // An older journal does not list its run's tables: those it names rows of.
        for (const auto& t : tables_)
            dry.tables.push_back(t.table);
        std::cout << "The journal does not list its run's tables (an older journal): only the tables it names rows "
                     "of are read."
                  << std::endl;
    }
    // Returning here leaves remainingReport empty, so the report's stillToConvert becomes null.
    if (dry.tables.empty()) {
        std::cout << "No table to read." << std::endl;
        return kDone;
    }
    std::cout << "Rows of the run's tables that still hold a source character in a column it converts (read as a "
                 "dry run):"
              << std::endl;
    // Reuses the password already read; quiet() keeps the run's own output down.
    Run run(dry);
    run.usePassword(password);
    run.quiet();
    const int code = run.main();
    remainingReport = reportJson(run.stats());
    remainingRows_ = run.stats().totals.rowsChanged;
    std::cout << "Still to convert: " << remainingRows_ << (remainingRows_ == 1 ? " row" : " rows") << "." << std::endl;
    return code;
}

int Verify::finish(int code, const std::string& remainingReport, const std::string& failure)
{
    // Everything other than as-written and superseded counts as a difference.
    long long differing = 0;
    for (const auto& t : tables_)
        differing += t.changed + t.gone + t.notWritten + t.unchecked;
    // Only kDone is raised to kFailed, when a row differs or a row still needs converting. For
    // example, 5 rows as written and 1 gone gives kFailed; other codes pass unchanged.
    if (code == kDone && (differing > 0 || remainingRows_ > 0))
        code = kFailed;
    // No verdict line is printed after a failure (already printed) or for a usage code.
    if (failure.empty() && code != kUsage)
        std::cout << (code == kDone ? "Verified: every row the journal names holds what the run wrote, and no row "
                                      "holds a source character in a column the run converts."
                                    : "Not everything is as the run left it: see the lines above.")
                  << std::endl;
    if (report_) {
        using nlohmann::ordered_json;
        ordered_json j;
        j["tool"] = "codeconvert-cli";
        j["mode"] = "verify";
        j["journal"] = journalName_;
        // A failure outranks differences. "verified" needs code kDone after the adjustment above.
        j["result"] = !failure.empty() ? "failed" : code == kDone ? "verified" : "differences";
        j["failure"] = failure.empty() ? ordered_json() : ordered_json(failure);
        j["journalRows"] = ordered_json::array();
        for (const auto& t : tables_)
            j["journalRows"].push_back({{"table", text::toUtf8(t.table)},
                                        {"asWritten", t.asWritten},
                                        {"changedSince", t.changed},
                                        {"gone", t.gone},
                                        {"notWritten", t.notWritten},
                                        {"notChecked", t.unchecked},
                                        {"recordedAgain", t.superseded},
                                        {"examples", t.examples}});
        j["stillToConvert"]
            = remainingReport.empty() ? ordered_json() : ordered_json::parse(remainingReport, nullptr, false);
        try {
            report_->commit(j.dump(2, ' ', false, ordered_json::error_handler_t::replace) + "\n");
        } catch (const std::exception& e) {
            std::cerr << "codeconvert-cli: " << e.what() << "\n";
            return code == kDone ? kFailed : code;
        }
    }
    return code;
}

} // namespace cc::cli
