#include "dataset/write_back.h"

#include "dataset/deadlock.h"
#include "dataset/key_order.h"
#include "dataset/lock_wait.h"
#include "dataset/same_bytes.h"
#include "dataset/table_dataset.h"
#include "errors/errors.h"
#include "odbc/connection.h"
#include "odbc/error.h"
#include "odbc/read_value.h"
#include "text/ascii.h"
#include "text/table_name.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace cc::dataset {

namespace {

constexpr const char* kNoDataFound = "No Data Found";

// A value for a message: text quoted, bytes in hex, at most a few dozen characters.
std::string shown(const Field& f)
{
    if (f.isNull)
        return "NULL";
    constexpr std::size_t kMost = 40;
    std::string out;
    if (f.cType == SQL_C_DOUBLE && f.value.size() == sizeof(double)) {
        double d = 0;
        std::memcpy(&d, f.value.data(), sizeof d);
        char buffer[32];
        std::snprintf(buffer, sizeof buffer, "%.17g", d);
        return buffer;
    }
    if (f.cType == SQL_C_BINARY) {
        out = "0x";
        for (std::size_t i = 0; i < std::min(f.value.size(), kMost / 2); ++i) {
            char hex[3];
            std::snprintf(hex, sizeof hex, "%02X", static_cast<unsigned char>(f.value[i]));
            out += hex;
        }
        return f.value.size() > kMost / 2 ? out + "..." : out;
    }
    if (f.wide)
        return "(wide text)";
    const std::string body = f.value.substr(0, kMost);
    if (isText(f.type))
        return "'" + body + (f.value.size() > kMost ? "...'" : "'");
    return body;
}

} // namespace

WriteBack::WriteBack(TableDataset& dataset, int lockTimeoutSeconds, int queryTimeoutSeconds)
    : dataset_(dataset),
      connection_(dataset.writeConnection()),
      lockTimeoutSeconds_(lockTimeoutSeconds),
      queryTimeoutSeconds_(queryTimeoutSeconds)
{
}

WriteBack::~WriteBack() = default;

std::vector<std::string> WriteBack::keyNames(const std::string& schema, const std::string& table)
{
    auto st = std::make_unique<odbc::Statement>(dataset_.readConnection()); // the catalog, as the table reads
    st->makeReadOnlyForwardOnly();
    auto text = [&st](SQLUSMALLINT column) { return odbc::readWhole(*st, column, SQL_C_CHAR).value_or(std::string()); };

    std::vector<std::string> names;
    st->specialColumns(schema, table);
    while (st->fetch()) {
        const auto pseudo = st->readShort(8);
        if (!pseudo || *pseudo != SQL_PC_PSEUDO)
            names.push_back(text(2));
    }
    if (names.empty()) {
        st->closeCursor();
        st->primaryKeys(schema, table);
        while (st->fetch())
            names.push_back(text(4));
    }
    return names;
}

void WriteBack::locate()
{
    if (located_)
        return;
    odbc::Statement& table = dataset_.statement();
    // Names are taken byte for byte: "t " is not "t".
    std::string schema = table.columnText(1, SQL_DESC_SCHEMA_NAME).value_or(std::string());
    auto name = table.columnText(1, SQL_DESC_TABLE_NAME);
    const auto line = text::parseTableName(dataset_.TableLine).table;
    if (name && name->empty())
        name = line ? line->name : dataset_.TableLine;
    if (!name || name->empty())
        throw EODBCExpress("Unable to determine table name:  set TargetTable property.");
    table_ = text::writtenTableName(*name);
    // A table of another schema is written as it was read, in its schema.
    if (line && !line->schema.empty()) {
        schema = line->schema;
        table_ = text::writtenTableName({schema, *name});
    }

    keys_.clear();
    auto& fields = dataset_.rowFields();
    for (const auto& key : keyNames(schema, *name)) {
        // The exact name first: a table may hold both "ID" and "id".
        auto it = std::find_if(fields.begin(), fields.end(), [&](const Field& f) { return f.name == key; });
        if (it == fields.end())
            it = std::find_if(fields.begin(), fields.end(),
                              [&](const Field& f) { return text::equalsIgnoringAsciiCase(f.name, key); });
        if (it == fields.end())
            throw EODBCExpress("Identifier " + key + " not found in result set.");
        keys_.push_back(static_cast<std::size_t>(it - fields.begin()));
    }
    std::sort(keys_.begin(), keys_.end());
    keys_.erase(std::unique(keys_.begin(), keys_.end()), keys_.end());
    if (keys_.empty())
        throw EODBCExpress("Unable to determine primary columns:  set PrimaryCols property.");
    dbmsName_ = connection_.infoText(SQL_DBMS_NAME).value_or(std::string());
    batch_ = GroupBatch::make(connection_, dbmsName_, queryTimeoutSeconds_);
    // Only text is ever changed; a column reported read-only keeps its value.
    updatable_.assign(fields.size(), false);
    for (std::size_t i = 0; i < fields.size(); ++i)
        updatable_[i]
            = isText(fields[i].type) && table.columnNumber(fields[i].number, SQL_DESC_UPDATABLE) != SQL_ATTR_READONLY;
    located_ = true;
}

std::vector<std::size_t> WriteBack::writableChangedColumns()
{
    locate();
    std::vector<std::size_t> columns;
    for (std::size_t i = 0; i < dataset_.rowFields().size(); ++i)
        if (dataset_.rowFields()[i].changed && updatable_[i])
            columns.push_back(i);
    return columns;
}

std::string WriteBack::keyText() const { return keyText(dataset_.rowFields()); }

std::string WriteBack::keyText(const std::vector<Field>& fields) const
{
    std::string out;
    for (std::size_t i : keys_) {
        const Field& f = fields[i];
        out += (out.empty() ? "" : ", ") + f.name + "=" + shown(f);
    }
    return out;
}

// "No Data Found" as the window shows it, and where, for the runner.
void WriteBack::noDataFound(const std::string& why) const
{
    std::vector<TErrorRec> records{{"", 0, kNoDataFound},
                                   {"", 0, "Table \"" + table_ + "\", row " + keyText() + ": " + why + "."}};
    throw EODBC(HandleKind::Statement, connection_.ref(), SQL_NO_DATA, std::move(records));
}

// A refused write that converts the key: when the converted key is
// another row's already (by the key's own comparison, as its unique index
// judges), the failure names that row instead of the driver's text alone.
void WriteBack::keyTaken(const EODBC& e, const std::vector<Field>& fields, const std::vector<std::size_t>& columns)
{
    bool keyChanged = false;
    for (std::size_t i : columns)
        keyChanged = keyChanged || std::find(keys_.begin(), keys_.end(), i) != keys_.end();
    if (!keyChanged || e.connectionLost())
        return;
    std::vector<Field> converted = fields, other = fields;
    for (std::size_t i : columns)
        if (std::find(keys_.begin(), keys_.end(), i) != keys_.end()) {
            converted[i].value = fields[i].newValue;
            converted[i].isNull = false;
        }
    bool found = false;
    try {
        std::string text = "SELECT ";
        for (std::size_t n = 0; n < keys_.size(); ++n)
            text += (n ? ", " : "") + text::delimited(fields[keys_[n]].name);
        text += " FROM " + text::tableSql(table_) + " WHERE ";
        for (std::size_t n = 0; n < keys_.size(); ++n)
            text += (n ? " AND " : "") + text::delimited(fields[keys_[n]].name)
                    + (converted[keys_[n]].isNull ? " IS NULL" : " = ?");
        odbc::Statement st(connection_);
        st.makeReadOnlyForwardOnly();
        st.prepare(text);
        std::vector<SQLLEN> lengths(keys_.size());
        SQLUSMALLINT number = 0;
        for (std::size_t n = 0; n < keys_.size(); ++n) {
            const Field& f = converted[keys_[n]];
            if (f.isNull)
                continue;
            lengths[n] = static_cast<SQLLEN>(f.value.size());
            const SQLSMALLINT sqlType = f.sqlType == SQL_GUID ? SQL_VARCHAR : f.sqlType;
            st.bindParameter(++number, f.cType, sqlType, std::max<SQLULEN>(std::max<SQLULEN>(f.size, f.value.size()), 1),
                             f.digits, f.value.data(), lengths[n], &lengths[n]);
        }
        st.execute();
        while (!found && st.fetch()) {
            bool itself = true;
            for (std::size_t n = 0; n < keys_.size(); ++n) {
                Field& f = other[keys_[n]];
                f.isNull = !odbc::readWhole(st, static_cast<SQLUSMALLINT>(n + 1), f.cType, f.value);
                itself = itself && f.isNull == fields[keys_[n]].isNull && f.value == fields[keys_[n]].value;
            }
            found = !itself;
        }
        st.closeCursor();
    } catch (const std::exception& lookup) {
        odbc::releaseError(lookup); // the write's own failure is the one reported
        return;
    }
    if (!found)
        return;
    std::vector<TErrorRec> records{
        {e.records().front().SqlState, 0,
         "Table \"" + table_ + "\", row " + keyText(fields) + ": its key once converted (" + keyText(converted)
             + ") is already the key of another row (" + keyText(other)
             + "), as the key's own comparison judges; the database refuses it, and nothing was written to it."}};
    records.insert(records.end(), e.records().begin(), e.records().end());
    throw EODBC(HandleKind::Statement, connection_.ref(), e.returnCode(), std::move(records));
}

void WriteBack::rowFailed(const std::string& what) const
{
    throw EODBCExpress("Table \"" + table_ + "\", row " + keyText() + ": " + what);
}

UpdateStatement& WriteBack::updateFor(const std::vector<std::size_t>& columns, const std::vector<Field>& described)
{
    auto& update = updates_[columns];
    if (!update || !update->allocated())
        update = std::make_unique<UpdateStatement>(connection_, table_, described, columns, keys_, dbmsName_,
                                                   queryTimeoutSeconds_);
    return *update;
}

GroupUpdate* WriteBack::groupUpdateFor(const std::vector<std::size_t>& columns, const std::vector<Field>& described)
{
    // Made once per set: it prepares its statement again itself should the
    // connection have released it.
    auto found = groupUpdates_.find(columns);
    if (found != groupUpdates_.end())
        return found->second.get();
    std::optional<GroupUpdate> made
        = GroupUpdate::make(connection_, dbmsName_, table_, described, columns, keys_, queryTimeoutSeconds_);
    auto& slot = groupUpdates_[columns];
    slot = made ? std::make_unique<GroupUpdate>(std::move(*made)) : nullptr;
    return slot.get();
}

// Ours first (what the window and the runner show), then the driver's.
void WriteBack::lockWait(const EODBC& e, const std::string& rows, const LockClock& clock,
                         const std::string& written) const
{
    raiseLockWait(e, connection_.ref(), {table_, ", " + rows, "the row"}, clock, written);
}

WriteResult WriteBack::write()
{
    const std::vector<std::size_t> columns = writableChangedColumns();
    if (columns.empty())
        return WriteResult::Written; // nothing the driver lets the run write
    UpdateStatement& update = updateFor(columns, dataset_.rowFields());
    if (dataset_.BeforeRowWrite)
        dataset_.BeforeRowWrite(RowChange{table_, dataset_.rowFields(), keys_, columns});
    if (dataset_.BeforeGroupSent)
        dataset_.BeforeGroupSent();
    SQLLEN rows = 0;
    const LockClock clock(lockTimeoutSeconds_);
    try {
        rows = update.execute(dataset_.rowFields(), connection_.needLongDataLength());
    } catch (const EODBC& e) {
        if (e.lockWait())
            lockWait(e, "row " + keyText(), clock, "nothing was written to it");
        keyTaken(e, dataset_.rowFields(), columns);
        throw;
    }
    if (rows == 0)
        return WriteResult::Missed;
    if (rows > 1)
        undoOnMoreThanOneRow(update, rows);
    written_.add(keyBytes(dataset_.rowFields()));
    return WriteResult::Written;
}

void WriteBack::announceGroup(const std::vector<GroupRow>& group)
{
    locate();
    if (dataset_.BeforeRowWrite)
        for (const GroupRow& row : group)
            if (!row.columns.empty())
                dataset_.BeforeRowWrite(RowChange{table_, row.fields, keys_, row.columns});
    if (dataset_.BeforeGroupSent)
        dataset_.BeforeGroupSent();
}

// A group chosen as a deadlock's victim was rolled back whole: it is sent
// once more as it was. Its rows' records are in the journal already and
// stand for this send as well; a row the application changed meanwhile
// comes back not found, for the caller to read again and journal anew.
void WriteBack::sendAnnounced(std::vector<GroupRow>& group)
{
    for (int retries = 0;; ++retries) {
        try {
            sendInTransaction(group);
            break;
        } catch (const std::exception& e) {
            if (retries == kDeadlockRetries || !isDeadlock(e))
                throw;
            odbc::releaseError(e);
            for (GroupRow& row : group)
                row.rows = -1;
            ++deadlocksLost_;
        }
    }
    for (const GroupRow& row : group)
        if (row.rows == 1)
            written_.add(keyBytes(row.fields));
}

void WriteBack::sendInTransaction(std::vector<GroupRow>& group)
{
    const auto& statements = dataset_.GroupTransaction;
    if (statements)
        runTransactionStatement(connection_, statements->begin);
    try {
        sendGroup(group);
        if (statements)
            runTransactionStatement(connection_, statements->commit);
        else
            connection_.commit();
    } catch (...) {
        try {
            if (statements) {
                // SQLite refuses to roll back while a statement that failed
                // is still open; SQLEndTran would have closed it.
                for (auto& [columns, update] : updates_)
                    if (update)
                        update->close();
                for (auto& [columns, update] : groupUpdates_)
                    if (update)
                        update->close();
                if (batch_)
                    batch_->close();
                runTransactionStatement(connection_, statements->rollback);
            } else
                connection_.rollback();
        } catch (const std::exception& e) {
            odbc::releaseError(e); // the first failure is the one to report
        }
        // A key converted into another row's: the failure names the rows.
        try {
            throw;
        } catch (const EODBC& e) {
            if (!e.lockWait())
                for (const GroupRow& row : group)
                    keyTaken(e, row.fields, row.columns);
        } catch (...) {
        }
        throw;
    }
}

namespace {

// Bytes bound at once for one execute (rows times the widest value of each
// parameter): the rest go in the next one.
constexpr std::size_t kArrayBytes = 4u << 20;

std::size_t rowBytes(const GroupRow& row)
{
    std::size_t size = 0;
    for (const Field& f : row.fields)
        size += f.value.size() + f.newValue.size();
    return size;
}

} // namespace

// The rows by their set of changed columns: where the driver sends several
// statements together, every set's statement in one execute; else as one
// statement per set where the dialect has one (group_update.h); else each
// set's rows together as a parameter array where the driver counts each
// row, or one by one.
void WriteBack::sendGroup(std::vector<GroupRow>& group)
{
    const bool together = connection_.rowCountPerParameterSet() && !connection_.needLongDataLength();
    RowsByColumns byColumns;
    for (GroupRow& row : group) {
        if (row.columns.empty())
            row.rows = 1; // nothing the driver lets the run write
        else
            byColumns[row.columns].push_back(&row);
    }
    // Each statement's rows in key order (key_order.h).
    for (auto& [columns, rows] : byColumns)
        std::stable_sort(rows.begin(), rows.end(),
                         [&](const GroupRow* a, const GroupRow* b) { return keyBefore(a->fields, b->fields, keys_); });
    sendSetsTogether(byColumns);
    for (auto& [columns, rows] : byColumns) {
        UpdateStatement& update = updateFor(columns, rows.front()->fields);
        std::vector<GroupRow*> part;
        std::vector<std::size_t> widths; // each parameter's widest value in the part
        for (GroupRow* row : rows) {
            std::vector<std::size_t> wider = update.parameterSizes(row->fields);
            for (std::size_t p = 0; p < wider.size() && p < widths.size(); ++p)
                wider[p] = std::max(wider[p], widths[p]);
            std::size_t slot = 0;
            for (std::size_t w : wider)
                slot += w;
            if (!part.empty() && (!together || slot * (part.size() + 1) > kArrayBytes)) {
                sendTogether(update, part);
                part.clear();
                wider = update.parameterSizes(row->fields);
            }
            part.push_back(row);
            widths = std::move(wider);
        }
        if (!part.empty())
            sendTogether(update, part);
    }
    for (const GroupRow& row : group)
        if (row.rows > 1)
            throw EODBCExpress("Table \"" + table_ + "\", row " + keyText(row.fields) + ": the UPDATE changed "
                               + std::to_string(row.rows)
                               + " rows: more than one row answers to the key, so it does not identify the row. The "
                                 "rows written with it were rolled back; nothing of them stays written.");
}

void WriteBack::sendSetsTogether(RowsByColumns& byColumns)
{
    Parts parts;
    std::size_t bytes = 0;
    for (auto set = byColumns.begin(); set != byColumns.end();) {
        // Without a way to send statements together, a set of one row goes
        // as the row's own UPDATE.
        GroupUpdate* update
            = batch_ || set->second.size() > 1 ? groupUpdateFor(set->first, set->second.front()->fields) : nullptr;
        if (!update) {
            ++set;
            continue;
        }
        for (GroupRow* row : set->second) {
            const std::size_t size = rowBytes(*row);
            if (!parts.empty() && bytes + size > kArrayBytes) {
                sendParts(parts);
                parts.clear();
                bytes = 0;
            }
            if (parts.empty() || parts.back().first != update)
                parts.emplace_back(update, std::vector<GroupRow*>());
            parts.back().second.push_back(row);
            bytes += size;
        }
        set = byColumns.erase(set);
    }
    if (!parts.empty())
        sendParts(parts);
}

void WriteBack::sendParts(const Parts& given)
{
    // psqlODBC sends a text of one statement apart from its BEGIN (and
    // SAVEPOINT): a set alone goes as two statements of half its rows each,
    // so that the group still takes one round trip.
    Parts parts = given;
    if (batch_ && parts.size() == 1 && parts.front().second.size() > 1) {
        GroupUpdate* update = parts.front().first;
        std::vector<GroupRow*>& rows = parts.front().second;
        std::vector<GroupRow*> second(rows.begin() + static_cast<std::ptrdiff_t>(rows.size() / 2), rows.end());
        rows.resize(rows.size() / 2);
        parts.emplace_back(update, std::move(second));
    }
    std::vector<GroupBatch::Part> batch;
    std::vector<GroupRow*> all; // in the order of the statements' answers
    for (const auto& [update, rows] : parts) {
        GroupBatch::Part& part = batch.emplace_back();
        part.update = update;
        for (GroupRow* row : rows) {
            part.rows.push_back(&row->fields);
            all.push_back(row);
        }
    }
    // One row goes on its own (prepared on the server, as every group's
    // statement did before); where the driver refuses the joined text,
    // every statement goes on its own from now on.
    if (parts.size() > 1 && batch_ && !batch_->prepare(batch))
        batch_.reset();
    if (parts.size() == 1 || !batch_) {
        for (const auto& [update, rows] : parts) {
            std::vector<GroupRow*> own = rows;
            sendAsOne(*update, own);
        }
        return;
    }
    sentTogether(all, [&](const std::vector<const std::vector<Field>*>&) {
        std::vector<SQLLEN> flat;
        for (const std::vector<SQLLEN>& counts : batch_->execute(batch))
            flat.insert(flat.end(), counts.begin(), counts.end());
        return flat;
    });
}

void WriteBack::sendTogether(UpdateStatement& update, std::vector<GroupRow*>& rows)
{
    sentTogether(rows, [&](const std::vector<const std::vector<Field>*>& values) {
        if (values.size() == 1)
            return std::vector<SQLLEN>{update.execute(*values.front(), connection_.needLongDataLength())};
        return update.executeArray(values);
    });
}

void WriteBack::sendAsOne(GroupUpdate& update, std::vector<GroupRow*>& rows)
{
    sentTogether(rows, [&](const std::vector<const std::vector<Field>*>& values) { return update.execute(values); });
}

void WriteBack::sentTogether(const std::vector<GroupRow*>& rows, const SendRows& send)
{
    const LockClock clock(lockTimeoutSeconds_);
    try {
        std::vector<const std::vector<Field>*> values;
        values.reserve(rows.size());
        for (const GroupRow* row : rows)
            values.push_back(&row->fields);
        const std::vector<SQLLEN> counts = send(values);
        for (std::size_t r = 0; r < rows.size(); ++r)
            rows[r]->rows = counts[r];
    } catch (const EODBC& e) {
        if (!e.lockWait())
            throw;
        // Sent together, the rows share the answer: the driver cannot say
        // which of them waited. Named by the first and the last in the
        // group's order (rows of several statements go by statement).
        const auto [first, last] = std::minmax_element(rows.begin(), rows.end());
        const std::string which = rows.size() == 1 ? "row " + keyText(rows.front()->fields)
                                                   : "one of the rows " + keyText((*first)->fields) + " to "
                                                         + keyText((*last)->fields) + " (sent together)";
        lockWait(e, which, clock, "nothing of the rows written with it stays written");
    }
}

std::string WriteBack::keyBytes(const std::vector<Field>& fields) const
{
    std::string out;
    for (std::size_t i : keys_) {
        const Field& f = fields[i];
        out += f.isNull ? '\0' : '\1';
        out += std::to_string(f.value.size()) + ':' + f.value;
    }
    return out;
}

// The UPDATE changed more than one row: the key does not identify the row.
// The same statement puts the values as read back on exactly the rows that
// now hold the written ones (found by the key as written and the new
// values), and the run stops.
void WriteBack::undoOnMoreThanOneRow(UpdateStatement& update, SQLLEN rows)
{
    auto& fields = dataset_.rowFields();
    for (Field& f : fields)
        if (f.changed)
            f.value.swap(f.newValue);
    SQLLEN undone = 0;
    std::string failure;
    try {
        undone = update.execute(fields, connection_.needLongDataLength());
    } catch (const std::exception& e) {
        failure = e.what();
        odbc::releaseError(e); // a lost connection is shut down here, as anywhere
    }
    for (Field& f : fields)
        if (f.changed)
            f.value.swap(f.newValue);
    const std::string what = "the UPDATE changed " + std::to_string(rows)
                             + " rows: more than one row answers to the key, so it does not identify the row. ";
    if (undone == rows)
        rowFailed(what + "Their values were put back; nothing stays written.");
    rowFailed(what + "Putting their values back changed " + std::to_string(undone) + " rows"
              + (failure.empty() ? std::string() : " (" + failure + ")") + "; check those rows.");
}

void WriteBack::reread()
{
    locate();
    // A key that a row already written in this table had too: it cannot
    // locate the row that was read (its text form, as the driver gives it,
    // names another row as well).
    if (written_.seen(keyBytes(dataset_.rowFields())))
        rowFailed("the row cannot be located: the key as read also names a row the run already wrote in this "
                  "table (its text form is not exact); nothing was written to it.");
    auto& fields = dataset_.rowFields();
    if (!reread_ || !reread_->allocated()) {
        std::string text = "SELECT * FROM " + text::tableSql(table_) + " WHERE ";
        rereadUses_.clear();
        for (std::size_t n = 0; n < keys_.size(); ++n) {
            // The same row: its key holds the bytes read (same_bytes.h).
            const Condition c = sameKey(fields[keys_[n]], dbmsName_, text::delimited(fields[keys_[n]].name), "?");
            text += (n ? " AND " : "") + c.text;
            rereadUses_.push_back(c.valueUses);
        }
        reread_ = std::make_unique<odbc::Statement>(connection_);
        reread_->makeReadOnlyForwardOnly();
        reread_->setAttribute(SQL_ATTR_QUERY_TIMEOUT, static_cast<SQLULEN>(std::max(queryTimeoutSeconds_, 0)));
        reread_->prepare(text);
    }
    odbc::Statement& st = *reread_;
    // The key as read, bound afresh: this path is rare.
    std::size_t markers = 0;
    for (std::size_t uses : rereadUses_)
        markers += uses;
    rereadIndicators_.assign(markers, 0);
    std::vector<std::string> keyValues;
    keyValues.reserve(keys_.size());
    SQLUSMALLINT number = 0;
    for (std::size_t n = 0; n < keys_.size(); ++n) {
        const Field& f = fields[keys_[n]];
        keyValues.push_back(f.value);
        const auto length = static_cast<SQLLEN>(f.value.size());
        const SQLSMALLINT sqlType = f.sqlType == SQL_GUID ? SQL_VARCHAR : f.sqlType;
        const SQLULEN size = std::max<SQLULEN>(std::max<SQLULEN>(f.size, f.value.size()), 1);
        for (std::size_t use = 0; use < rereadUses_[n]; ++use, ++number) {
            rereadIndicators_[number] = f.isNull ? SQL_NULL_DATA : length;
            st.bindParameter(static_cast<SQLUSMALLINT>(number + 1), f.cType, sqlType, size, f.digits,
                             keyValues.back().data(), length, &rereadIndicators_[number]);
        }
    }
    st.closeCursor();
    const LockClock clock(lockTimeoutSeconds_);
    try {
        st.execute();
    } catch (const EODBC& e) {
        if (!e.lockWait())
            throw;
        lockWait(e, "row " + keyText(), clock, "nothing was written to it");
    }
    if (!st.fetch()) {
        // An approximate number may not come back exactly as it was read
        // (SQLite's driver sends a REAL parameter as 15 digits): its key
        // then finds no row although the row is there.
        for (std::size_t k : keys_)
            if (fields[k].type == FieldType::ftFloat)
                noDataFound("no row answers to its key as read: the row was deleted since it was read, or its key, "
                            "an approximate number, does not find it again (the row cannot be located); nothing was "
                            "written to it");
        noDataFound("the row is gone (deleted since it was read)");
    }
    // What the run read, to tell a changed row from one the key cannot find.
    std::vector<std::pair<bool, std::string>> before;
    before.reserve(fields.size());
    for (const Field& f : fields)
        before.emplace_back(f.isNull, f.value);
    for (Field& f : fields) {
        f.changed = false;
        f.newValue.clear();
        if (f.type != FieldType::ftUnknown)
            f.isNull = !odbc::readWhole(st, f.number, f.cType, f.value);
    }
    const bool another = st.fetch();
    st.closeCursor();
    if (another)
        rowFailed("the key does not identify one row (read again by it, more than one row answers); nothing was "
                  "written to it.");
    bool same = true;
    for (std::size_t i = 0; i < fields.size(); ++i)
        same = same && before[i].first == fields[i].isNull && before[i].second == fields[i].value;
    // Unchanged, yet the write found no row: a trigger cancelled it, or the
    // key and values as read do not find the row that was read.
    if (same)
        noDataFound("the write changed no row although the row still holds what was read (a trigger cancelled "
                    "the write, or the key as read does not locate it); nothing was written to it");
}

} // namespace cc::dataset
