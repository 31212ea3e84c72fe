#pragma once
// What a run of codeconvert-cli did, table by table and column by column:
// the figures of the closing summary and of the JSON report. Names, values
// and messages are Windows-1250 bytes.

#include "classify/column_summary.h"
#include "classify/key_collisions.h"
#include "convert/run_observer.h"
#include "dataset/table_objects.h"
#include "errors/errors.h"

#include <chrono>
#include <exception>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace cc::cli {

class Display;

// A changed value as shown: the part around the change (excerpt).
struct Example {
    std::string before, after;
};

struct ColumnStats {
    std::string name;
    std::string type; // the driver's type name
    bool excluded = false;
    bool skipped = false;        // a structured type, not asked for with --include
    long long valuesChanged = 0; // = rows in which this column changed
    std::vector<Example> examples;
    long long protectedSpans = 0;                // kept by --protect, in the values read
    std::optional<classify::ColumnSummary> scan; // --scan, for a column not excluded
    // What the column can hold, as its database says ("LATIN2", "code page
    // 1252"), and the letters of the map it cannot hold (a run refuses it).
    std::string charset;
    std::string lostLetters;
};

// The error that ended a table (or, outside a table, the run).
struct Failure {
    std::string message;
    std::vector<TErrorRec> records; // empty for the product's own checks
    bool interrupted = false;
    bool deadline = false; // --stop-at or --max-duration: not a failure, a stop
};
Failure failureOf(const std::exception& error);

// Stopped: at the deadline, the group on its way written; DoneBefore: by the
// run that --resume continues.
enum class TableStatus { NotReached, Excluded, Done, Failed, Stopped, DoneBefore };

struct TableStats {
    std::string name;
    TableStatus status = TableStatus::NotReached;
    long long rowsRead = 0;
    long long rowsChanged = 0; // written, or in a dry run would be
    long long valuesChanged = 0;
    long long rowCount = -1; // as the run counted it; -1 before open
    // Only the rows that may change were asked for (rowCount and rowsRead
    // count those); else why every row was read. readChosen: the engine,
    // asked to filter, chose (and its choice is shown).
    bool readFiltered = false;
    bool readChosen = false;
    std::string readWholeBecause;
    double seconds = 0;
    std::vector<ColumnStats> columns; // text columns in result order
    std::optional<Failure> failure;
    // --scan: the key columns, and the key values the run would make equal.
    std::vector<std::string> keyColumns;
    std::optional<classify::KeyCollisions> collisions;
    // Its triggers, the columns the database computes, its kind, as the
    // catalog says (before the run).
    std::optional<dataset::TableObjects> objects;
    bool noKey = false; // --scan: the table has no key a run could locate its rows by
    // Text columns a run leaves as they are, and why (a foreign key).
    std::vector<std::pair<std::string, std::string>> columnsLeft;

    ColumnStats& column(const std::string& name);
};

enum class RunResult { Done, Failed, Interrupted, Refused, Deadline };

struct Totals {
    long long tables = 0, excludedTables = 0;
    long long rowsRead = 0, rowsChanged = 0, valuesChanged = 0;
};

struct RunStats {
    bool dryRun = false;
    bool scan = false;           // a dry run that classifies (dryRun is set too)
    classify::SpanKinds protect; // --protect
    std::string dataSource, userName;
    std::string from, to; // the map in force
    std::string started;  // UTC, ISO 8601
    std::string journal;  // the journal's path (UTF-8), empty when none
    std::string deadline; // --stop-at or --max-duration: when, as local time; empty when none
    std::string resumed;  // --resume: the journal continued (UTF-8)
    double seconds = 0;
    RunResult result = RunResult::Done;
    std::vector<TableStats> tables;
    // What ended the run, when something did; the table it ended in.
    std::optional<Failure> failure;
    std::optional<std::size_t> failedTable;
    // The sums over the tables, once the run has ended (totalsOf).
    Totals totals;
    // --scan: the --exclude and --protect options it suggests (UTF-8).
    std::vector<std::string> suggestedOptions;
    // --scan: the dictionaries it looked words up in ("sl_SI (path)"), or
    // none and why it judged by shapes alone.
    std::vector<std::string> dictionaries;
    std::string shapesAloneBecause;
};

// The sums over the tables as they stand.
Totals totalsOf(const std::vector<TableStats>& tables);

// Examples kept per column.
constexpr std::size_t kExamplesPerColumn = 3;

// The part of a changed value worth showing: the whole value when it is
// short, else about `width` characters around the first change, with "…"
// where text was left out. Both texts are cut at the same places; the
// result is UTF-8.
Example excerpt(std::string_view before, std::string_view after, std::size_t width = 60);

// Raised inside a run when the user asked it to stop (Ctrl-C).
class Interrupted : public std::runtime_error {
public:
    Interrupted() : std::runtime_error("Interrupted by the user") {}
};

// Raised inside a run when its deadline (--stop-at, --max-duration) has come.
class DeadlineReached : public std::runtime_error {
public:
    DeadlineReached() : std::runtime_error("Stopped at the deadline") {}
};

// Collects the figures of one table at a time from the engine's run hooks;
// a change counts only once its row is done (written, or in a dry run would
// be), so a row whose write failed is not counted.
class RunCollector : public convert::RunObserver {
public:
    // stopCheck raises (Interrupted, DeadlineReached) when the run is to
    // stop; it is called after each row is done.
    RunCollector(RunStats& stats, Display& display, std::function<void()> stopCheck);

    void beginTable(std::size_t index);
    // The table ended: its text columns (result order; excluded marked by
    // the caller) and how.
    void endTable(std::vector<ColumnStats> textColumns, const std::optional<Failure>& failure);

    void status(const std::string& text) override;
    void progress(long long position) override;
    void message(const std::string& text) override;
    void valueChanged(const std::string& column, std::string_view before, std::string_view after) override;
    void rowRead(long long w) override;
    void rowDone(long long w, long long v, bool changed) override;
    void tableRead(bool filtered, const std::string& readWholeBecause) override;
    void columnLeft(const std::string& column, const std::string& why) override;

private:
    // A change seen in the current row; only an excerpt of the values is
    // kept, and only while the column still wants examples: a value may be
    // many megabytes long.
    struct Pending {
        std::string column;
        std::optional<Example> example;
    };
    RunStats& stats_;
    Display& display_;
    std::function<void()> stopCheck_;
    TableStats* table_ = nullptr;
    std::vector<Pending> pending_;
    std::chrono::steady_clock::time_point began_;
};

} // namespace cc::cli
