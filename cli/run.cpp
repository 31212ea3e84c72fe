#include "cli/run.h"

#include "cli/export_script.h"
#include "cli/files.h"
#include "cli/message_text.h"
#include "cli/password.h"
#include "cli/report.h"
#include "cli/run_checks.h"
#include "cli/scan_report.h"
#include "cli/stop_request.h"
#include "cli/system_text.h"
#include "cli/table_list.h"
#include "journal_values/record.h"
#include "convert/messages.h"
#include "dataset/lock_wait.h"
#include "dataset/structured_types.h"
#include "journal/error.h"
#include "journal/file_name.h"
#include "journal/utc_time.h"
#include "odbc/connection.h"
#include "text/cp1250.h"
#include "version/version.h"

#include <iostream>
#include <map>
#include <set>

namespace cc::cli {

int usageError(const std::string& message, bool withUsage)
{
    std::cerr << "codeconvert-cli: " << message << "\n";
    if (withUsage)
        std::cerr << "\n" << usageText();
    return kUsage;
}

Run::Run(const Options& options) : options_(options), display_(std::cout, stdoutIsTerminal(), terminalWidth()) {}

int Run::main()
{
    if (auto code = prepare())
        return *code;
    if (auto code = connect())
        return *code;
    if (auto code = checkColumns())
        return *code;
    if (auto code = checkTables())
        return *code;
    if (auto code = openJournal())
        return *code;
    if (auto code = openScript())
        return *code;
    if (auto code = convertTables())
        return *code;
    if (auto code = writeScript())
        return *code;
    return finish(anyFailed_ ? kFailed : kDone, true);
}

// The map, then every input, then the report's file: a rejected map needs
// no connection, and nothing is created before every input has been read.
std::optional<int> Run::prepare()
{
    if (options_.resumeJournal) {
        try {
            resume_ = resumeRun(options_);
        } catch (const UsageError& e) {
            return usageError(e.what(), false);
        }
        if (const auto& damage = resume_->end.damage)
            std::cerr << "codeconvert-cli: " << journal::damageWarning(journal::displayName(resume_->journal), *damage)
                      << "; the run goes on after the last sound record" << std::endl;
    }
    convert::Boxes source = convert::defaultSourceBoxes(), target = convert::defaultTargetBoxes();
    if (options_.from) {
        // The joined texts stand in the first box; only joined lengths count.
        source = {*options_.from};
        target = {*options_.to};
    }
    const auto map = convert::joinBoxes(source, target);
    if (!map) {
        std::cerr << text::toUtf8(convert::kMapRejected) << std::endl;
        return kUsage;
    }
    map_ = *map;

    try {
        if (options_.tablesFile)
            fileTables_ = readTablesFile(*options_.tablesFile);
        if (resume_ && fileTables_) {
            checkResumedTables(*resume_, *fileTables_);
            fileTables_.reset();
        }
        password_ = givenPassword_ ? *givenPassword_ : readPassword(options_.passwordFile);
        // The journal of a real run is made later, once the connection is
        // up; its name is checked here with the others.
        const std::optional<std::string> journal
            = options_.dryRun || options_.noJournal ? std::nullopt : options_.journalFile;
        std::vector<FileOption> inputs{{"--password-file", options_.passwordFile},
                                       {"--tables-file", options_.tablesFile}};
        for (const auto& dictionary : options_.dictionaries)
            inputs.push_back({"--dictionary", dictionary});
        std::optional<std::string> undoScript;
        if (options_.exportSql) {
            refuseFolder("--export-sql", *options_.exportSql);
            undoScript = *options_.exportSql + ".undo.sql";
            refuseFolder("--export-sql", *undoScript);
        }
        refuseSharedFiles({{"--journal", journal},
                           {"--report", options_.reportFile},
                           {"--export-sql", options_.exportSql},
                           {"--export-sql's undo script", undoScript}},
                          inputs);
        if (options_.reportFile)
            report_.emplace(*options_.reportFile);
        // Loaded once, before any connection: a dictionary that cannot be
        // read stops the scan at once.
        const auto dictionaries = scanDictionaries(options_, stats_.shapesAloneBecause);
        if (!dictionaries.empty()) {
            try {
                words_.emplace(dictionaries);
            } catch (const std::runtime_error& e) {
                throw UsageError(e.what());
            }
            stats_.dictionaries = words_->names();
        }
    } catch (const UsageError& e) {
        return usageError(e.what(), false);
    }

    stats_.dryRun = options_.dryRun;
    stats_.scan = options_.scan;
    stats_.protect = options_.protect;
    stats_.dataSource = options_.dataSource;
    stats_.userName = options_.userName;
    stats_.from = map_.from;
    stats_.to = map_.to;
    stats_.started = journal::isoUtc(started_);
    deadline_ = Deadline(options_.stopAt, options_.maxDuration);
    if (deadline_.set())
        stats_.deadline = localTimeText(*deadline_.at());
    return std::nullopt;
}

// A real run's journal, made once every check has passed and before the
// first row is read: a journal that cannot be made stops the run before
// anything is written, and a run refused earlier leaves no empty journal.
std::optional<int> Run::openJournal()
{
    if (options_.dryRun || options_.noJournal)
        return std::nullopt;
    const std::string database = converter_.connection().infoText(SQL_DATABASE_NAME).value_or(std::string());
    if (resume_)
        return continueJournal(database);
    const std::filesystem::path path = options_.journalFile
                                           ? fileName(*options_.journalFile)
                                           : journal::defaultJournalPath({}, options_.dataSource, started_);
    journal::Header header;
    header.dataSource = options_.dataSource;
    // What the undo compares with its own connection's.
    header.database = database;
    // Where the undo finds the tables named without a schema.
    header.defaultSchema = defaultSchema_;
    header.userName = options_.userName;
    header.from = map_.from;
    header.to = map_.to;
    header.started = started_;
    header.program = std::string("codeconvert-cli ") + programVersion();
    // What --resume takes from here: the run's tables and column options.
    journal::RunSettings run;
    for (const auto& t : stats_.tables)
        run.tables.push_back(t.name);
    run.exclusions = options_.exclusions;
    run.inclusions = options_.inclusions;
    run.protect = options_.protect.empty() ? std::string() : classify::kindList(options_.protect);
    run.readAll = options_.readAll;
    header.run = std::move(run);
    try {
        // The default name holds the start second: a second run within the
        // same second gets the next free number instead of a refusal.
        std::filesystem::path candidate = path;
        for (int n = 2;; ++n) {
            try {
                journal_.emplace(candidate, header);
                break;
            } catch (const journal::JournalError&) {
                std::error_code ignored;
                if (options_.journalFile || n > 99 || !std::filesystem::exists(candidate, ignored))
                    throw;
            }
            std::string name = path.filename().string();
            name.insert(name.find(".journal.jsonl"), "-" + std::to_string(n));
            candidate = path.parent_path() / name;
        }
    } catch (const journal::JournalError& e) {
        stats_.result = RunResult::Refused;
        stats_.failure = Failure{text::tryFromUtf8(e.what()).bytes, {}, false};
        usageError(std::string(e.what()) + "; nothing was written", false);
        return finish(kUsage);
    }
    stats_.journal = journal::displayName(journal_->path());
    display_.line("Journal: " + stats_.journal);
    return std::nullopt;
}

// --export-sql: the script's files are begun beside FILE in the dialect of
// the connection's database, once every check has passed.
std::optional<int> Run::openScript()
{
    if (!options_.exportSql)
        return std::nullopt;
    const std::string dbms = converter_.connection().infoText(SQL_DBMS_NAME).value_or(std::string());
    const std::optional<script::Dialect> dialect = script::dialectOf(dbms);
    if (!dialect)
        return refuse("--export-sql writes scripts for PostgreSQL, SQLite and SQL Server; the database of this "
                      "data source is \""
                      + dbms + "\"");
    try {
        script_.emplace(fileName(*options_.exportSql), *dialect, options_.batchRows);
    } catch (const std::exception& e) {
        return refuse(std::string("--export-sql: ") + e.what());
    }
    return std::nullopt;
}

// The script and its undo written whole, with the counts in their header.
std::optional<int> Run::writeScript()
{
    if (!script_)
        return std::nullopt;
    script::ScriptSource source;
    source.program = std::string("codeconvert-cli ") + programVersion();
    source.dataSource = options_.dataSource;
    odbc::Connection& c = converter_.connection();
    source.database = c.infoText(SQL_DATABASE_NAME).value_or(std::string()) + " ("
                      + c.infoText(SQL_DBMS_NAME).value_or(std::string()) + " "
                      + c.infoText(SQL_DBMS_VER).value_or(std::string()) + ")";
    source.readAt = stats_.started;
    source.from = map_.from;
    source.to = map_.to;
    source.options = commandLine(exportedOptions(options_));
    for (const auto& t : stats_.tables)
        (t.status == TableStatus::Excluded ? source.excludedTables : source.tables).push_back(t.name);
    source.lockTimeoutSeconds = options_.lockTimeoutSeconds;
    try {
        script_->finish(source);
    } catch (const std::exception& e) {
        stats_.result = RunResult::Failed;
        stats_.failure = Failure{std::string("--export-sql: ") + e.what(), {}, false};
        std::cerr << "codeconvert-cli: --export-sql: " << e.what() << "; no script was put in place" << std::endl;
        return finish(kFailed);
    }
    return std::nullopt;
}

// --resume: the journal continued after its last sound record, on the
// database its run wrote to.
std::optional<int> Run::continueJournal(const std::string& database)
{
    const std::string name = journal::displayName(resume_->journal);
    const journal::Header& h = resume_->end.header;
    if (!h.database.empty() && !database.empty() && h.database != database)
        return refuse("the connection reaches the database " + text::toUtf8(database) + ", not "
                      + text::toUtf8(h.database) + " as the run of the journal " + name + " did: nothing was written");
    try {
        journal_.emplace(resume_->journal, resume_->end.rows, journal::ContinueAt{resume_->end.soundBytes});
    } catch (const journal::JournalError& e) {
        return refuse(std::string(e.what()) + "; nothing was written");
    }
    stats_.journal = name;
    stats_.resumed = name;
    display_.line("Journal: " + name + " (resumed after row " + std::to_string(resume_->end.rows) + ", at table "
                  + text::toUtf8(stats_.tables.at(resume_->firstTable).name) + ")");
    return std::nullopt;
}

// One connection attempt; the table list from the data source only when the
// command line names no tables.
std::optional<int> Run::connect()
{
    std::vector<std::string> tables;
    std::vector<datasource::TableIdentity> identities;
    try {
        converter_.connect({options_.dataSource, options_.userName, password_, {}});
        // SQLite's driver waits by its connection's "Timeout": connected
        // again with the lock timeout there, before the tables are listed.
        dataset::connectWithLockTimeout(converter_.Database, options_.lockTimeoutSeconds);
        if (resume_)
            tables = resume_->end.header.run->tables;
        else if (fileTables_)
            tables = *fileTables_;
        else if (!options_.tables.empty())
            tables = options_.tables;
        else
            tables = converter_.listRunTables();
        identities = converter_.tableIdentities(tables);
        defaultSchema_ = converter_.defaultSchema().value_or(std::string());
    } catch (const std::exception& e) {
        const auto failure = failureOf(e);
        odbc::releaseError(e);
        return fail(failure, std::nullopt);
    }
    for (const auto& name : readOnce(tables, identities)) {
        TableStats t;
        t.name = name;
        stats_.tables.push_back(std::move(t));
    }
    return std::nullopt;
}

// Each table is read once, and a partition's rows under the partitioned
// table listed with it, through which the run writes them: a name listed
// twice, or a partition beside its table, would count rows twice in a dry
// run and a scan, where the run changes them once. Says what it leaves out.
std::vector<std::string> Run::readOnce(const std::vector<std::string>& tables,
                                       const std::vector<datasource::TableIdentity>& identities)
{
    std::map<std::string, std::string> listed; // by id: the first name that lists it
    for (std::size_t n = 0; n < tables.size(); ++n)
        listed.emplace(identities[n].id, tables[n]);
    std::vector<std::string> kept;
    std::set<std::string> read;
    for (std::size_t n = 0; n < tables.size(); ++n) {
        const std::string shown = text::toUtf8(tables[n]);
        if (!read.insert(identities[n].id).second) {
            const std::string& first = listed.at(identities[n].id);
            display_.line("Table " + shown + " is listed twice"
                          + (first == tables[n] ? std::string() : " (also as " + text::toUtf8(first) + ")")
                          + ": it is read once.");
            continue;
        }
        // The partitioned table farthest up that is listed too.
        const std::string* through = nullptr;
        for (const auto& ancestor : identities[n].ancestors)
            if (auto it = listed.find(ancestor); it != listed.end())
                through = &it->second;
        if (through) {
            display_.line("Table " + shown + " is a partition of " + text::toUtf8(*through)
                          + ", which is listed too: its rows are read and counted there.");
            continue;
        }
        kept.push_back(tables[n]);
    }
    return kept;
}

// --exclude and --include against the run's tables, and every named column
// against its table's description, before the first row is converted.
std::optional<int> Run::checkColumns()
{
    std::vector<std::string> tables;
    for (const auto& t : stats_.tables)
        tables.push_back(t.name);
    try {
        exclusions_ = resolveExclusions(options_.exclusions, tables);
        inclusions_ = resolveInclusions(options_.inclusions, tables, exclusions_);
    } catch (const UsageError& e) {
        return refuse(e.what());
    }
    for (auto& t : stats_.tables)
        if (exclusions_.table(t.name))
            t.status = TableStatus::Excluded;
    if (resume_)
        for (std::size_t i = 0; i < resume_->firstTable; ++i)
            if (stats_.tables[i].status != TableStatus::Excluded)
                stats_.tables[i].status = TableStatus::DoneBefore;

    for (std::size_t i = 0; i < stats_.tables.size(); ++i) {
        const std::string& name = stats_.tables[i].name;
        if (exclusions_.table(name) || stats_.tables[i].status == TableStatus::DoneBefore
            || (exclusions_.columnsOf(name).empty() && inclusions_.columnsOf(name).empty()))
            continue;
        try {
            const std::vector<dataset::Field> columns = converter_.describeTable(name);
            std::vector<std::string> names;
            for (const auto& f : columns)
                names.push_back(f.name);
            cli::checkColumns(exclusions_, name, names);
            checkInclusions(inclusions_, name, columns);
        } catch (const UsageError& e) {
            return refuse(e.what());
        } catch (const std::exception& e) {
            const auto failure = failureOf(e);
            odbc::releaseError(e);
            // A dry run meets the same failure at that table and goes on.
            if (!options_.dryRun) {
                stats_.tables[i].status = TableStatus::Failed;
                stats_.tables[i].failure = failure;
                return fail(failure, i);
            }
        }
    }
    return std::nullopt;
}

bool Run::skipped(const std::string& table, const dataset::Field& field) const
{
    return dataset::isText(field.type) && dataset::isStructuredType(field.typeName)
           && !exclusions_.column(table, field.name) && !inclusions_.column(table, field.name);
}

bool Run::leftOut(const std::string& table, const std::string& column) const
{
    if (exclusions_.column(table, column) || generated(table, column))
        return true;
    // Asked while the table's statement is open: its fields are described.
    for (const auto& f : converter_.table().fields())
        if (f.name == column)
            return skipped(table, f);
    return false;
}

std::optional<int> Run::convertTables()
{
    // From here on rows get written: Ctrl-C asks the run to stop once the
    // current group of rows is written, and the output going away does not
    // end it half-way.
    catchStopRequests();

    converter_.Options.dryRun = options_.dryRun;
    converter_.Options.lockTimeoutSeconds = options_.lockTimeoutSeconds;
    converter_.Options.boundEveryLockWait = true;
    converter_.Options.batchRows = options_.batchRows;
    converter_.Options.rowsPerFetch = kRowsPerFetch;
    // A scan looks at every row: a key it would make equal to another row's
    // may be that of a row holding no source character.
    converter_.Options.readCandidatesOnly = !options_.readAll && !options_.scan;
    const std::string readWholeBecause = options_.scan ? "a scan looks at every row's key" : "--read-all";
    // No row reaches the database before its record is on disk (one flush
    // covers a group); a journal that fails stops the run before the rows
    // it did not record are sent.
    if (journal_) {
        converter_.Options.beforeWrite
            = [this](const dataset::RowChange& change) { journal_->append(journal_values::rowRecord(change)); };
        converter_.Options.beforeGroupSent = [this] { journal_->sync(); };
    }
    pace_ = Pace(options_.pauseMs, options_.maxRowsPerSecond);
    if (pace_.set() && !options_.dryRun) {
        converter_.Options.afterWrite = [this](long long rows) {
            pace_.afterWrite(rows, [this] { return stopRequested() || deadline_.reached(); });
        };
        display_.setPace(pace_.text());
        display_.line("Pace: " + pace_.text() + ", waited after each group is committed.");
    }
    converter_.Options.excluded
        = [this](const std::string& table, const std::string& column) { return leftOut(table, column); };
    if (script_)
        converter_.Options.exportRow = [this](const dataset::RowChange& change) { script_->row(change); };
    const convert::CharMap map(map_.from, map_.to);
    converter_.closeTable();
    Scan& scan
        = scan_.emplace(map, options_.protect, options_.scan, converter_.Options.excluded, words_ ? &*words_ : nullptr);
    if (scan.active())
        converter_.Options.keepText = [&scan](const std::string& column, std::string_view value,
                                              const convert::KeepPart& keep) { scan.keepText(column, value, keep); };

    RunCollector collector(stats_, display_, [this] { checkStop(); });
    for (std::size_t i = 0; i < stats_.tables.size(); ++i) {
        TableStats& table = stats_.tables[i];
        if (table.status == TableStatus::Excluded) {
            display_.tableExcluded(table.name);
            continue;
        }
        if (table.status == TableStatus::DoneBefore) {
            display_.line(summaryLine(table, options_.dryRun));
            continue;
        }
        try {
            checkStop();
        } catch (const DeadlineReached&) {
            return stopAtDeadline(std::nullopt);
        } catch (const Interrupted& e) {
            return fail(failureOf(e), std::nullopt);
        }
        std::optional<Failure> failure;
        collector.beginTable(i);
        table.readWholeBecause = readWholeBecause; // unless the engine tells otherwise
        scan.beginTable(table.name);
        if (script_)
            script_->beginTable(table.name);
        RowWatcher watcher(
            collector, [&] { scan.rowRead(converter_.table()); }, [&] { scan.rowRetried(); },
            [&] { scan.rowStarted(converter_.table()); });
        try {
            converter_.convertTable(map, table.name, watcher);
            if (options_.scan)
                scan.collisionsByCollation(converter_.Database);
        } catch (const std::exception& e) {
            failure = failureOf(e);
            odbc::releaseError(e);
        }
        std::vector<ColumnStats> columns;
        for (const auto& f : converter_.table().fields())
            if (dataset::isText(f.type)) {
                ColumnStats c;
                c.name = f.name;
                c.type = f.typeName;
                c.excluded = exclusions_.column(table.name, f.name);
                c.skipped = skipped(table.name, f);
                fillCharset(c, charsets_[table.name], map);
                scan.fill(c);
                columns.push_back(std::move(c));
            }
        scan.fill(table);
        collector.endTable(std::move(columns), failure);
        if (failure && failure->deadline) {
            table.status = TableStatus::Stopped;
            table.failure.reset();
            return stopAtDeadline(i);
        }
        if (failure) {
            // A script stops where a run would: it is not written.
            if (!options_.dryRun || failure->interrupted || script_)
                return fail(*failure, i);
            anyFailed_ = true;
            display_.endBar();
            std::cerr << shownMessage(failure->message) << "\n"
                      << "codeconvert-cli: table " << text::toUtf8(table.name)
                      << " would fail here in a run; the dry run goes on." << std::endl;
        }
    }
    converter_.closeTable();
    return std::nullopt;
}

// The closing lines, from the totals of the finished run.
void Run::summarise()
{
    const Totals& t = stats_.totals;
    const std::string would = options_.dryRun ? " would change" : " changed";
    std::string total = "Total: " + std::to_string(t.tables) + (t.tables == 1 ? " table" : " tables");
    if (t.excludedTables)
        total += " (" + std::to_string(t.excludedTables) + " excluded)";
    total += ": " + std::to_string(t.rowsRead) + " rows read, " + std::to_string(t.rowsChanged) + " rows" + would + ", "
             + std::to_string(t.valuesChanged) + " values" + would;
    display_.line(total);
    if (options_.scan) {
        stats_.suggestedOptions = suggestedOptions(stats_, options_.exclusions);
        display_.line("Scan: nothing was written. " + std::string(kHeuristicNote));
        display_.line(dictionariesLine(stats_));
        display_.line("Options for the run (in place of the scan's --exclude and --protect):");
        display_.line("  " + (stats_.suggestedOptions.empty() ? "(none)" : commandLine(stats_.suggestedOptions)));
        return;
    }
    if (script_) {
        display_.line("Script: " + *options_.exportSql + " (" + std::to_string(script_->rows()) + " rows, "
                      + std::to_string(script_->values()) + " values); its undo: " + *options_.exportSql
                      + ".undo.sql. Nothing was written to the database.");
        return;
    }
    if (journalLost_)
        display_.line("The rows were written, but the journal was lost: see the message above.");
    else
        display_.line(options_.dryRun ? "Dry run: nothing was written." : text::toUtf8(convert::kRunCompleted));
}

// Ends the run: the totals, the closing lines (when it got to the end), the
// report (when asked for) and the exit code.
int Run::finish(int code, bool summary)
{
    display_.endBar();
    if (code == kFailed && stats_.result == RunResult::Done)
        stats_.result = RunResult::Failed;
    closeJournal(code);
    stats_.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - began_).count();
    stats_.totals = totalsOf(stats_.tables);
    if (summary && !quiet_)
        summarise();
    if (report_) {
        try {
            report_->commit(reportJson(stats_));
        } catch (const std::exception& e) {
            std::cerr << "codeconvert-cli: " << e.what() << "\n";
            return code == kDone ? kFailed : code;
        }
    }
    return code;
}

// The journal's end record, which tells an undo that the journal is whole.
// A journal that failed, or is no longer at its path, gets none, and the
// run that would have been done has failed: what it wrote cannot be undone
// from its journal.
void Run::closeJournal(int& code)
{
    if (!journal_ || journal_->failed())
        return;
    // A stop at the deadline is the user's own stop, as Ctrl-C is.
    const char* result = stats_.result == RunResult::Interrupted || stats_.result == RunResult::Deadline
                             ? "interrupted"
                         : code == kDone && !anyFailed_          ? "done"
                                                                 : "failed";
    try {
        journal_->finish(result, std::chrono::floor<std::chrono::seconds>(std::chrono::system_clock::now()));
    } catch (const std::exception& e) {
        std::cerr << "codeconvert-cli: " << e.what() << std::endl;
        if (code == kDone) {
            code = kFailed;
            stats_.result = RunResult::Failed;
            stats_.failure = Failure{text::tryFromUtf8(e.what()).bytes, {}, false};
            journalLost_ = true;
        }
    }
}

// A usage error found once the run has begun (exit 2, nothing converted).
int Run::refuse(const std::string& message)
{
    stats_.result = RunResult::Refused;
    stats_.failure = Failure{message, {}, false};
    display_.endBar();
    usageError(message, false);
    return finish(kUsage);
}

void Run::checkStop() const
{
    if (stopRequested())
        throw Interrupted();
    if (deadline_.reached())
        throw DeadlineReached();
}

// The deadline came (--stop-at, --max-duration): the group on its way is
// written and committed, and the journal holds every row written. Not a
// failure: exit 3, and what is done and what is left.
int Run::stopAtDeadline(std::optional<std::size_t> table)
{
    stats_.result = RunResult::Deadline;
    stats_.failure = failureOf(DeadlineReached());
    stats_.failedTable = table;
    display_.endBar();
    std::string done, left;
    for (std::size_t i = 0; i < stats_.tables.size(); ++i) {
        const TableStats& t = stats_.tables[i];
        const std::string name = text::toUtf8(t.name);
        if (t.status == TableStatus::Done || t.status == TableStatus::DoneBefore)
            done += (done.empty() ? "" : ", ") + name;
        else if (t.status == TableStatus::NotReached || t.status == TableStatus::Stopped)
            left += (left.empty() ? "" : ", ") + name;
    }
    display_.line("Stopped at the deadline (" + stats_.deadline
                  + "): the rows of the last group are written and "
                    "committed.");
    display_.line("  tables done: " + (done.empty() ? std::string("none") : done));
    if (table)
        display_.line("  stopped in: " + text::toUtf8(stats_.tables[*table].name) + " ("
                      + std::to_string(stats_.tables[*table].rowsChanged) + " rows changed in it so far)");
    display_.line("  left: " + (left.empty() ? std::string("none") : left));
    if (journal_)
        display_.line("  to go on: codeconvert-cli --resume " + stats_.journal);
    return finish(kDeadline);
}

// A failure that ends the run (exit 1).
int Run::fail(const Failure& failure, std::optional<std::size_t> table)
{
    stats_.result = failure.interrupted ? RunResult::Interrupted : RunResult::Failed;
    stats_.failure = failure;
    stats_.failedTable = table;
    display_.endBar();
    std::cerr << shownMessage(failure.message) << std::endl;
    // The engine's own records after the first say where ("No Data Found":
    // the table and the row's key).
    for (std::size_t i = 1; i < failure.records.size(); ++i)
        if (failure.records[i].SqlState.empty())
            std::cerr << shownMessage(failure.records[i].Message) << std::endl;
    if (table)
        std::cerr << "codeconvert-cli: "
                  << (script_           ? "the export"
                      : options_.dryRun ? "the dry run"
                                        : "the run")
                  << " stopped at table " << text::toUtf8(stats_.tables[*table].name)
                  << (script_           ? "; nothing was written, and no script."
                      : options_.dryRun ? "; nothing was written."
                                        : "; rows written before stay written.")
                  << std::endl;
    return finish(kFailed);
}

} // namespace cc::cli
