// The floor of this design: the product's call pattern written directly
// against ODBC, with none of the product's code. The same SELECT text and
// statement attributes, one SQLFetch per row, SQLGetData for the same
// columns in the same calls (a value's length, then all of it), the same
// byte map, and for each changed row
// one execution of the UPDATE for its set of changed columns: SET those
// columns, WHERE the key as read, then each changed column still holding
// its value as read; one prepared statement per set of changed columns,
// prepared at its first use, with parameters of the same C and SQL types,
// long values sent at execution time where the driver wants their length.
// What it leaves out is only what the pattern does not need: no metadata
// calls per row, no copies beyond the converted values, and only the
// parameters whose length changes are bound again for each row.
//
// Each value taken from the product's rules says which rule it mirrors, so
// that a change there is made here too.

#include "bench/method.h"
#include "bench/odbc_link.h"
#include "bench/stopwatch.h"
#include "bench/workload.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <map>
#include <memory>
#include <stdexcept>
#include <vector>

namespace cc::bench {

namespace {

// Long values travel in pieces of this many bytes: mirrors odbc::kPieceSize.
constexpr std::size_t kPiece = 32768;
// How long an UPDATE waits for another session's row lock: mirrors the
// default of Converter::RunOptions::lockTimeoutSeconds, carried by the
// standard statement attribute SQL_ATTR_QUERY_TIMEOUT.
constexpr SQLULEN kLockTimeoutSeconds = 30;

struct Column {
    std::string name;
    SQLUSMALLINT number = 0;
    SQLSMALLINT sqlType = 0;
    SQLULEN size = 0;
    SQLSMALLINT digits = 0;
    SQLSMALLINT nullable = 0;
    SQLSMALLINT cType = SQL_C_CHAR;
    bool text = false;           // goes through the map
    bool isLong = false;         // long text or long bytes
    bool whole = false;          // read with SQLGetData, else bound
    bool atExecution = false;    // sent with SQLPutData
    std::vector<char> data;      // the bound buffer, or the whole value read
    SQLLEN length = 0;           // the value's length, or SQL_NULL_DATA
    std::vector<char> converted; // the mapped value, when the map changed it (same length)

    std::size_t terminator() const { return cType == SQL_C_CHAR ? 1 : 0; }
};

struct Parameter {
    Column* column = nullptr;
    bool converted = false; // carries the mapped value (SET), else the value as read
    SQLLEN indicator = 0;

    const std::vector<char>& bytes() const { return converted ? column->converted : column->data; }
};

// The UPDATE of one set of changed columns.
struct Update {
    std::unique_ptr<Statement> statement;
    std::vector<Parameter> parameters; // as the question marks stand
    bool bound = false;
};

std::array<unsigned char, 256> yusciiMap()
{
    std::array<unsigned char, 256> map{};
    for (int c = 0; c < 256; ++c)
        map[c] = static_cast<unsigned char>(c);
    for (std::size_t k = 0; k < kMapFrom.size(); ++k)
        map[static_cast<unsigned char>(kMapFrom[k])] = static_cast<unsigned char>(kMapTo[k]);
    return map;
}

void setAttribute(const Statement& st, SQLINTEGER attribute, SQLULEN value)
{
    SQLULEN current = 0;
    if (SQL_SUCCEEDED(SQLGetStmtAttr(st.handle(), attribute, &current, sizeof current, nullptr)) && current == value)
        return;
    st.check(SQLSetStmtAttr(st.handle(), attribute, reinterpret_cast<SQLPOINTER>(value), 0), "statement attribute");
}

std::string delimited(const std::string& name)
{
    std::string out = "\"";
    for (char c : name)
        out += c == '"' ? std::string("\"\"") : std::string(1, c);
    return out + "\"";
}

class Baseline {
public:
    Baseline(const Route& route, const std::string& table) : link_(route.dsn, route.attributes), table_(table)
    {
        // Read committed where the driver has another level: mirrors Connection::connect.
        SQLULEN isolation = 0;
        if (SQL_SUCCEEDED(
                SQLGetConnectAttr(link_.handle(), SQL_ATTR_TXN_ISOLATION, &isolation, sizeof isolation, nullptr))
            && isolation != SQL_TXN_READ_COMMITTED)
            check(SQLSetConnectAttr(link_.handle(), SQL_ATTR_TXN_ISOLATION,
                                    reinterpret_cast<SQLPOINTER>(SQL_TXN_READ_COMMITTED), SQL_IS_UINTEGER),
                  SQL_HANDLE_DBC, link_.handle(), "isolation level");
    }

    MethodResult run();

private:
    void describe(const Statement& select);
    Update prepareUpdate(const std::vector<std::size_t>& changed);
    void bindParameters(Update& update);
    void readWhole(const Statement& select, Column& c);
    bool convert(Column& c);
    void write(Update& update);

    Link link_;
    std::string table_;
    std::vector<Column> columns_;
    Column* key_ = nullptr;
    std::vector<std::size_t> changed_; // the current row's changed columns, result order
    std::map<std::vector<std::size_t>, Update> updates_;
    const std::array<unsigned char, 256> map_ = yusciiMap();
};

void Baseline::describe(const Statement& select)
{
    SQLHDBC dbc = link_.handle();
    SQLUINTEGER getData = 0;
    SQLGetInfo(dbc, SQL_GETDATA_EXTENSIONS, &getData, sizeof getData, nullptr);
    const bool anyColumn = (getData & SQL_GD_ANY_COLUMN) != 0;
    char needLength[8] = {};
    SQLSMALLINT infoLength = 0;
    check(SQLGetInfo(dbc, SQL_NEED_LONG_DATA_LEN, needLength, sizeof needLength, &infoLength), SQL_HANDLE_DBC, dbc,
          "SQL_NEED_LONG_DATA_LEN");
    // Long values at execution time when the driver wants their length: mirrors Connection::needLongDataLength.
    const bool atExecution = needLength[0] == 'Y';

    SQLSMALLINT count = 0;
    select.check(SQLNumResultCols(select.handle(), &count), "result columns");
    columns_.resize(static_cast<std::size_t>(count));
    bool unboundSeen = false;
    for (SQLUSMALLINT n = 1; n <= count; ++n) {
        Column& c = columns_[n - 1];
        c.number = n;
        SQLCHAR name[256] = {};
        SQLSMALLINT nameLength = 0;
        select.check(SQLDescribeCol(select.handle(), n, name, sizeof name, &nameLength, &c.sqlType, &c.size, &c.digits,
                                    &c.nullable),
                     "describe");
        c.name = reinterpret_cast<char*>(name);
        // The C type of each kind of column: mirrors TableDataset::describe.
        switch (c.sqlType) {
        case SQL_CHAR:
        case SQL_VARCHAR:
        case SQL_LONGVARCHAR:
            c.text = true;
            c.isLong = c.sqlType == SQL_LONGVARCHAR;
            c.whole = true;
            break;
        case SQL_BINARY:
        case SQL_VARBINARY:
        case SQL_LONGVARBINARY:
            c.cType = SQL_C_BINARY;
            c.isLong = c.sqlType == SQL_LONGVARBINARY;
            c.whole = true;
            break;
        case SQL_FLOAT:
        case SQL_REAL:
        case SQL_DOUBLE: c.cType = SQL_C_DOUBLE; break;
        case SQL_NUMERIC:
        case SQL_DECIMAL:
        case SQL_INTEGER:
        case SQL_SMALLINT:
        case SQL_TINYINT:
        case SQL_BIGINT:
        case SQL_BIT:
        case SQL_TYPE_DATE:
        case SQL_TYPE_TIME:
        case SQL_TYPE_TIMESTAMP: break;
        default: throw std::runtime_error("the baseline does not know the type of column " + c.name);
        }
        // Without SQL_GD_ANY_COLUMN, columns after the first unbound one are
        // read with SQLGetData too: mirrors TableDataset::describe.
        c.whole = c.whole || (unboundSeen && !anyColumn);
        unboundSeen = unboundSeen || c.whole;
        c.atExecution = atExecution && c.isLong;
        if (c.whole) {
            c.data.resize(kPiece + c.terminator());
        } else {
            // Room for sign, point and fractions: mirrors TableDataset::bind.
            c.data.resize(c.cType == SQL_C_DOUBLE ? sizeof(double) : std::max<std::size_t>(c.size + 3, 64) + 1);
            select.check(SQLBindCol(select.handle(), n, c.cType, c.data.data(), static_cast<SQLLEN>(c.data.size()),
                                    &c.length),
                         "bind column");
        }
    }
}

// UPDATE "t" SET "a" = ?, "b" = ? WHERE "id" = ? AND "a" = ? AND "b" = ?:
// the changed columns in result order, the key as read, then each changed
// column's value as read. Mirrors WriteBack's statement text.
Update Baseline::prepareUpdate(const std::vector<std::size_t>& changed)
{
    std::string text = "UPDATE " + delimited(table_) + " SET ";
    for (std::size_t n = 0; n < changed.size(); ++n)
        text += (n ? ", " : "") + delimited(columns_[changed[n]].name) + " = ?";
    text += " WHERE " + delimited(key_->name) + " = ?";
    for (std::size_t i : changed)
        text += " AND " + delimited(columns_[i].name) + " = ?";

    Update update;
    update.statement = std::make_unique<Statement>(link_.handle());
    Statement& st = *update.statement;
    st.check(SQLSetStmtAttr(st.handle(), SQL_ATTR_QUERY_TIMEOUT, reinterpret_cast<SQLPOINTER>(kLockTimeoutSeconds), 0),
             "query timeout");
    st.check(SQLPrepare(st.handle(), reinterpret_cast<SQLCHAR*>(text.data()), SQL_NTS), text);
    for (std::size_t i : changed)
        update.parameters.push_back({&columns_[i], true});
    update.parameters.push_back({key_, false});
    for (std::size_t i : changed)
        update.parameters.push_back({&columns_[i], false});
    return update;
}

// Binds the parameters again whose value was read with SQLGetData (all of
// them the first time): their length changes from row to row, and a driver
// may take a byte string's length when it is bound (SQLite's wrote every
// later one at the first one's length). The others stay bound to the fetch
// buffers, which never move. Mirrors WriteBack::bindParameters, which binds
// a parameter again whenever its buffer, type, size or length changes.
void Baseline::bindParameters(Update& update)
{
    for (std::size_t n = 0; n < update.parameters.size(); ++n) {
        Parameter& p = update.parameters[n];
        const Column& c = *p.column;
        if (update.bound && !c.whole)
            continue;
        // A long value's own length, at least the value's length for other
        // text and bytes, else the described size: mirrors WriteBack::bindParameters.
        const SQLULEN length = c.length > 0 ? static_cast<SQLULEN>(c.length) : 0;
        SQLULEN size = c.size;
        if (c.text || c.cType == SQL_C_BINARY)
            size = c.isLong ? length : std::max(size, length);
        size = std::max<SQLULEN>(size, 1);
        // At execution the buffer is only a token: the parameter's number.
        SQLPOINTER buffer = c.atExecution ? reinterpret_cast<SQLPOINTER>(n + 1)
                                          : static_cast<SQLPOINTER>(const_cast<char*>(p.bytes().data()));
        Statement& st = *update.statement;
        st.check(SQLBindParameter(st.handle(), static_cast<SQLUSMALLINT>(n + 1), SQL_PARAM_INPUT, c.cType, c.sqlType,
                                  size, c.digits, buffer, static_cast<SQLLEN>(c.whole ? length : c.data.size()),
                                  &p.indicator),
                 "bind parameter");
    }
    update.bound = true;
}

void Baseline::readWhole(const Statement& select, Column& c)
{
    // Its length first (no room), then all of it in one call.
    const std::size_t term = c.terminator();
    char probe[sizeof(SQLWCHAR)] = {};
    SQLLEN indicator = 0;
    select.check(SQLGetData(select.handle(), c.number, c.cType, probe, 0, &indicator), "get data");
    if (indicator == SQL_NULL_DATA) {
        c.length = SQL_NULL_DATA;
        return;
    }
    if (indicator == SQL_NO_TOTAL)
        throw std::runtime_error("the driver did not tell the length of " + c.name);
    const auto total = static_cast<std::size_t>(indicator);
    c.length = 0;
    if (total == 0)
        return;
    if (c.data.size() < total + term)
        c.data.resize(total + term);
    const SQLRETURN rc = select.check(SQLGetData(select.handle(), c.number, c.cType, c.data.data(),
                                                 static_cast<SQLLEN>(total + term), &indicator),
                                      "get data");
    if (rc != SQL_SUCCESS || (indicator != SQL_NO_TOTAL && indicator != static_cast<SQLLEN>(total)))
        throw std::runtime_error("short read of " + c.name);
    c.length = static_cast<SQLLEN>(total);
}

// Maps a text value into its converted copy; false when the map changes
// nothing (then nothing is copied).
bool Baseline::convert(Column& c)
{
    const auto& map = map_;
    const auto* bytes = reinterpret_cast<const unsigned char*>(c.data.data());
    const auto length = static_cast<std::size_t>(c.length);
    std::size_t first = 0;
    while (first < length && map[bytes[first]] == bytes[first])
        ++first;
    if (first == length)
        return false;
    if (c.converted.size() < length)
        c.converted.resize(length);
    std::memcpy(c.converted.data(), bytes, first);
    for (std::size_t i = first; i < length; ++i)
        c.converted[i] = static_cast<char>(map[bytes[i]]);
    return true;
}

void Baseline::write(Update& update)
{
    bindParameters(update);
    for (auto& p : update.parameters) {
        const Column& c = *p.column;
        p.indicator = c.length == SQL_NULL_DATA ? SQL_NULL_DATA
                      : c.atExecution           ? SQL_LEN_DATA_AT_EXEC(c.length)
                                                : c.length;
    }
    SQLHSTMT h = update.statement->handle();
    SQLRETURN rc = SQLExecute(h);
    while (rc == SQL_NEED_DATA) {
        SQLPOINTER token = nullptr;
        rc = SQLParamData(h, &token);
        if (rc != SQL_NEED_DATA)
            break;
        const auto n = reinterpret_cast<std::size_t>(token);
        if (n == 0 || n > update.parameters.size())
            throw std::runtime_error("the driver asked for an unknown parameter");
        const Parameter& p = update.parameters[n - 1];
        const auto length = static_cast<std::size_t>(p.column->length);
        std::size_t sent = 0;
        do {
            const std::size_t piece = std::min(kPiece, length - sent);
            update.statement->check(SQLPutData(h, const_cast<char*>(p.bytes().data() + sent),
                                               static_cast<SQLLEN>(piece)),
                                    "put data");
            sent += piece;
        } while (sent < length);
    }
    SQLLEN rows = 0;
    if (rc != SQL_NO_DATA) {
        update.statement->check(rc, "update");
        update.statement->check(SQLRowCount(h, &rows), "row count");
    }
    // Exactly one row, as the product requires of every write.
    if (rows != 1)
        throw std::runtime_error("the update changed " + std::to_string(rows) + " rows, not one");
}

MethodResult Baseline::run()
{
    const Stopwatch watch;

    SQLHDBC dbc = link_.handle();
    Statement select(dbc);
    // The table statement's attributes: mirrors TableDataset::open.
    setAttribute(select, SQL_ATTR_CONCURRENCY, SQL_CONCUR_VALUES);
    setAttribute(select, SQL_ATTR_CURSOR_TYPE, SQL_CURSOR_FORWARD_ONLY);
    setAttribute(select, SQL_ATTR_ROW_ARRAY_SIZE, 1);
    SQLUINTEGER cursorAttributes = 0;
    if (SQL_SUCCEEDED(
            SQLGetInfo(dbc, SQL_FORWARD_ONLY_CURSOR_ATTRIBUTES1, &cursorAttributes, sizeof cursorAttributes, nullptr))
        && (cursorAttributes & SQL_CA1_BOOKMARK))
        setAttribute(select, SQL_ATTR_USE_BOOKMARKS, SQL_UB_VARIABLE);
    // The product's statement text, CR LF included: mirrors TableDataset::setSql.
    std::string text = "SELECT * FROM " + delimited(table_) + "\r\n";
    select.check(SQLPrepare(select.handle(), reinterpret_cast<SQLCHAR*>(text.data()), SQL_NTS), text);
    select.check(SQLExecute(select.handle()), text);
    describe(select);
    auto key = std::find_if(columns_.begin(), columns_.end(), [](const Column& c) { return c.name == "id"; });
    if (key == columns_.end())
        throw std::runtime_error("no column id in " + table_);
    key_ = &*key;

    long long rows = 0, changedRows = 0;
    for (;;) {
        if (select.check(SQLFetch(select.handle()), "fetch") == SQL_NO_DATA)
            break;
        ++rows;
        changed_.clear();
        for (std::size_t i = 0; i < columns_.size(); ++i) {
            Column& c = columns_[i];
            if (c.whole)
                readWhole(select, c);
            if (c.text && c.length != SQL_NULL_DATA && convert(c))
                changed_.push_back(i);
        }
        if (changed_.empty())
            continue;
        // One prepared UPDATE per set of changed columns, prepared at its
        // first use: mirrors WriteBack.
        auto update = updates_.find(changed_);
        if (update == updates_.end())
            update = updates_.emplace(changed_, prepareUpdate(changed_)).first;
        write(update->second);
        ++changedRows;
    }
    SQLFreeStmt(select.handle(), SQL_CLOSE);

    MethodResult result;
    result.seconds = watch.wallSeconds();
    result.cpuSeconds = watch.cpuSeconds();
    result.roundTrips = watch.roundTrips();
    result.rowsRead = rows;
    result.rowsChanged = changedRows;
    return result;
}

} // namespace

MethodResult runBaseline(const Route& route, const std::string& table) { return Baseline(route, table).run(); }

} // namespace cc::bench
