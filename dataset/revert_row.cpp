#include "dataset/revert_row.h"

#include "errors/errors.h"
#include "odbc/connection.h"
#include "odbc/read_value.h"
#include "text/ascii.h"

#include <algorithm>

namespace cc::dataset {

RowReverter::RowReverter(odbc::Connection& connection, std::string table, std::vector<Field> fields,
                         std::string dbmsName, bool longDataAtExecution, int lockTimeoutSeconds)
    : connection_(connection),
      table_(std::move(table)),
      fields_(std::move(fields)),
      dbmsName_(std::move(dbmsName)),
      longDataAtExecution_(longDataAtExecution),
      lockTimeoutSeconds_(lockTimeoutSeconds)
{
}

RowReverter::~RowReverter() = default;

// The changed columns of the row found by its key (as written or as read);
// false when no row answers to it.
bool RowReverter::readRow(const std::vector<RevertKey>& key, bool asWritten, const std::vector<RevertColumn>& columns,
                          std::vector<Now>& now)
{
    std::string text = "SELECT ";
    for (std::size_t n = 0; n < columns.size(); ++n)
        text += (n ? ", " : "") + text::delimited(fields_[columns[n].field].name);
    text += " FROM " + text::delimited(table_) + " WHERE ";
    for (std::size_t n = 0; n < key.size(); ++n)
        text += (n ? " AND " : "") + text::delimited(fields_[key[n].field].name) + " = ?";
    odbc::Statement st(connection_);
    st.makeReadOnlyForwardOnly();
    st.setAttribute(SQL_ATTR_QUERY_TIMEOUT, static_cast<SQLULEN>(std::max(lockTimeoutSeconds_, 0)));
    st.prepare(text);
    std::vector<SQLLEN> indicators(key.size());
    for (std::size_t n = 0; n < key.size(); ++n) {
        const Field& f = fields_[key[n].field];
        const std::string& value = asWritten ? key[n].asWritten : key[n].asRead;
        indicators[n] = key[n].isNull ? SQL_NULL_DATA : static_cast<SQLLEN>(value.size());
        const SQLSMALLINT sqlType = f.sqlType == SQL_GUID ? SQL_VARCHAR : f.sqlType;
        const SQLULEN size = std::max<SQLULEN>(std::max<SQLULEN>(f.size, value.size()), 1);
        st.bindParameter(static_cast<SQLUSMALLINT>(n + 1), f.cType, sqlType, size, f.digits, value.data(),
                         static_cast<SQLLEN>(value.size()), &indicators[n]);
    }
    st.execute();
    if (!st.fetch())
        return false;
    now.assign(columns.size(), {});
    for (std::size_t n = 0; n < columns.size(); ++n) {
        Now& v = now[n];
        const std::string& before = columns[n].before;
        const std::string& after = columns[n].after;
        std::size_t at = 0;
        bool isBefore = true, isAfter = true;
        auto same = [&at](const std::string& value, std::string_view bytes) {
            return at + bytes.size() <= value.size() && value.compare(at, bytes.size(), bytes) == 0;
        };
        v.isNull = !odbc::readPieces(st, static_cast<SQLUSMALLINT>(n + 1), fields_[columns[n].field].cType,
                                     [&](std::string_view bytes, std::size_t total) {
                                         if (at == 0) {
                                             v.size = total;
                                             isBefore = total == before.size();
                                             isAfter = total == after.size();
                                         }
                                         isBefore = isBefore && same(before, bytes);
                                         isAfter = isAfter && same(after, bytes);
                                         if (v.start.size() < kNowShown)
                                             v.start.append(bytes.substr(0, kNowShown - v.start.size()));
                                         at += bytes.size();
                                     });
        v.isBefore = !v.isNull && isBefore;
        v.isAfter = !v.isNull && isAfter;
    }
    if (st.fetch())
        throw EODBCExpress("Table \"" + table_
                           + "\": the key does not identify one row (more than one row answers "
                             "to it); nothing was written to them.");
    return true;
}

std::vector<ColumnResult> RowReverter::revert(const std::vector<RevertKey>& key, std::vector<RevertColumn> columns,
                                              bool dryRun)
{
    std::vector<ColumnResult> results(columns.size());
    for (std::size_t n = 0; n < columns.size(); ++n)
        results[n].field = columns[n].field;
    std::vector<Now> now;
    bool foundAsWritten = readRow(key, true, columns, now);
    const bool keyChanged
        = std::any_of(key.begin(), key.end(), [](const RevertKey& k) { return k.asRead != k.asWritten; });
    // A converted key that holds its value before again: the row was put back already.
    if (!foundAsWritten && !(keyChanged && readRow(key, false, columns, now))) {
        for (auto& r : results)
            r.outcome = RevertOutcome::RowGone;
        return results;
    }

    std::vector<std::size_t> toRevert; // indexes into columns
    for (std::size_t n = 0; n < columns.size(); ++n) {
        Now& v = now[n];
        if (v.isBefore) {
            results[n].outcome = RevertOutcome::AlreadyReverted;
        } else if (foundAsWritten && v.isAfter) {
            toRevert.push_back(n);
        } else {
            results[n].outcome = RevertOutcome::Changed;
            results[n].nowNull = v.isNull;
            results[n].now = std::move(v.start);
            results[n].nowSize = v.size;
        }
    }
    if (toRevert.empty() || dryRun)
        return results;

    // The run's UPDATE with the values swapped: set the value before where
    // the key as written and the run's value still stand.
    for (Field& f : fields_) {
        f.changed = false;
        f.newValue.clear();
    }
    std::vector<std::size_t> setColumns, keys;
    for (const auto& k : key) {
        Field& f = fields_[k.field];
        f.isNull = k.isNull;
        f.value = k.asWritten;
        keys.push_back(k.field);
    }
    for (std::size_t n : toRevert) {
        Field& f = fields_[columns[n].field];
        f.isNull = false;
        f.value = std::move(columns[n].after);
        f.newValue = std::move(columns[n].before);
        f.changed = true;
        setColumns.push_back(columns[n].field);
    }
    std::sort(setColumns.begin(), setColumns.end());
    std::sort(keys.begin(), keys.end());
    auto& update = updates_[setColumns];
    if (!update || !update->allocated())
        update = std::make_unique<UpdateStatement>(connection_, table_, fields_, setColumns, keys, dbmsName_,
                                                   lockTimeoutSeconds_);
    const SQLLEN rows = update->executeReleasing(fields_, longDataAtExecution_);
    for (std::size_t n : toRevert) { // long values are not kept until the next row
        Field& f = fields_[columns[n].field];
        std::string().swap(f.value);
        std::string().swap(f.newValue);
    }
    if (rows > 1)
        throw EODBCExpress("Table \"" + table_ + "\": putting a row back changed " + std::to_string(rows)
                           + " rows: the key does not identify one row; check those rows.");
    for (std::size_t n : toRevert) {
        // Changed between the read and the write: kept, and what it holds is not known here.
        results[n].outcome = rows == 1 ? RevertOutcome::Reverted : RevertOutcome::Changed;
        results[n].nowKnown = rows == 1;
    }
    return results;
}

} // namespace cc::dataset
