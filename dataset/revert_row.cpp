#include "dataset/revert_row.h"

#include "dataset/same_bytes.h"
#include "errors/errors.h"
#include "odbc/connection.h"
#include "odbc/read_value.h"
#include "text/ascii.h"
#include "text/table_name.h"

#include <algorithm>

namespace cc::dataset {

namespace {

// A transaction begun by the database's own statements and rolled back
// unless committed.
class HeldTransaction {
public:
    HeldTransaction(odbc::Connection& connection, TransactionStatements statements)
        : connection_(connection),
          statements_(std::move(statements))
    {
        runTransactionStatement(connection_, statements_.begin);
    }
    ~HeldTransaction()
    {
        if (open_)
            try {
                runTransactionStatement(connection_, statements_.rollback);
            } catch (const std::exception& e) {
                odbc::releaseError(e); // the failure that ends the row is the one reported
            }
    }
    HeldTransaction(const HeldTransaction&) = delete;
    HeldTransaction& operator=(const HeldTransaction&) = delete;
    void commit()
    {
        runTransactionStatement(connection_, statements_.commit);
        open_ = false;
    }

private:
    odbc::Connection& connection_;
    TransactionStatements statements_;
    bool open_ = true;
};

} // namespace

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
                          const std::vector<std::optional<ComparedByDigest>>& digests, std::vector<Now>& now)
{
    std::string text = "SELECT ";
    for (std::size_t n = 0; n < columns.size(); ++n) {
        const auto& d = digests[n];
        text += (n ? ", " : "")
                + (d && d->sql ? d->sql->digest + ", " + d->sql->byteLength + ", " + d->sql->start
                               : text::delimited(fields_[columns[n].field].name));
    }
    if (columns.empty())
        text += "1"; // only whether the row is there
    text += " FROM " + text::tableSql(table_) + " WHERE ";
    // The row whose key holds these very bytes (same_bytes.h).
    std::vector<std::size_t> uses;
    for (std::size_t n = 0; n < key.size(); ++n) {
        const Field& f = fields_[key[n].field];
        const Condition c = sameKey(f, dbmsName_, text::delimited(f.name), "?");
        text += (n ? " AND " : "") + c.text;
        uses.push_back(c.valueUses);
    }
    odbc::Statement st(connection_);
    st.makeReadOnlyForwardOnly();
    st.setAttribute(SQL_ATTR_QUERY_TIMEOUT, static_cast<SQLULEN>(std::max(lockTimeoutSeconds_, 0)));
    st.prepare(text);
    std::vector<SQLLEN> indicators;
    for (std::size_t u : uses)
        indicators.resize(indicators.size() + u);
    SQLUSMALLINT number = 0;
    for (std::size_t n = 0; n < key.size(); ++n) {
        const Field& f = fields_[key[n].field];
        const std::string& value = asWritten ? key[n].asWritten : key[n].asRead;
        const SQLSMALLINT sqlType = f.sqlType == SQL_GUID ? SQL_VARCHAR : f.sqlType;
        const SQLULEN size = std::max<SQLULEN>(std::max<SQLULEN>(f.size, value.size()), 1);
        for (std::size_t use = 0; use < uses[n]; ++use, ++number) {
            indicators[number] = key[n].isNull ? SQL_NULL_DATA : static_cast<SQLLEN>(value.size());
            st.bindParameter(static_cast<SQLUSMALLINT>(number + 1), f.cType, sqlType, size, f.digits, value.data(),
                             static_cast<SQLLEN>(value.size()), &indicators[number]);
        }
    }
    st.execute();
    if (!st.fetch())
        return false;
    now.assign(columns.size(), {});
    SQLUSMALLINT result = 1;
    for (std::size_t n = 0; n < columns.size(); ++n) {
        Now& v = now[n];
        const auto& d = digests[n];
        if (d && d->sql) {
            const std::optional<std::string> digest = odbc::readWhole(st, result++, SQL_C_CHAR);
            const std::optional<std::string> length = odbc::readWhole(st, result++, SQL_C_CHAR);
            std::optional<std::string> start = odbc::readWhole(st, result++, fields_[columns[n].field].cType);
            v.isNull = !digest;
            if (v.isNull)
                continue;
            v.size = length ? std::stoull(*length) : 0;
            v.start = start ? start->substr(0, kNowShown) : std::string();
            v.isBefore = *digest == d->before && v.size == d->beforeSize;
            v.isAfter = *digest == d->after && v.size == d->afterSize;
            continue;
        }
        if (d) {
            Sha256 digest;
            v.isNull = !odbc::readPieces(st, result++, fields_[columns[n].field].cType,
                                         [&](std::string_view bytes, std::size_t total) {
                                             v.size = total;
                                             digest.add(bytes);
                                             if (v.start.size() < kNowShown)
                                                 v.start.append(bytes.substr(0, kNowShown - v.start.size()));
                                         });
            const std::string hex = v.isNull ? std::string() : digest.hex();
            v.isBefore = !v.isNull && hex == d->before && v.size == d->beforeSize;
            v.isAfter = !v.isNull && hex == d->after && v.size == d->afterSize;
            continue;
        }
        const std::string& before = columns[n].before;
        const std::string& after = columns[n].after;
        std::size_t at = 0;
        bool isBefore = true, isAfter = true;
        auto same = [&at](const std::string& value, std::string_view bytes) {
            return at + bytes.size() <= value.size() && value.compare(at, bytes.size(), bytes) == 0;
        };
        v.isNull = !odbc::readPieces(st, result++, fields_[columns[n].field].cType,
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

bool RowReverter::located(const std::vector<RevertKey>& key)
{
    std::vector<Now> now;
    if (readRow(key, true, {}, {}, now))
        return true;
    const bool keyChanged
        = std::any_of(key.begin(), key.end(), [](const RevertKey& k) { return k.asRead != k.asWritten; });
    return keyChanged && readRow(key, false, {}, {}, now);
}

std::vector<ColumnResult> RowReverter::revert(const std::vector<RevertKey>& key, std::vector<RevertColumn> columns,
                                              bool dryRun, bool written)
{
    std::vector<ColumnResult> results(columns.size());
    for (std::size_t n = 0; n < columns.size(); ++n)
        results[n].field = columns[n].field;
    // Long values by their digests: the run's value is let go at once. The
    // database compares them where it can, so that neither the read nor the
    // UPDATE carries a long value but the one put back; else they are read
    // and compared here, under a transaction that keeps the row from
    // changing until it is written, and the UPDATE has no guard for them.
    const auto locked = writeLockedTransaction(dbmsName_);
    std::vector<std::optional<ComparedByDigest>> digests(columns.size());
    bool comparedHere = false;
    for (std::size_t n = 0; n < columns.size(); ++n) {
        RevertColumn& c = columns[n];
        if (std::max(c.before.size(), c.after.size()) < kDigestBytes)
            continue;
        auto sql = digestSql(fields_[c.field], dbmsName_);
        if (!sql && !locked)
            continue; // compared whole, and guarded by its value
        comparedHere = comparedHere || !sql;
        digests[n] = ComparedByDigest{std::move(sql), sha256Hex(c.before), sha256Hex(c.after), c.before.size(),
                                      c.after.size()};
        std::string().swap(c.after);
    }
    std::optional<HeldTransaction> transaction;
    if (comparedHere && !dryRun) // a dry run only reads
        transaction.emplace(connection_, *locked);
    std::vector<Now> now;
    bool foundAsWritten = readRow(key, true, columns, digests, now);
    const bool keyChanged
        = std::any_of(key.begin(), key.end(), [](const RevertKey& k) { return k.asRead != k.asWritten; });
    if (keyChanged && foundAsWritten && !written) {
        bool evidence = false;
        for (std::size_t n = 0; n < columns.size(); ++n) {
            const bool inKey = std::any_of(key.begin(), key.end(),
                                           [&](const RevertKey& k) { return k.field == columns[n].field; });
            evidence = evidence || (!inKey && now[n].isAfter);
        }
        if (!evidence) {
            // The row as read still there: the run's row, its write never
            // committed (or put back); the row under the converted key is
            // another and is left alone.
            foundAsWritten = false;
            if (!readRow(key, false, columns, digests, now)) {
                for (auto& r : results)
                    r.outcome = RevertOutcome::NotTheRunsRow;
                return results;
            }
        }
    }
    // A converted key that holds its value before again: the row was put back already.
    if (!foundAsWritten && !(keyChanged && readRow(key, false, columns, digests, now))) {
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
    std::vector<std::size_t> setColumns, keys, byDigest;
    std::map<std::size_t, std::string> guardExpressions;
    for (const auto& k : key) {
        Field& f = fields_[k.field];
        f.isNull = k.isNull;
        f.value = k.asWritten;
        keys.push_back(k.field);
    }
    for (std::size_t n : toRevert) {
        Field& f = fields_[columns[n].field];
        f.isNull = false;
        // The guard: the run's value, its digest, or none (the transaction
        // holds the row).
        const auto& d = digests[n];
        f.value = !d ? std::move(columns[n].after) : d->sql ? d->after : std::string();
        f.newValue = std::move(columns[n].before);
        f.changed = true;
        setColumns.push_back(columns[n].field);
        if (d) {
            byDigest.push_back(columns[n].field);
            guardExpressions[columns[n].field] = d->sql ? d->sql->digest : std::string();
        }
    }
    std::sort(setColumns.begin(), setColumns.end());
    std::sort(keys.begin(), keys.end());
    std::sort(byDigest.begin(), byDigest.end());
    auto& update = updates_[{setColumns, byDigest}];
    if (!update || !update->allocated())
        update = std::make_unique<UpdateStatement>(connection_, table_, fields_, setColumns, keys, dbmsName_,
                                                   lockTimeoutSeconds_, guardExpressions);
    SQLLEN rows = 0;
    try {
        rows = update->executeReleasing(fields_, longDataAtExecution_);
    } catch (...) {
        // SQLite refuses to roll back while a statement that failed is
        // still open.
        if (transaction)
            update->close();
        throw;
    }
    for (std::size_t n : toRevert) { // long values are not kept until the next row
        Field& f = fields_[columns[n].field];
        std::string().swap(f.value);
        std::string().swap(f.newValue);
    }
    if (rows > 1)
        throw EODBCExpress("Table \"" + table_ + "\": putting a row back changed " + std::to_string(rows)
                           + " rows: the key does not identify one row; check those rows.");
    if (transaction)
        transaction->commit();
    for (std::size_t n : toRevert) {
        // Changed between the read and the write: kept, and what it holds is not known here.
        results[n].outcome = rows == 1 ? RevertOutcome::Reverted : RevertOutcome::Changed;
        results[n].nowKnown = rows == 1;
    }
    return results;
}

} // namespace cc::dataset
