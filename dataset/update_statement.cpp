/*
 * Builds and prepares an UPDATE whose parameters are listed in marker order, then binds a row's
 * values, executes it and returns the rows it changed. The constructor records, for each "?",
 * which field it reads and whether it takes the new value or the value as read. bind turns that
 * list into driver bindings, skipping any parameter whose buffer, type, size and length are
 * unchanged. run sends long values in pieces when the driver asks for them. ownCount takes the
 * count from the driver, or from the result when the text is an ownCountBatch. executeArray binds
 * column-wise arrays for several rows, and rowCounts collects one count per parameter set.
 */
#include "dataset/update_statement.h"

#include "dataset/own_row_count.h"
#include "errors/errors.h"
#include "odbc/connection.h"
#include "odbc/read_value.h"
#include "text/ascii.h"
#include "text/table_name.h"

#include <algorithm>

namespace cc::dataset {

namespace {

// Memo and blob are the long types: they are sized by the value alone and are the only ones that
// may go at execution time.
bool isLong(const Field& f) { return f.type == FieldType::ftMemo || f.type == FieldType::ftBlob; }

} // namespace

ParameterType parameterType(const Field& f, std::size_t valueBytes)
{
    SQLSMALLINT sqlType = f.sqlType;
    if (f.type == FieldType::ftMemo)
        sqlType = f.wide ? SQL_WLONGVARCHAR : SQL_LONGVARCHAR;
    else if (f.type == FieldType::ftBlob)
        sqlType = SQL_LONGVARBINARY;
    else if (f.sqlType == SQL_GUID)
        sqlType = SQL_VARCHAR; // the uuid's text; a driver may mangle it as SQL_GUID
    SQLULEN size = f.size;
    if (isText(f.type) || f.type == FieldType::ftBytes || f.type == FieldType::ftBlob) {
        // Example: a wide memo of 10 bytes with a 2-byte SQLWCHAR gives 5 units. A narrow text
        // field declared as 20 that holds 30 bytes gives max(20, 30) = 30.
        const SQLULEN units = f.wide ? valueBytes / sizeof(SQLWCHAR) : valueBytes;
        size = isLong(f) ? units : std::max(size, units);
    }
    // The floor of 1 keeps an empty value's size above zero.
    return {sqlType, std::max<SQLULEN>(size, 1)};
}

UpdateStatement::UpdateStatement(odbc::Connection& connection, const std::string& table,
                                 const std::vector<Field>& fields, const std::vector<std::size_t>& setColumns,
                                 const std::vector<std::size_t>& keys, const std::string& dbmsName,
                                 int queryTimeoutSeconds, const std::map<std::size_t, std::string>& guardExpressions)
    : statement_(connection)
{
    // The SET list comes first, so its parameters take the first markers, in setColumns order.
    text_ = "UPDATE " + text::tableSql(table) + " SET ";
    for (std::size_t n = 0; n < setColumns.size(); ++n) {
        text_ += (n ? ", " : "") + text::delimited(fields[setColumns[n]].name) + " = ?";
        parameters_.push_back(Parameter{setColumns[n], true});
    }
    const std::optional<OwnCountBatch> batch = ownCountBatch(dbmsName);
    // When the dialect has a batch that reports its own count, the batch's before and output parts
    // wrap the SET clause, and its after part is appended once the WHERE clause is done.
    // countInResult_ then makes ownCount read the count from the result.
    if (batch) {
        text_ = batch->before + text_ + batch->output;
        countInResult_ = true;
    }
    text_ += " WHERE ";
    for (std::size_t n = 0; n < keys.size(); ++n) {
        const Condition c = sameKey(fields[keys[n]], dbmsName, text::delimited(fields[keys[n]].name), "?");
        text_ += (n ? " AND " : "") + c.text;
        // A key condition may use its value more than once (valueUses), so the field is added that
        // many times to keep one entry per marker.
        parameters_.insert(parameters_.end(), c.valueUses, Parameter{keys[n], false});
    }
    // Each changed column that is not a key adds a guard on its value as read, so the row matches
    // only while it still holds what was read.
    for (std::size_t i : setColumns) {
        if (std::find(keys.begin(), keys.end(), i) != keys.end())
            continue; // a key's condition is its guard
        const auto expression = guardExpressions.find(i);
        if (expression != guardExpressions.end() && expression->second.empty())
            continue;
        // A digest's expression gives hex digits: its "=" is exact.
        const Condition c = expression != guardExpressions.end()
                                ? Condition{expression->second + " = ?", 1}
                                : sameBytes(fields[i], dbmsName, text::delimited(fields[i].name), "?");
        text_ += " AND " + c.text;
        parameters_.insert(parameters_.end(), c.valueUses, Parameter{i, false});
    }
    if (batch)
        text_ += batch->after;
    statement_.makeReadOnlyForwardOnly();
    // Another session's row lock is waited for this long at most.
    statement_.setAttribute(SQL_ATTR_QUERY_TIMEOUT, static_cast<SQLULEN>(std::max(queryTimeoutSeconds, 0)));
    statement_.prepare(text_);
}

void UpdateStatement::close() noexcept
{
    // Any failure while closing goes to odbc::releaseError, so close keeps its noexcept promise.
    try {
        if (statement_.allocated())
            statement_.closeCursor();
    } catch (const std::exception& e) {
        odbc::releaseError(e);
    }
}

SQLLEN UpdateStatement::execute(const std::vector<Field>& fields, bool longDataAtExecution)
{
    bind(fields, longDataAtExecution);
    // run returns false when the driver answered no data, so the count is 0 without asking the
    // driver.
    if (!run())
        return 0;
    return ownCount();
}

SQLLEN UpdateStatement::ownCount()
{
    if (!countInResult_)
        return statement_.rowCount();
    // The count is read from the batch's result, whose cursor is closed before the next execute.
    const SQLLEN count = readOwnCount(statement_);
    statement_.closeCursor();
    return count;
}

SQLLEN UpdateStatement::executeReleasing(std::vector<Field>& fields, bool longDataAtExecution)
{
    bind(fields, longDataAtExecution);
    const bool changed = run([&](std::size_t n) {
        Parameter& p = parameters_[n];
        Field& f = fields[p.field];
        // Swapping with a temporary frees the value's storage, which clear would keep. Only values
        // sent in pieces are released this way.
        std::string().swap(p.fresh ? f.newValue : f.value);
    });
    return changed ? ownCount() : 0;
}

void UpdateStatement::bind(const std::vector<Field>& fields, bool longDataAtExecution)
{
    for (std::size_t n = 0; n < parameters_.size(); ++n) {
        Parameter& p = parameters_[n];
        const Field& f = fields[p.field];
        // The bindings point into the caller's fields, so those strings must stay alive and
        // unmoved until the execute finishes.
        p.value = p.fresh ? &f.newValue : &f.value;
        // Only a value as read can be NULL; a new value is never bound as NULL.
        const bool isNull = !p.fresh && f.isNull;
        p.atExecution = longDataAtExecution && isLong(f);
        const auto length = static_cast<SQLLEN>(p.value->size());
        // Example: a 5000-byte memo sent at execution gets SQL_LEN_DATA_AT_EXEC(5000), which gives
        // the driver the length while the bytes come later through putData.
        p.indicator = isNull ? SQL_NULL_DATA : p.atExecution ? SQL_LEN_DATA_AT_EXEC(length) : length;

        const auto [sqlType, size] = parameterType(f, p.value->size());
        // At execution no buffer is bound, because run supplies the data.
        const void* buffer = p.atExecution ? nullptr : p.value->data();
        // Bound again whenever the length changes too: SQLite's driver takes
        // a binary value's length when it is bound, not at the execute.
        if (p.bound && p.boundBuffer == buffer && p.boundType == sqlType && p.boundSize == size
            && p.boundLength == length)
            continue;
        // bound is cleared before binding: if bindParameter throws, the next bind binds again
        // instead of trusting a stale record.
        p.bound = false;
        const auto number = static_cast<SQLUSMALLINT>(n + 1);
        if (p.atExecution)
            statement_.bindParameterAtExecution(number, f.cType, sqlType, size, f.digits, length, &p.indicator);
        else
            statement_.bindParameter(number, f.cType, sqlType, size, f.digits, buffer, length, &p.indicator);
        p.bound = true;
        p.boundBuffer = buffer;
        p.boundType = sqlType;
        p.boundSize = size;
        p.boundLength = length;
    }
}

// Executes, sending long values in pieces when the driver wants them at
// execution time. False when the driver answered that no row matched.
bool UpdateStatement::run(const std::function<void(std::size_t)>& sent)
{
    odbc::Executed result = statement_.execute();
    while (result == odbc::Executed::NeedData) {
        const auto request = statement_.nextParameter();
        result = request.executed;
        if (result != odbc::Executed::NeedData)
            break;
        const std::size_t n = request.parameter;
        // Driver parameter numbers are one-based, so 0 or a number above the count is refused.
        if (n == 0 || n > parameters_.size())
            throw EODBCExpress("The driver asked for an unknown parameter.");
        const std::string& value = *parameters_[n - 1].value;
        std::size_t done = 0;
        // The do-while sends one zero-length putData for an empty value. A value of two and a half
        // pieces goes in three calls, the last one shorter.
        do {
            const std::size_t piece = std::min(odbc::kPieceSize, value.size() - done);
            statement_.putData(value.data() + done, piece);
            done += piece;
        } while (done < value.size());
        if (sent)
            sent(n - 1);
    }
    // Any result other than NoData counts as a matched row.
    return result != odbc::Executed::NoData;
}

namespace {

// A parameter's values for every row of an array, each in a slot of the
// widest value's size (column-wise binding).
struct ArrayColumn {
    // width starts at 1, so a column of empty values still has slots of one byte.
    std::size_t width = 1;
    std::vector<char> values;
    std::vector<SQLLEN> indicators;
};

} // namespace

std::vector<std::size_t> UpdateStatement::parameterSizes(const std::vector<Field>& fields) const
{
    std::vector<std::size_t> sizes;
    sizes.reserve(parameters_.size());
    for (const Parameter& p : parameters_) {
        const Field& f = fields[p.field];
        sizes.push_back(std::max<std::size_t>((p.fresh ? f.newValue : f.value).size(), 1));
    }
    return sizes;
}

std::vector<SQLLEN> UpdateStatement::executeArray(const std::vector<const std::vector<Field>*>& rows)
{
    const std::size_t count = rows.size();
    std::vector<ArrayColumn> columns(parameters_.size());
    for (std::size_t n = 0; n < parameters_.size(); ++n) {
        Parameter& p = parameters_[n];
        ArrayColumn& c = columns[n];
        auto valueOf = [&p](const std::vector<Field>& row) -> const std::string& {
            return p.fresh ? row[p.field].newValue : row[p.field].value;
        };
        for (const auto* row : rows)
            c.width = std::max(c.width, valueOf(*row).size());
        // Example: three rows with values of 2, 5 and 0 bytes give width 5 and a 15-byte
        // zero-filled buffer. Row 1's value starts at offset 5, and each indicator gives that
        // row's own length.
        c.values.assign(c.width * count, '\0');
        c.indicators.resize(count);
        for (std::size_t r = 0; r < count; ++r) {
            const Field& f = (*rows[r])[p.field];
            const std::string& value = valueOf(*rows[r]);
            std::copy(value.begin(), value.end(), c.values.begin() + static_cast<std::ptrdiff_t>(r * c.width));
            c.indicators[r] = !p.fresh && f.isNull ? SQL_NULL_DATA : static_cast<SQLLEN>(value.size());
        }
        // The first row's field gives the type, and the widest value gives the size.
        const Field& f = (*rows.front())[p.field];
        const auto [sqlType, size] = parameterType(f, c.width);
        // The next single-row execute binds its own buffers again.
        p.bound = false;
        // columns outlives the execute inside rowCounts, where the driver reads these buffers. The
        // bindings still point at them afterwards, which is why p.bound was cleared.
        statement_.bindParameter(static_cast<SQLUSMALLINT>(n + 1), f.cType, sqlType, size, f.digits, c.values.data(),
                                 static_cast<SQLLEN>(c.width), c.indicators.data());
    }
    // The rows' statuses and the count of rows processed are not asked
    // for: psqlODBC sends the sets together and cannot say which one a
    // failure (a lock wait) belongs to; the whole array fails as one.
    statement_.setAttribute(SQL_ATTR_PARAM_BIND_TYPE, SQL_PARAM_BIND_BY_COLUMN);
    // The set size goes back to 1 on success and on failure alike, so later single-row executes
    // send one set.
    statement_.setAttribute(SQL_ATTR_PARAMSET_SIZE, count);
    try {
        std::vector<SQLLEN> counts = rowCounts(count);
        statement_.setAttribute(SQL_ATTR_PARAMSET_SIZE, 1);
        return counts;
    } catch (...) {
        try {
            statement_.setAttribute(SQL_ATTR_PARAMSET_SIZE, 1);
        } catch (const std::exception& e) {
            // A lost connection: the statement is released with it.
            odbc::releaseError(e);
        }
        throw;
    }
}

// Each parameter set's row count: the first result's, then one per further
// result (an UPDATE that found no row may answer SQL_NO_DATA for the first).
std::vector<SQLLEN> UpdateStatement::rowCounts(std::size_t rows)
{
    std::vector<SQLLEN> counts;
    counts.reserve(rows);
    // A negative row count from the driver is taken as 0.
    auto count = [&] { return countInResult_ ? readOwnCount(statement_) : std::max<SQLLEN>(statement_.rowCount(), 0); };
    counts.push_back(statement_.execute() == odbc::Executed::NoData ? 0 : count());
    // Each further result from moreResults gives the next set's count; fewer results than rows is
    // an error.
    while (counts.size() < rows) {
        if (!statement_.moreResults())
            throw EODBCExpress("The driver gave the row counts of " + std::to_string(counts.size()) + " of "
                               + std::to_string(rows) + " rows written together.");
        counts.push_back(count());
    }
    statement_.closeCursor();
    return counts;
}

} // namespace cc::dataset
