#include "undo/journal_undo.h"

#include "dataset/describe_table.h"
#include "journal_values/record.h"
#include "dataset/lock_wait.h"
#include "dataset/write_back.h"
#include "datasource/run_tables.h"
#include "errors/errors.h"
#include "journal/hex.h"
#include "journal/readable.h"
#include "odbc/connection.h"
#include "text/ascii.h"
#include "text/cp1250.h"
#include "text/table_name.h"
#include "undo/row_failure.h"

#include <algorithm>

namespace cc::undo {

namespace {

// A value for people: its characters, or its bytes in hex.
std::string shown(const journal::Value& value)
{
    if (value.isNull)
        return "NULL";
    if (auto text = journal::readable(value))
        return *text;
    return "0x" + journal::toHex(value.bytes);
}

std::string keyText(const journal::RowRecord& row)
{
    std::string out;
    for (const auto& k : row.key)
        out += (out.empty() ? "" : ", ") + text::toUtf8(k.column) + "=" + shown(k.value);
    return out;
}

// The column's index among the table's fields; none when the table has no
// such column any more.
std::optional<std::size_t> findField(const std::vector<dataset::Field>& fields, const std::string& column)
{
    // The exact name first: a table may hold both "ID" and "id".
    auto it = std::find_if(fields.begin(), fields.end(), [&](const dataset::Field& f) { return f.name == column; });
    if (it == fields.end())
        it = std::find_if(fields.begin(), fields.end(),
                          [&](const dataset::Field& f) { return text::equalsIgnoringAsciiCase(f.name, column); });
    if (it == fields.end())
        return std::nullopt;
    return static_cast<std::size_t>(it - fields.begin());
}

// A key column gone: the row cannot be located at all.
std::size_t keyFieldIndex(const std::vector<dataset::Field>& fields, const std::string& column)
{
    if (auto index = findField(fields, column))
        return *index;
    throw EODBCExpress("the key column \"" + column
                       + "\" is not there any more (dropped or renamed since the run): the row cannot be located");
}

// The value's bytes, moved out of it where the kinds allow: a long value
// is never copied.
std::string bytesOf(const dataset::Field& field, journal::Value& value)
{
    auto bytes = journal_values::takeFieldBytes(field, value);
    if (!bytes)
        throw EODBCExpress("the type of the column \"" + field.name
                           + "\" is not the one the run read (the journal holds a " + journal::kindName(value.kind)
                           + " value)");
    return *bytes;
}

// The key as read, as one byte string: every part with its length, so
// that no two keys give the same string.
std::string keyBytes(const journal::RowRecord& row)
{
    std::string out;
    auto part = [&out](const void* data, std::size_t size) {
        out += std::to_string(size) + ':';
        out.append(static_cast<const char*>(data), size);
    };
    for (const auto& k : row.key) {
        const journal::Value& v = k.value;
        part(k.column.data(), k.column.size());
        out += v.isNull ? 'N' : journal::kindName(v.kind)[0];
        part(v.bytes.data(), v.bytes.size());
        part(v.units.data(), v.units.size() * sizeof(char16_t));
        part(&v.number, sizeof v.number);
    }
    return out;
}

std::string sourceText(const Source& s)
{
    return "data source \"" + s.dataSource + "\""
           + (s.database.empty() ? std::string() : " (database \"" + s.database + "\")");
}

} // namespace

OtherSource::OtherSource(Source journalSource, Source connectionSource)
    : std::runtime_error("the journal's run was on " + sourceText(journalSource) + ", this connection is to "
                         + sourceText(connectionSource)),
      journal(std::move(journalSource)),
      connection(std::move(connectionSource))
{
}

JournalUndo::JournalUndo(const std::filesystem::path& journal) : journal_(journal) {}

JournalUndo::~JournalUndo() = default;

bool JournalUndo::partial() const noexcept
{
    return (damage() && !damage()->incomplete && !end()) || journal::endMissing(header(), end());
}

std::size_t JournalUndo::partialAtLine() const noexcept
{
    // The line of the damage, or the one after the last row's (the header
    // is line 1), where the end record belongs.
    return damage() ? damage()->line : rowsRecorded() + 2;
}

void JournalUndo::connect(const Settings& settings)
{
    settings_ = settings;
    const journal::Header& h = journal_.header();
    connection_.connect(settings.dataSource.empty() ? h.dataSource : settings.dataSource,
                        settings.userName.value_or(h.userName), settings.password);
    // SQLite's driver waits by its connection's "Timeout" (lock_wait.cpp).
    dataset::connectWithLockTimeout(connection_, settings_.lockTimeoutSeconds);
    // Where the session's lock timeout bounds the lock waits, no statement
    // of the undo gets a query timeout: a slow write is not cancelled.
    queryTimeoutSeconds_
        = dataset::boundLockWaits(connection_, settings_.lockTimeoutSeconds) ? 0 : settings_.lockTimeoutSeconds;
    connected_ = {connection_.DataSource, connection_.infoText(SQL_DATABASE_NAME).value_or(std::string())};
    // A data source's name is not told apart by letter case (as on Windows);
    // the database is the driver's own answer both times, so it must match
    // exactly (SQLite's is the file's path).
    const bool sameSource = text::equalsIgnoringAsciiCase(connected_.dataSource, h.dataSource)
                            && (h.database.empty() || connected_.database == h.database);
    if (!sameSource && !settings.otherSource)
        throw OtherSource({h.dataSource, h.database}, connected_);
    // A table the run named without its schema is the one of the run's
    // default schema, whatever this connection's is (another user's, or
    // another search path).
    if (!h.defaultSchema.empty() && datasource::defaultSchema(connection_) != h.defaultSchema)
        runSchema_ = h.defaultSchema;
}

dataset::RowReverter& JournalUndo::reverterOf(const std::string& table)
{
    auto& reverter = reverters_[table];
    if (!reverter) {
        auto fields = dataset::describeColumns(connection_, table, settings_.lockTimeoutSeconds);
        reverter = std::make_unique<dataset::RowReverter>(connection_, table, std::move(fields),
                                                          connection_.infoText(SQL_DBMS_NAME).value_or(std::string()),
                                                          connection_.needLongDataLength(), queryTimeoutSeconds_);
    }
    return *reverter;
}

Result JournalUndo::run(UndoObserver& observer)
{
    for (std::size_t n = journal_.rows(); n-- > 0;) {
        journal::RowRecord row = journal_.row(n);
        if (!runSchema_.empty())
            if (auto table = text::parseTableName(row.table).table; table && table->schema.empty())
                row.table = text::writtenTableName({runSchema_, table->name});
        observer.rowStarted(row.table);
        revertRow(row, observer);
        ++totals_.rows;
        observer.rowDone(totals_);
    }
    if (partial())
        return Result::Partial;
    return totals_.conflicts == 0 ? Result::Done : Result::Conflicts;
}

void JournalUndo::tell(UndoObserver& observer, Conflict conflict)
{
    ++totals_.conflicts;
    observer.conflict(conflict);
}

void JournalUndo::revertRow(journal::RowRecord& row, UndoObserver& observer)
{
    // A run writes a row once; an older record of a row met already is an
    // attempt that was never written (the row had changed; the run read it
    // again), so there is nothing of it to put back.
    if (!rowsMet_.insert({row.table, keyBytes(row)}).second) {
        ++totals_.attemptsNotWritten;
        return;
    }
    std::string reason;
    if (auto refused = tablesRefused_.find(row.table); refused != tablesRefused_.end()) {
        reason = refused->second;
    } else {
        const dataset::LockClock clock(settings_.lockTimeoutSeconds);
        try {
            try {
                reverterOf(row.table);
            } catch (const std::exception& e) {
                if (auto why = rowFailure(e))
                    tablesRefused_[row.table] = *why; // every row of it alike, without asking again
                throw;
            }
            revertLocated(row, observer);
            return;
        } catch (const std::exception& e) {
            if (isLockWait(e))
                throwLockWait(e, row.table, keyText(row), clock);
            auto why = rowFailure(e);
            if (!why)
                throw;
            reason = *why;
        }
    }
    for (const auto& change : row.changes) {
        Conflict c;
        c.kind = Conflict::Kind::NotReverted;
        c.table = text::toUtf8(row.table);
        c.key = keyText(row);
        c.column = text::toUtf8(change.column);
        c.reason = reason;
        tell(observer, std::move(c));
    }
}

void JournalUndo::revertLocated(journal::RowRecord& row, UndoObserver& observer)
{
    dataset::RowReverter& reverter = reverterOf(row.table);
    const auto& fields = reverter.fields();
    std::vector<dataset::RevertKey> key;
    bool approximateKey = false;
    for (const auto& k : row.key) {
        dataset::RevertKey rk;
        rk.field = keyFieldIndex(fields, k.column);
        rk.isNull = k.value.isNull;
        journal::Value value = k.value; // kept whole for messages: a key is short
        rk.asRead = bytesOf(fields[rk.field], value);
        rk.asWritten = rk.asRead;
        approximateKey = approximateKey || fields[rk.field].cType == SQL_C_DOUBLE;
        key.push_back(std::move(rk));
    }
    // A column gone since the run (dropped, renamed) keeps its values as
    // conflicts; the row's other columns are reverted all the same.
    std::vector<dataset::RevertColumn> columns;
    std::vector<std::size_t> changeOf;    // per column: its change in the record
    std::vector<std::size_t> columnsGone; // changes whose column is not there
    for (std::size_t n = 0; n < row.changes.size(); ++n) {
        auto& c = row.changes[n];
        const auto field = findField(fields, c.column);
        if (!field) {
            columnsGone.push_back(n);
            continue;
        }
        dataset::RevertColumn rc;
        rc.field = *field;
        rc.before = bytesOf(fields[rc.field], c.before);
        rc.after = bytesOf(fields[rc.field], c.after);
        // A key column the run converted locates the row by its converted value.
        for (auto& k : key)
            if (k.field == rc.field)
                k.asWritten = rc.after;
        columns.push_back(std::move(rc));
        changeOf.push_back(n);
    }
    const auto rowGoneKind = approximateKey ? Conflict::Kind::NotLocated : Conflict::Kind::RowGone;
    bool rowGone = false;
    const auto results = columns.empty() ? std::vector<dataset::ColumnResult>()
                                         : reverter.revert(key, std::move(columns), settings_.dryRun);
    for (std::size_t n = 0; n < results.size(); ++n) {
        const auto& r = results[n];
        Conflict c;
        switch (r.outcome) {
        case dataset::RevertOutcome::Reverted: ++totals_.reverted; continue;
        case dataset::RevertOutcome::AlreadyReverted: ++totals_.alreadyReverted; continue;
        case dataset::RevertOutcome::Changed:
            c.kind = Conflict::Kind::Changed;
            // A long value by its first bytes and its length.
            c.now = !r.nowKnown
                        ? "(changed during the undo)"
                        : shown(journal_values::journalValue(fields[r.field], r.now, r.nowNull))
                              + (r.nowSize > r.now.size() ? "... (" + std::to_string(r.nowSize) + " bytes in all)"
                                                          : std::string());
            break;
        case dataset::RevertOutcome::RowGone:
            c.kind = rowGoneKind;
            rowGone = true;
            break;
        case dataset::RevertOutcome::NotTheRunsRow:
            c.kind = Conflict::Kind::NotReverted;
            c.reason = "the row that holds the key as the run wrote it cannot be shown to be the row the run "
                       "wrote (no column outside the key holds what the run wrote, the journal does not say its "
                       "write committed, and no row holds the key as the run read it); it was left as it is";
            break;
        }
        c.table = text::toUtf8(row.table);
        c.key = keyText(row);
        c.column = text::toUtf8(row.changes[changeOf[n]].column);
        tell(observer, std::move(c));
    }
    if (columnsGone.empty())
        return;
    // A row that is gone is told as gone, whichever of its columns are.
    if (results.empty())
        rowGone = !reverter.located(key);
    for (std::size_t n : columnsGone) {
        Conflict c;
        c.kind = rowGone ? rowGoneKind : Conflict::Kind::ColumnGone;
        c.table = text::toUtf8(row.table);
        c.key = keyText(row);
        c.column = text::toUtf8(row.changes[n].column);
        tell(observer, std::move(c));
    }
}

} // namespace cc::undo
