// The floor of this design: the product's call pattern written directly
// against ODBC, with none of the product's code. The same SELECT text and
// statement attributes, one SQLFetch per row, SQLGetData for the same
// columns in the same pieces, the same byte map, and for each changed row
// one execution of the same prepared UPDATE with parameters of the same C
// and SQL types, long values sent at execution time where the driver wants
// their length. What it leaves out is only what the pattern does not need:
// no metadata calls per row, no copies of values, and only the parameters
// whose length changes are bound again for each row.

#include "bench/method.h"
#include "bench/odbc_link.h"
#include "bench/stopwatch.h"

#include <algorithm>
#include <array>
#include <memory>
#include <stdexcept>
#include <vector>

namespace cc::bench {

namespace {

// Long values travel in pieces of this many bytes, as in the product.
constexpr std::size_t kPiece = 32768;

struct Column {
    std::string name;
    SQLUSMALLINT number = 0;
    SQLSMALLINT sqlType = 0;
    SQLULEN size = 0;
    SQLSMALLINT digits = 0;
    SQLSMALLINT nullable = 0;
    SQLSMALLINT cType = SQL_C_CHAR;
    bool text = false;        // goes through the map
    bool isLong = false;      // long text or long bytes
    bool whole = false;       // read with SQLGetData, else bound
    bool atExecution = false; // sent with SQLPutData
    std::vector<char> data;   // the bound buffer, or the whole value read
    SQLLEN length = 0;        // the value's length, or SQL_NULL_DATA

    std::size_t terminator() const { return cType == SQL_C_CHAR ? 1 : 0; }
};

struct Parameter {
    Column* column = nullptr;
    SQLLEN indicator = 0;
};

std::array<unsigned char, 256> yusciiMap()
{
    std::array<unsigned char, 256> map{};
    for (int c = 0; c < 256; ++c)
        map[c] = static_cast<unsigned char>(c);
    const char* from = "^@[]\\~`{}|";
    const char* to = "\xC8\x8E\x8A\xC6\xD0\xE8\x9E\x9A\xE6\xF0";
    for (int k = 0; k < 10; ++k)
        map[static_cast<unsigned char>(from[k])] = static_cast<unsigned char>(to[k]);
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
    Baseline(const Engine& engine, const std::string& table) : link_(engine.dsn), table_(table)
    {
        // The product's connection: read committed where the driver has another level.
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
    void prepareUpdate();
    void bindParameters(bool all);
    void readWhole(const Statement& select, Column& c);
    void write();

    Link link_;
    std::string table_;
    std::vector<Column> columns_;
    std::vector<Parameter> parameters_;
    std::unique_ptr<Statement> update_;
    bool boundOnce_ = false;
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
        // Without SQL_GD_ANY_COLUMN, columns after the first unbound one are read with SQLGetData too.
        c.whole = c.whole || (unboundSeen && !anyColumn);
        unboundSeen = unboundSeen || c.whole;
        c.atExecution = atExecution && c.isLong;
        if (c.whole) {
            c.data.resize(kPiece + c.terminator());
        } else {
            c.data.resize(c.cType == SQL_C_DOUBLE ? sizeof(double) : std::max<std::size_t>(c.size + 3, 64) + 1);
            select.check(SQLBindCol(select.handle(), n, c.cType, c.data.data(), static_cast<SQLLEN>(c.data.size()),
                                    &c.length),
                         "bind column");
        }
    }
}

// UPDATE "t" SET every column = ? WHERE "id" = ?, as the product writes it.
void Baseline::prepareUpdate()
{
    std::string text = "UPDATE " + delimited(table_) + " SET ";
    for (std::size_t n = 0; n < columns_.size(); ++n)
        text += (n ? ", " : "") + delimited(columns_[n].name) + " = ?";
    auto key = std::find_if(columns_.begin(), columns_.end(), [](const Column& c) { return c.name == "id"; });
    if (key == columns_.end())
        throw std::runtime_error("no column id in " + table_);
    text += " WHERE " + delimited(key->name) + " = ?";

    update_ = std::make_unique<Statement>(link_.handle());
    update_->check(SQLPrepare(update_->handle(), reinterpret_cast<SQLCHAR*>(text.data()), SQL_NTS), text);
    parameters_.clear();
    for (auto& c : columns_)
        parameters_.push_back({&c});
    parameters_.push_back({&*key});
}

// Binds the parameters again whose value was read with SQLGetData (all of
// them the first time): their length changes from row to row, and a driver
// may take a byte string's length when it is bound (SQLite's wrote every
// later one at the first one's length). The others stay bound to the fetch
// buffers, which never move.
void Baseline::bindParameters(bool all)
{
    for (std::size_t n = 0; n < parameters_.size(); ++n) {
        Parameter& p = parameters_[n];
        const Column& c = *p.column;
        if (!all && !c.whole)
            continue;
        // The product's sizes: a long value's own length, at least the
        // value's length for other text and bytes, else the described size.
        const SQLULEN length = c.length > 0 ? static_cast<SQLULEN>(c.length) : 0;
        SQLULEN size = c.size;
        if (c.text || c.cType == SQL_C_BINARY)
            size = c.isLong ? length : std::max(size, length);
        size = std::max<SQLULEN>(size, 1);
        // At execution the buffer is only a token: the parameter's number.
        SQLPOINTER buffer = c.atExecution ? reinterpret_cast<SQLPOINTER>(n + 1)
                                          : static_cast<SQLPOINTER>(const_cast<char*>(c.data.data()));
        update_->check(SQLBindParameter(update_->handle(), static_cast<SQLUSMALLINT>(n + 1), SQL_PARAM_INPUT, c.cType,
                                        c.sqlType, size, c.digits, buffer,
                                        static_cast<SQLLEN>(c.whole ? length : c.data.size()), &p.indicator),
                       "bind parameter");
    }
}

void Baseline::readWhole(const Statement& select, Column& c)
{
    const std::size_t term = c.terminator();
    SQLLEN indicator = 0;
    SQLRETURN rc = select.check(SQLGetData(select.handle(), c.number, c.cType, c.data.data(),
                                           static_cast<SQLLEN>(kPiece + term), &indicator),
                                "get data");
    if (indicator == SQL_NULL_DATA) {
        c.length = SQL_NULL_DATA;
        return;
    }
    if (indicator == SQL_NO_TOTAL)
        throw std::runtime_error("the driver did not tell the length of " + c.name);
    const auto total = static_cast<std::size_t>(indicator);
    std::size_t got = std::min(total, kPiece);
    if (total > kPiece && c.data.size() < total + term)
        c.data.resize(total + term);
    while (rc == SQL_SUCCESS_WITH_INFO && got < total) {
        const std::size_t ask = std::min(kPiece, total - got);
        rc = SQLGetData(select.handle(), c.number, c.cType, c.data.data() + got, static_cast<SQLLEN>(ask + term),
                        &indicator);
        if (rc == SQL_NO_DATA)
            break;
        select.check(rc, "get data");
        got += indicator == SQL_NO_TOTAL ? ask : std::min(ask, static_cast<std::size_t>(indicator));
    }
    if (got != total)
        throw std::runtime_error("short read of " + c.name);
    c.length = static_cast<SQLLEN>(total);
}

void Baseline::write()
{
    bindParameters(!boundOnce_);
    boundOnce_ = true;
    for (auto& p : parameters_) {
        const Column& c = *p.column;
        p.indicator = c.length == SQL_NULL_DATA ? SQL_NULL_DATA
                      : c.atExecution           ? SQL_LEN_DATA_AT_EXEC(c.length)
                                                : c.length;
    }
    SQLHSTMT h = update_->handle();
    SQLRETURN rc = SQLExecute(h);
    while (rc == SQL_NEED_DATA) {
        SQLPOINTER token = nullptr;
        rc = SQLParamData(h, &token);
        if (rc != SQL_NEED_DATA)
            break;
        const auto n = reinterpret_cast<std::size_t>(token);
        if (n == 0 || n > parameters_.size())
            throw std::runtime_error("the driver asked for an unknown parameter");
        const Column& c = *parameters_[n - 1].column;
        const auto length = static_cast<std::size_t>(c.length);
        std::size_t sent = 0;
        do {
            const std::size_t piece = std::min(kPiece, length - sent);
            update_->check(SQLPutData(h, const_cast<char*>(c.data.data() + sent), static_cast<SQLLEN>(piece)),
                           "put data");
            sent += piece;
        } while (sent < length);
    }
    SQLLEN rows = 0;
    if (rc != SQL_NO_DATA) {
        update_->check(rc, "update");
        update_->check(SQLRowCount(h, &rows), "row count");
    }
    if (rows == 0)
        throw std::runtime_error("the update found no row");
}

MethodResult Baseline::run()
{
    static const std::array<unsigned char, 256> map = yusciiMap();
    const Stopwatch watch;

    SQLHDBC dbc = link_.handle();
    Statement select(dbc);
    setAttribute(select, SQL_ATTR_CONCURRENCY, SQL_CONCUR_VALUES);
    setAttribute(select, SQL_ATTR_CURSOR_TYPE, SQL_CURSOR_FORWARD_ONLY);
    setAttribute(select, SQL_ATTR_ROW_ARRAY_SIZE, 1);
    SQLUINTEGER cursorAttributes = 0;
    if (SQL_SUCCEEDED(
            SQLGetInfo(dbc, SQL_FORWARD_ONLY_CURSOR_ATTRIBUTES1, &cursorAttributes, sizeof cursorAttributes, nullptr))
        && (cursorAttributes & SQL_CA1_BOOKMARK))
        setAttribute(select, SQL_ATTR_USE_BOOKMARKS, SQL_UB_VARIABLE);
    std::string text = "SELECT * FROM " + delimited(table_) + "\r\n";
    select.check(SQLPrepare(select.handle(), reinterpret_cast<SQLCHAR*>(text.data()), SQL_NTS), text);
    select.check(SQLExecute(select.handle()), text);
    describe(select);

    long long rows = 0, changedRows = 0;
    for (;;) {
        if (select.check(SQLFetch(select.handle()), "fetch") == SQL_NO_DATA)
            break;
        ++rows;
        bool changed = false;
        for (auto& c : columns_) {
            if (c.whole)
                readWhole(select, c);
            if (!c.text || c.length == SQL_NULL_DATA)
                continue;
            auto* bytes = reinterpret_cast<unsigned char*>(c.data.data());
            for (SQLLEN i = 0; i < c.length; ++i) {
                const unsigned char mapped = map[bytes[i]];
                if (mapped != bytes[i]) {
                    bytes[i] = mapped;
                    changed = true;
                }
            }
        }
        if (!changed)
            continue;
        if (!update_)
            prepareUpdate();
        write();
        ++changedRows;
    }
    SQLFreeStmt(select.handle(), SQL_CLOSE);

    MethodResult result;
    result.seconds = watch.wallSeconds();
    result.cpuSeconds = watch.cpuSeconds();
    result.rowsRead = rows;
    result.rowsChanged = changedRows;
    return result;
}

} // namespace

MethodResult runBaseline(const Engine& engine, const std::string& table) { return Baseline(engine, table).run(); }

} // namespace cc::bench
