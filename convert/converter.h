#pragma once
// The window's work without the window: the connection, the catalog and the
// table dataset it owns, and the actions its events start. Both front ends
// drive one of these.

#include "convert/charmap.h"
#include "convert/group_in_flight.h"
#include "convert/row_group.h"
#include "convert/run_observer.h"
#include "dataset/column_charset.h"
#include "dataset/table_dataset.h"
#include "datasource/catalog.h"
#include "datasource/connection.h"
#include "datasource/run_tables.h"

#include <exception>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace cc::convert {

// A part of a text value, [begin, end), that keeps its bytes.
using KeepPart = std::function<void(std::size_t begin, std::size_t end)>;

// What a connection is made with.
struct ConnectionSettings {
    std::string dataSource;
    std::string userName;
    std::string password;
    // More "KEY=value" parts of the connection string (the benchmark's relay).
    std::vector<std::string> attributes;
};

class Converter {
public:
    Converter();
    ~Converter();

    // The window's components (its names); the engine's own functions
    // below are what the other front ends call.
    // Declared first so that it outlives every statement on it.
    datasource::Connection Database;
    datasource::Catalog oeCatalog{Database};
    dataset::TableDataset tbTable{Database};

    // Closes what was open and connects with the settings; raises the
    // driver's error when it cannot.
    void connect(const ConnectionSettings& settings);
    // The tables the connected data source lists (type TABLE, any owner, in
    // the driver's order); connects again when the connection was lost.
    std::vector<std::string> listTables();
    // The tables the runner converts when none are named: every schema's,
    // in their written form, without partitions (datasource/run_tables.h).
    std::vector<std::string> listRunTables();
    // The schema of tables named without one (datasource/run_tables.h).
    std::optional<std::string> defaultSchema() { return datasource::defaultSchema(Database); }
    // Which of the written names are one table (datasource/run_tables.h).
    std::vector<datasource::TableIdentity> tableIdentities(const std::vector<std::string>& tables);
    // The connection, for what the driver reports of it.
    odbc::Connection& connection() noexcept { return Database; }
    // Converts each table in turn with the map; raises what stops it. Tables
    // go in their written form (text/table_name.h), as does convertTable's.
    void run(const CharMap& map, const std::vector<std::string>& tables, RunObserver& observer);
    // One table of a run, for a front end that walks the tables itself.
    void convertTable(const CharMap& map, const std::string& line, RunObserver& observer);
    // The table read last: its columns and its current row (valid until the
    // next table), and closing it.
    dataset::TableDataset& table() noexcept { return tbTable; }
    const dataset::TableDataset& table() const noexcept { return tbTable; }
    void closeTable() noexcept { tbTable.close(); }

    // A change of the data source: close, reopen with the given settings
    // (failures there are swallowed), then list the tables. A failure of the
    // listing raises.
    std::vector<std::string> fDataSourceChange(const std::string& dataSource, const std::string& userName,
                                               const std::string& password);

    // "Obdelaj": builds and checks the map from the twenty boxes (a rejected
    // map shows its message and raises EAbort), then runs the conversion
    // over the table list's lines.
    void Button1Click(const Boxes& source, const Boxes& target, const std::vector<std::string>& tableLines,
                      RunObserver& observer);

    // Converts one text column of the current row; begins a change of the
    // row when its text changes.
    void ConvertTableChar(const std::string& name);
    void ConvertTableChar(dataset::Field& field);

    // Choices beyond the window's, for the command-line runner.
    struct RunOptions {
        // Read and convert every row, but write nothing; the table's key is
        // still looked up at its first changed row, so that a table that
        // could not be written fails as the real run would.
        bool dryRun = false;
        // Columns never converted: excluded(table line, column name).
        std::function<bool(const std::string&, const std::string&)> excluded;
        // How long a row's UPDATE waits for another session's lock on that
        // row before the run stops with a message naming table and key.
        int lockTimeoutSeconds = 30;
        // Bound every lock wait of the run (the table's read and row count
        // too, not only the rows' writes) by the database's own lock timeout
        // for the session, set by a statement of its dialect before each
        // table (lock_wait.cpp). The window sends only its own statements.
        bool boundEveryLockWait = false;
        // The parts of a text value the map changes that keep their bytes,
        // given its column: the hook calls keep(begin, end) for each, in
        // order and not overlapping, and every other byte is mapped. Unset:
        // every byte is mapped. The runner keeps protected spans here and
        // looks at every such value in a scan. Wide text goes through it as
        // Windows-1250 ("?" for a character outside it). A dry run may map
        // the value where it lies from the first call of keep on: the hook
        // reads the value before it calls keep.
        std::function<void(const std::string& column, std::string_view value, const KeepPart& keep)> keepText;
        // Told of each row right before its UPDATE is sent (a journal).
        dataset::BeforeWrite beforeWrite;
        // Changed rows written per transaction; 1 writes each row at once
        // (autocommit), as the window does.
        int batchRows = 1;
        // Told once a group's records are all given to beforeWrite, before
        // the group is sent: one flush of a journal covers the group.
        std::function<void()> beforeGroupSent;
        // The most rows the table's cursor fetches at once where the driver
        // allows (TableDataset::RowsPerFetch); 1, as the window reads.
        std::size_t rowsPerFetch = 1;
        // Asks the database for only the rows in which a text column the run
        // converts holds a byte the map changes, where it has an exact test
        // for each such column (dataset/candidate_rows.cpp); else, and
        // without this, every row is read. The observer is told which.
        bool readCandidatesOnly = false;
        // A dry run tells each changed row here as a run would write it
        // (its table and key located, the changed columns the driver lets a
        // run write), its values whole: a script of the run is made of them.
        dataset::BeforeWrite exportRow;
        // Told of the rows written once they are committed and told to the
        // observer: after each group, or writing row by row after each row.
        // No write transaction of the run is open then (a pace waits here).
        // An exception from here takes effect as an observer's does.
        std::function<void(long long rows)> afterWrite;
    };
    RunOptions Options;

    // Attempts at writing a row that the application keeps changing.
    static constexpr int kWriteAttempts = 3;
    // A group is sent early once its values hold this many bytes, or once
    // this many rows were read since the last report (the progress moves).
    static constexpr std::size_t kGroupBytes = 16u << 20;
    // A changed row holding more is written alone at once (after the rows
    // kept before it), so that its long values are never copied for a group.
    static constexpr std::size_t kAloneBytes = 1u << 20;
    static constexpr long long kRowsBetweenReports = 10000;
    // A changed value of kAloneBytes or more in a dry run is mapped where it
    // was read and told to the observer as a part of itself: from up to
    // kShownBefore bytes before its first change to kShownAfter after it.
    static constexpr std::size_t kShownBefore = 1024;
    static constexpr std::size_t kShownAfter = 4096;

    // The columns of a table as its statement describes them, without
    // reading a row (a front end checks its column options with them).
    std::vector<dataset::Field> describeTable(const std::string& line);
    // What each text column of the table can hold, as the database says
    // (dataset/column_charset.h), without reading a row.
    std::vector<dataset::ColumnCharset> columnCharsets(const std::string& line);

private:
    void readTable(const std::string& line, bool grouped);
    bool chooseRows(const std::string& line);
    // Whether the run converts this column of the table: text, not excluded.
    bool converts(const std::string& line, const dataset::Field& field) const;
    // The table's columns a foreign key ties to another table, and why
    // each is left as it is (dataset/foreign_keys.h).
    void findColumnsLeft(const std::string& line);
    std::map<std::string, std::string> columnsLeft_;
    odbc::Connection& groupWrites();
    void endGroupedWrites(odbc::Connection& writes, bool succeeded);
    void convertRow(const std::vector<std::size_t>& textColumns);
    void writeRow(const std::vector<std::size_t>& textColumns, bool tellRetries = true);
    void keepRow(long long w, long long v, const std::vector<std::size_t>& textColumns);
    void flushGroup(long long last, long long v, const std::vector<std::size_t>& textColumns, bool wait);
    void finishGroupInFlight(long long v, const std::vector<std::size_t>& textColumns);
    void settleGroupInFlight(long long v, const std::vector<std::size_t>& textColumns) noexcept;
    void reportGroup(SentGroup& group, std::exception_ptr sendFailure, long long v,
                     const std::vector<std::size_t>& textColumns);
    void writeMissedRows(const std::vector<std::size_t>& textColumns, std::vector<dataset::GroupRow>& rows,
                         std::vector<bool>& written);
    void exportRow();
    void reportChanges(const std::vector<dataset::Field>& fields, const std::vector<std::size_t>& changed);
    void reportRow(long long w, long long v, bool changed);
    void changed(const dataset::Field& field);
    // Puts back into t (the map's conversion of s) what keepText keeps.
    void keepWide(const std::string& column, const std::u16string& s, std::u16string& t);
    // Maps `value` into `out` (its length or more; `out` may be the value
    // itself) except what keepText keeps. Returns where the first byte
    // changed (npos: none); from there on `before` gets up to kShownAfter
    // bytes of the value as read, when given.
    std::size_t mapKeeping(const std::string& column, std::string_view value, char* out, std::string* before);
    void convertInPlace(dataset::Field& field, std::size_t body);

    std::optional<CharMap> map_; // the run's
    bool rowChanged_ = false;
    std::vector<std::size_t> changedFields_; // of the current row
    std::string converted_;                  // a value's conversion, its room reused
    RunObserver* observer_ = nullptr;

    // Grouped writes: the changed rows kept for the next group (and their
    // row numbers), and the last row reported to the observer.
    RowGroup group_{1, kGroupBytes, kRowsBetweenReports};
    // A second connection for grouped writes, made when a commit would
    // close the table's cursor on the first.
    std::unique_ptr<datasource::Connection> writer_;
    // Declared last: its send ends before the connections and the dataset go.
    GroupInFlight inFlight_;
};

} // namespace cc::convert
