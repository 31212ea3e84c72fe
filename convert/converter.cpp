#include "convert/converter.h"

#include "convert/messages.h"
#include "convert/progress.h"
#include "dataset/candidate_rows.h"
#include "dataset/foreign_keys.h"
#include "dataset/group_transaction.h"
#include "dataset/lock_wait.h"
#include "dataset/read_ahead.h"
#include "dataset/write_back.h"
#include "errors/errors.h"
#include "odbc/connection.h"
#include "text/ascii.h"
#include "text/cp1250.h"
#include "text/table_name.h"

#include <algorithm>
#include <utility>

namespace cc::convert {

namespace {
// Wide text for a report: Windows-1250, "?" where it cannot hold a character.
std::string narrow(const std::u16string& wide)
{
    std::string out;
    for (char16_t c : wide)
        out += static_cast<char>(text::fromUnicode(c).value_or('?'));
    return out;
}
} // namespace

Converter::Converter() = default;

Converter::~Converter()
{
    tbTable.writeThrough(nullptr); // its statements go before the writer
}

void Converter::connect(const ConnectionSettings& settings)
{
    tbTable.writeThrough(nullptr);
    writer_.reset();
    Database.connect(settings.dataSource, settings.userName, settings.password, settings.attributes);
}

std::vector<std::string> Converter::listTables()
{
    oeCatalog.refresh();
    std::vector<std::string> names = oeCatalog.tableNames();
    oeCatalog.release();
    return names;
}

std::vector<std::string> Converter::listRunTables() { return datasource::runTables(Database, oeCatalog); }

std::vector<datasource::TableIdentity> Converter::tableIdentities(const std::vector<std::string>& tables)
{
    return datasource::tableIdentities(Database, tables);
}

std::vector<std::string> Converter::fDataSourceChange(const std::string& dataSource, const std::string& userName,
                                                      const std::string& password)
{
    try {
        connect({dataSource, userName, password, {}});
    } catch (const std::exception& e) {
        // Swallowed: the listing below tries the connection once more and
        // reports what it finds.
        odbc::releaseError(e);
    } catch (...) {
    }
    return listTables();
}

void Converter::Button1Click(const Boxes& source, const Boxes& target, const std::vector<std::string>& tableLines,
                             RunObserver& observer)
{
    if (!buildMap(source, target)) {
        observer.message(kMapRejected);
        throw EAbort();
    }
    // The window's lines are bare names of the default schema, whatever
    // they hold (a dot, a quote).
    std::vector<std::string> tables;
    for (const auto& line : tableLines)
        tables.push_back(text::writtenTableName(line));
    run(CharMap(FromChars, ToChars), tables, observer);
}

void Converter::run(const CharMap& map, const std::vector<std::string>& tables, RunObserver& observer)
{
    tbTable.close();
    for (const auto& line : tables)
        convertTable(map, line, observer);
    observer.progress(100);
    observer.status(kRunCompleted);
}

void Converter::convertTable(const CharMap& map, const std::string& line, RunObserver& observer)
{
    map_ = map;
    observer_ = &observer;
    observer.progress(0);
    observer.status(text::shownTableName(line));
    tbTable.close();
    tbTable.setSql("SELECT * FROM " + text::tableSql(line));
    tbTable.TableLine = line;
    tbTable.LockTimeoutSeconds = Options.lockTimeoutSeconds;
    // The window's writes are bounded by their query timeout; where the
    // session's own lock timeout bounds every lock wait, a write is never
    // cancelled for being slow (a trigger, a large value, a loaded server).
    tbTable.QueryTimeoutSeconds = Options.lockTimeoutSeconds;
    tbTable.RowsPerFetch = Options.rowsPerFetch;
    tbTable.BeforeRowWrite = Options.beforeWrite;
    tbTable.BeforeGroupSent = Options.beforeGroupSent;
    if (Options.boundEveryLockWait) {
        Database.connect();
        if (dataset::boundLockWaits(Database, Options.lockTimeoutSeconds))
            tbTable.QueryTimeoutSeconds = 0;
    }
    const bool grouped = !Options.dryRun && Options.batchRows > 1;
    if (!grouped) {
        tbTable.ReadsAhead = false;
        tbTable.writeThrough(nullptr);
        readTable(line, false);
        return;
    }
    odbc::Connection& writes = groupWrites();
    tbTable.GroupTransaction = dataset::transactionStatements(writes.infoText(SQL_DBMS_NAME).value_or(""));
    // Turned off before the cursor opens: SQLite's driver silently ends an
    // open cursor when autocommit is turned off under it.
    if (!tbTable.GroupTransaction)
        writes.setAutocommit(false);
    try {
        readTable(line, true);
    } catch (...) {
        endGroupedWrites(writes, false);
        throw;
    }
    endGroupedWrites(writes, true);
}

// The table's own connection when its cursor stays open across a commit
// (SQLite); else a second connection with the same settings, whose
// transactions leave the reading cursor alone: where the cursor would close
// at a commit (SQL Server's drivers by default), and where the rows are read
// ahead beside the writes (PostgreSQL).
odbc::Connection& Converter::groupWrites()
{
    Database.connect();
    tbTable.ReadsAhead = dataset::readsAheadBesideWrites(Database.infoText(SQL_DBMS_NAME).value_or(""));
    if (Database.cursorsSurviveCommit() && !tbTable.ReadsAhead) {
        tbTable.writeThrough(nullptr);
        return Database;
    }
    if (!writer_) {
        // The table's own connection's settings, as its data source holds them.
        writer_ = std::make_unique<datasource::Connection>();
        writer_->takeSettings(Database);
    }
    writer_->connect();
    if (Options.boundEveryLockWait)
        dataset::boundLockWaits(*writer_, Options.lockTimeoutSeconds);
    tbTable.writeThrough(writer_.get());
    return *writer_;
}

// Back to autocommit (what the window and the next statements expect); after
// a failure, whatever the transaction holds is rolled back first.
void Converter::endGroupedWrites(odbc::Connection& writes, bool succeeded)
{
    tbTable.close();
    group_.startTable();
    // Under autocommit a failed group was rolled back where it failed; the
    // cursor it left before the table's last row still holds its lock.
    if (std::exchange(tbTable.GroupTransaction, std::nullopt)) {
        if (!succeeded)
            tbTable.release();
        return;
    }
    if (succeeded) {
        writes.setAutocommit(true);
        return;
    }
    try {
        writes.rollback();
        writes.setAutocommit(true);
    } catch (const std::exception& e) {
        odbc::releaseError(e); // the failure that ended the table is the one reported
    }
}

void Converter::readTable(const std::string& line, bool grouped)
{
    long long v = 0;
    const dataset::LockClock clock(Options.lockTimeoutSeconds);
    try {
        // Counting the candidate rows would run their filter over the whole
        // table a second time, before the first row shows: a filtered read
        // goes without a row count.
        findColumnsLeft(line);
        const bool filtered = Options.readCandidatesOnly && chooseRows(line);
        tbTable.open();
        if (!filtered)
            v = tbTable.rowCount();
    } catch (const EODBC& e) {
        if (!e.lockWait())
            throw;
        dataset::raiseLockWait(e, Database.ref(), {line, "", "the table"}, clock, "nothing of it was read");
    }
    long long w = 1;
    bool keysChecked = false;
    // The text columns to convert, in result order: the same for every row.
    std::vector<std::size_t> textColumns;
    for (std::size_t i = 0; i < tbTable.fields().size(); ++i) {
        const dataset::Field& f = tbTable.fields()[i];
        if (converts(line, f))
            textColumns.push_back(i);
        else if (const auto left = columnsLeft_.find(f.name); left != columnsLeft_.end() && dataset::isText(f.type)
                 && !(Options.excluded && Options.excluded(line, f.name)))
            observer_->columnLeft(f.name, left->second);
    }
    group_ = RowGroup(static_cast<std::size_t>(std::max(Options.batchRows, 1)), kGroupBytes, kRowsBetweenReports);
    if (grouped) {
        try {
            for (; !tbTable.eof(); ++w, tbTable.next()) {
                observer_->rowRead(w);
                convertRow(textColumns);
                keepRow(w, v, textColumns);
            }
        } catch (...) {
            settleGroupInFlight(v, textColumns);
            throw;
        }
        flushGroup(w - 1, v, textColumns, true);
        tbTable.close();
        return;
    }
    while (!tbTable.eof()) {
        observer_->rowRead(w);
        convertRow(textColumns);
        if (!Options.dryRun && tbTable.editing())
            writeRow(textColumns);
        if (Options.dryRun && rowChanged_ && !keysChecked) {
            tbTable.locateKeys();
            keysChecked = true;
        }
        if (Options.dryRun && rowChanged_ && Options.exportRow)
            exportRow();
        reportChanges(tbTable.fields(), changedFields_);
        if (!Options.dryRun)
            tbTable.settle();
        reportRow(w, v, rowChanged_);
        ++w;
        tbTable.next();
    }
    tbTable.close();
}

// The table's statement for a run that reads only the rows it may change:
// its text columns as a statement that reads no row describes them, then
// the filter made of those the run converts. Whether a filter is in force.
bool Converter::chooseRows(const std::string& line)
{
    const std::string select = "SELECT * FROM " + text::tableSql(line);
    tbTable.setSql(select + " WHERE 1 = 0");
    tbTable.open();
    std::vector<dataset::Field> columns;
    // Asked while the statement is open: the run's exclusions may look at
    // the columns' descriptions.
    for (const dataset::Field& f : tbTable.fields())
        if (converts(line, f))
            columns.push_back(f);
    tbTable.close();
    const dataset::CandidateRead read = dataset::candidateRead(Database.infoText(SQL_DBMS_NAME).value_or(std::string()),
                                                               columns, map_->changedBytes());
    if (read.filter) {
        tbTable.setSql(select + " " + read.filter->where);
        tbTable.setParameters(read.filter->parameters);
    } else {
        tbTable.setSql(select);
    }
    observer_->tableRead(read.filter.has_value(), read.readWholeBecause);
    return read.filter.has_value();
}

std::vector<dataset::ColumnCharset> Converter::columnCharsets(const std::string& line)
{
    const std::vector<dataset::Field> fields = describeTable(line);
    return dataset::columnCharsets(Database, line, fields);
}

bool Converter::converts(const std::string& line, const dataset::Field& field) const
{
    return dataset::isText(field.type) && !(Options.excluded && Options.excluded(line, field.name))
           && !columnsLeft_.count(field.name);
}

// A key that other tables' columns refer to, and a column that refers to
// another table's key, are left as they are: converted alone, either side
// would no longer match the other (the database refuses the write, or, under
// ON UPDATE SET NULL or SET DEFAULT, drops the reference), and converting
// both together is not a run's to guess. A driver without SQLForeignKeys
// ("not supported") tells nothing, and the database's own rules still
// refuse a broken reference.
void Converter::findColumnsLeft(const std::string& line)
{
    columnsLeft_.clear();
    std::vector<dataset::ForeignKeyColumn> keys;
    Database.connect(); // again after a lost connection, as the table's statement would
    try {
        // A table of another schema is asked for in its schema.
        const auto parsed = text::parseTableName(line).table;
        keys = parsed ? dataset::foreignKeyColumns(Database, parsed->schema, parsed->name)
                      : dataset::foreignKeyColumns(Database, "", line);
    } catch (const EODBC& e) {
        // Only "not supported" (IM001, HYC00) is taken as none listed: any
        // other failure, a lost connection above all, is the run's.
        const bool unsupported = std::any_of(e.records().begin(), e.records().end(), [](const TErrorRec& r) {
            return r.SqlState == "IM001" || r.SqlState == "HYC00";
        });
        if (!unsupported)
            throw;
        odbc::releaseError(e);
        return;
    }
    for (const auto& k : keys)
        columnsLeft_.try_emplace(k.column, dataset::leftBecause(k));
}

void Converter::reportRow(long long w, long long v, bool changed)
{
    observer_->rowDone(w, v, changed);
    observer_->progress(progressPosition(w, v));
    // Row by row, each changed row is committed before it is told.
    if (changed && Options.afterWrite && !Options.dryRun && Options.batchRows <= 1)
        Options.afterWrite(1);
}

// A row read in a grouped run: a changed row waits for its group; an
// unchanged one is reported at once unless changed rows before it wait.
void Converter::keepRow(long long w, long long v, const std::vector<std::size_t>& textColumns)
{
    std::size_t bytes = 0;
    if (tbTable.editing())
        for (const dataset::Field& f : tbTable.fields())
            bytes += f.value.size() + f.newValue.size();
    if (bytes >= kAloneBytes) {
        flushGroup(w - 1, v, textColumns, true);
        writeRow(textColumns);
        tbTable.commitWrites();
        reportChanges(tbTable.fields(), changedFields_);
        group_.reportedUpTo(w);
        reportRow(w, v, rowChanged_);
        return;
    }
    if (tbTable.editing()) {
        group_.keep(tbTable.groupRow(), w, bytes);
    } else if (group_.empty() && !inFlight_.active()) {
        group_.reportedUpTo(w);
        reportRow(w, v, false);
        return;
    }
    if (group_.due(w))
        flushGroup(w, v, textColumns, false);
}

// Sends the group kept so far, writes alone the rows it did not find, then
// reports the rows read up to `last` in order. After a failure only rows
// that are written (or needed no write) are reported, then the failure is
// raised; an observer's exception (a stop request) waits until every row is
// told.
//
// Where the rows are read ahead, the writes have a connection of their own,
// and a group goes on a thread of its own unless `wait`: while the server
// writes it, the run reads and converts the next rows and tells the next
// group's records to the journal. The rows it did not find are written
// alone, and its rows reported, once the next group is due or the table
// ends; only then is the next group sent. When a group fails, the run
// stops before the next one is sent, whose records are then in the journal
// for rows never written (an undo counts them as already reverted).
void Converter::flushGroup(long long last, long long v, const std::vector<std::size_t>& textColumns, bool wait)
{
    SentGroup group = group_.take(last);
    std::exception_ptr announceFailure;
    if (!group.rows.empty()) {
        try {
            tbTable.announceGroup(group.rows);
        } catch (...) {
            announceFailure = std::current_exception();
        }
    }
    finishGroupInFlight(v, textColumns);
    if (announceFailure || group.rows.empty() || wait || !tbTable.ReadsAhead) {
        std::exception_ptr failure = announceFailure;
        if (!failure && !group.rows.empty()) {
            try {
                tbTable.sendAnnounced(group.rows);
            } catch (...) {
                failure = std::current_exception();
            }
        }
        reportGroup(group, failure, v, textColumns);
        return;
    }
    inFlight_.start(tbTable, std::move(group));
}

void Converter::finishGroupInFlight(long long v, const std::vector<std::size_t>& textColumns)
{
    if (!inFlight_.active())
        return;
    GroupInFlight::Finished done = inFlight_.finish();
    reportGroup(done.group, done.failure, v, textColumns);
}

// After a failure of the run's own: the group in flight done and its
// written rows told; its own failure gives way to the one raised.
void Converter::settleGroupInFlight(long long v, const std::vector<std::size_t>& textColumns) noexcept
{
    try {
        finishGroupInFlight(v, textColumns);
    } catch (const std::exception& e) {
        odbc::releaseError(e);
    } catch (...) {
    }
}

// A group sent (sendFailure: it was rolled back, or never sent): the rows
// it did not find written alone, then the rows up to its last reported.
void Converter::reportGroup(SentGroup& group, std::exception_ptr sendFailure, long long v,
                            const std::vector<std::size_t>& textColumns)
{
    std::exception_ptr failure = sendFailure;
    const bool rolledBack = sendFailure != nullptr;
    std::vector<dataset::GroupRow>& rows = group.rows;
    std::vector<bool> written(rows.size(), false);
    if (!rolledBack) {
        for (std::size_t i = 0; i < rows.size(); ++i)
            written[i] = rows[i].rows != 0;
        try {
            writeMissedRows(textColumns, rows, written);
        } catch (...) {
            failure = std::current_exception();
        }
    }
    std::exception_ptr observerFailure;
    auto tell = [&](auto&& call) {
        try {
            call();
        } catch (...) {
            if (!observerFailure)
                observerFailure = std::current_exception();
        }
    };
    // A rolled-back group: the rows before its first are the last reported.
    const long long end = rolledBack ? group.firstKept() - 1 : group.last;
    long long rowsWritten = 0;
    group.eachRowUpTo(end, [&](long long w, long long kept) {
        if (kept < 0) {
            tell([&] { reportRow(w, v, false); });
            return;
        }
        const auto i = static_cast<std::size_t>(kept);
        if (!written[i])
            return;
        std::vector<std::size_t> changed;
        for (std::size_t f = 0; f < rows[i].fields.size(); ++f)
            if (rows[i].fields[f].changed)
                changed.push_back(f);
        tell([&] { reportChanges(rows[i].fields, changed); });
        tell([&] { reportRow(w, v, !changed.empty()); });
        rowsWritten += !changed.empty();
    });
    if (!failure && rowsWritten > 0 && Options.afterWrite)
        tell([&] { Options.afterWrite(rowsWritten); });
    if (failure)
        std::rethrow_exception(failure);
    if (observerFailure)
        std::rethrow_exception(observerFailure);
}

// The group's rows that its UPDATE did not find, one at a time as a row of
// the window is written: read again, converted anew, written, committed.
// Each such row then holds what was written (or, when it needs no change
// any more, no change). A failure leaves the rest unwritten and raises.
void Converter::writeMissedRows(const std::vector<std::size_t>& textColumns, std::vector<dataset::GroupRow>& rows,
                                std::vector<bool>& written)
{
    if (std::find(written.begin(), written.end(), false) == written.end())
        return;
    // The row read last comes back afterwards: a long row waits to be
    // written alone once this group is done.
    const std::vector<dataset::Field> current = tbTable.groupRow().fields;
    const bool wasChanged = rowChanged_;
    const std::vector<std::size_t> wasChangedFields = changedFields_;
    for (std::size_t i = 0; i < rows.size(); ++i) {
        if (written[i])
            continue;
        tbTable.restoreRow(rows[i].fields);
        // Not told as a retry: an observer takes a retry to belong to the
        // row read last, and rows read after this one wait for their report.
        writeRow(textColumns, false);
        tbTable.commitWrites();
        rows[i] = tbTable.groupRow();
        written[i] = true;
    }
    tbTable.restoreRow(current);
    rowChanged_ = wasChanged;
    changedFields_ = wasChangedFields;
}

void Converter::convertRow(const std::vector<std::size_t>& textColumns)
{
    rowChanged_ = false;
    changedFields_.clear();
    for (std::size_t i : textColumns)
        ConvertTableChar(tbTable.field(i));
}

// Posts the row. When the application changed the row since it was read,
// the row is read again, converted anew and written with the new values as
// its guard; a row that keeps changing stops the run.
void Converter::writeRow(const std::vector<std::size_t>& textColumns, bool tellRetries)
{
    for (int attempt = 1; tbTable.post() == dataset::WriteResult::Missed; ++attempt) {
        if (attempt == kWriteAttempts)
            throw EODBCExpress("Table \"" + tbTable.writeTable() + "\", row " + tbTable.keyText()
                               + ": read again by its key, the row held other values at each of "
                               + std::to_string(attempt)
                               + " attempts: another session kept changing it, or the key does not locate the row "
                                 "that was read (the row cannot be located). Nothing was written to it.");
        tbTable.reread();
        if (observer_ && tellRetries)
            observer_->rowRetried();
        convertRow(textColumns);
        if (!tbTable.editing())
            return; // what the row holds now needs no change
    }
}

void Converter::exportRow()
{
    const std::vector<std::size_t> columns = tbTable.writableChangedColumns();
    if (columns.empty())
        return; // nothing the driver lets a run write
    const std::string table = tbTable.writeTable();
    Options.exportRow(dataset::RowChange{table, tbTable.fields(), tbTable.keyFields(), columns});
}

// A row's changed values, once its change is written (or, in a dry run,
// found): each changed field holds its value as read and its new one.
void Converter::reportChanges(const std::vector<dataset::Field>& fields, const std::vector<std::size_t>& changed)
{
    if (!observer_)
        return;
    for (std::size_t i : changed) {
        const dataset::Field& f = fields[i];
        const std::string& before = f.value;
        const std::string& after = f.newValue;
        if (f.wide) {
            observer_->valueChanged(f.name, narrow(tbTable.wideText(f, before)), narrow(tbTable.wideText(f, after)));
        } else {
            observer_->valueChanged(f.name, tbTable.shownText(f, before), tbTable.shownText(f, after));
        }
    }
}

std::vector<dataset::Field> Converter::describeTable(const std::string& line)
{
    tbTable.close();
    tbTable.setSql("SELECT * FROM " + text::tableSql(line) + " WHERE 1 = 0");
    tbTable.TableLine = line;
    tbTable.open();
    std::vector<dataset::Field> columns = tbTable.fields();
    tbTable.close();
    return columns;
}

void Converter::ConvertTableChar(const std::string& name) { ConvertTableChar(tbTable.fieldByName(name)); }

void Converter::ConvertTableChar(dataset::Field& field)
{
    const CharMap& map = *map_;
    if (field.wide) {
        const std::u16string s = tbTable.readWideText(field);
        std::u16string t = map.convert(s);
        if (t != s && Options.keepText)
            keepWide(field.name, s, t);
        if (t == s)
            return;
        changed(field);
        if (!tbTable.editing())
            tbTable.edit();
        tbTable.writeWideText(field, t);
        return;
    }
    const std::string_view s = tbTable.textView(field);
    if (!map.changes(s))
        return;
    if (Options.dryRun && !Options.exportRow && s.size() >= kAloneBytes) {
        convertInPlace(field, s.size());
        return;
    }
    if (Options.keepText) {
        converted_.assign(s);
        if (mapKeeping(field.name, s, converted_.data(), nullptr) == std::string::npos)
            return; // the hook keeps every source character of the value
        changed(field);
        if (!tbTable.editing())
            tbTable.edit();
        tbTable.writeText(field, std::move(converted_)); // a long value is not copied
        return;
    }
    changed(field);
    if (!tbTable.editing())
        tbTable.edit();
    tbTable.writeConverted(field, map);
}

std::size_t Converter::mapKeeping(const std::string& column, std::string_view value, char* out, std::string* before)
{
    const CharMap& map = *map_;
    std::size_t first = std::string::npos;
    std::size_t from = 0;
    auto mapUpTo = [&](std::size_t to) {
        for (; from < to; ++from) {
            const auto b = static_cast<unsigned char>(value[from]);
            const unsigned char m = map(b);
            if (m == b)
                continue;
            if (first == std::string::npos) {
                first = from;
                if (before) // read before `out` may overwrite it
                    before->assign(value.substr(from, kShownAfter));
            }
            out[from] = static_cast<char>(m);
        }
    };
    if (Options.keepText)
        Options.keepText(column, value, [&](std::size_t begin, std::size_t end) {
            mapUpTo(std::min(begin, value.size()));
            from = std::max(from, std::min(end, value.size()));
        });
    mapUpTo(value.size());
    return first;
}

// A long value in a dry run, which writes nothing: mapped where it was read,
// so that the run never holds it twice, and kept as the part an observer is
// told of, before and after.
void Converter::convertInPlace(dataset::Field& field, std::size_t body)
{
    std::string before;
    const std::size_t first
        = mapKeeping(field.name, std::string_view(field.value).substr(0, body), field.value.data(), &before);
    if (first == std::string::npos)
        return; // the hook keeps every source character of the value
    changed(field);
    if (!tbTable.editing())
        tbTable.edit();
    const std::size_t from = first - std::min(first, kShownBefore);
    const std::size_t to = std::min(body, first + kShownAfter);
    before.resize(to - first);
    before.insert(0, field.value, from, first - from); // bytes before the first change are as read
    tbTable.showChange(field, std::move(before), field.value.substr(from, to - from));
}

void Converter::keepWide(const std::string& column, const std::u16string& s, std::u16string& t)
{
    const std::string narrowed = narrow(s);
    Options.keepText(column, narrowed, [&](std::size_t begin, std::size_t end) {
        for (std::size_t k = begin; k < end && k < t.size(); ++k)
            t[k] = s[k];
    });
}

void Converter::changed(const dataset::Field& field)
{
    rowChanged_ = true;
    changedFields_.push_back(static_cast<std::size_t>(&field - tbTable.fields().data()));
}

} // namespace cc::convert
