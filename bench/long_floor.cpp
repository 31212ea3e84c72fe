// The least memory any run that reads one long value and sends it back
// through the driver can hold: plain ODBC, none of the product's code. The
// value is read as the product reads it (its length, then all of it in one
// call), mapped where it lies (no second copy), and written back by its key
// with no guard at all, so the driver's copies of the one parameter are the
// only ones. With the cursor open, as a run over a table has it; or closed
// first, which no run over a table can do before the table's last row.

#include "bench/method.h"
#include "bench/odbc_link.h"
#include "bench/stopwatch.h"
#include "bench/workload.h"

#include <stdexcept>

namespace cc::bench {

namespace {

std::string readWhole(const Statement& select, SQLUSMALLINT column)
{
    char probe[1] = {};
    SQLLEN length = 0;
    select.check(SQLGetData(select.handle(), column, SQL_C_CHAR, probe, 0, &length), "get data");
    if (length == SQL_NULL_DATA || length == SQL_NO_TOTAL || length <= 0)
        throw std::runtime_error("the long value's length is not known");
    std::string value(static_cast<std::size_t>(length) + 1, '\0');
    SQLLEN got = 0;
    const SQLRETURN rc
        = select.check(SQLGetData(select.handle(), column, SQL_C_CHAR, value.data(), length + 1, &got), "get data");
    if (rc != SQL_SUCCESS || got != length)
        throw std::runtime_error("short read of the long value");
    value.resize(static_cast<std::size_t>(length));
    return value;
}

} // namespace

MethodResult runLongFloor(const Route& route, const std::string& table, bool closeCursorFirst)
{
    Link link(route.dsn, route.attributes);
    check(SQLSetConnectAttr(link.handle(), SQL_ATTR_AUTOCOMMIT, reinterpret_cast<SQLPOINTER>(SQL_AUTOCOMMIT_OFF), 0),
          SQL_HANDLE_DBC, link.handle(), "autocommit off");
    const Stopwatch watch;
    auto select = std::make_unique<Statement>(link.handle());
    const std::string query = "SELECT id, opomba FROM " + table;
    select->check(SQLExecDirect(select->handle(), reinterpret_cast<SQLCHAR*>(const_cast<char*>(query.c_str())),
                                SQL_NTS),
                  "select");
    if (select->check(SQLFetch(select->handle()), "fetch") == SQL_NO_DATA)
        throw std::runtime_error("the long value's table is empty");
    SQLINTEGER id = 0;
    SQLLEN idIndicator = 0;
    select->check(SQLGetData(select->handle(), 1, SQL_C_SLONG, &id, 0, &idIndicator), "get data");
    std::string value = readWhole(*select, 2);
    mapInPlace(value);
    if (closeCursorFirst)
        select.reset();

    Statement update(link.handle());
    const std::string text = "UPDATE " + table + " SET opomba = ? WHERE id = ?";
    update.check(SQLPrepare(update.handle(), reinterpret_cast<SQLCHAR*>(const_cast<char*>(text.c_str())), SQL_NTS),
                 "prepare");
    SQLLEN valueLength = static_cast<SQLLEN>(value.size()), idLength = 0;
    update.check(SQLBindParameter(update.handle(), 1, SQL_PARAM_INPUT, SQL_C_CHAR, SQL_LONGVARCHAR, value.size(), 0,
                                  value.data(), valueLength, &valueLength),
                 "bind the value");
    update.check(SQLBindParameter(update.handle(), 2, SQL_PARAM_INPUT, SQL_C_SLONG, SQL_INTEGER, 0, 0, &id, 0,
                                  &idLength),
                 "bind the key");
    update.check(SQLExecute(update.handle()), "update");
    SQLLEN rows = 0;
    update.check(SQLRowCount(update.handle(), &rows), "row count");
    check(SQLEndTran(SQL_HANDLE_DBC, link.handle(), SQL_COMMIT), SQL_HANDLE_DBC, link.handle(), "commit");

    MethodResult result;
    result.seconds = watch.wallSeconds();
    result.cpuSeconds = watch.cpuSeconds();
    result.rowsRead = 1;
    result.rowsChanged = rows;
    return result;
}

} // namespace cc::bench
