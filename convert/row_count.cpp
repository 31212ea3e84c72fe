// The table dataset's row count: the driver's own count of the cursor's
// rows when it knows one (asked right after the execute), else a "SELECT Count(*)" made from the table
// statement, else a counting pass over the table statement's own rows.

#include "convert/table_dataset.h"
#include "convert/text_rules.h"
#include "errors/errors.h"
#include "odbc/check.h"

namespace cc::convert {

namespace {

// The count statement runs beside the open table cursor; it reads only.
std::unique_ptr<odbc::Statement> countStatement(datasource::Connection& connection, odbc::Statement& table)
{
    auto st = std::make_unique<odbc::Statement>(connection);
    st->makeReadOnlyForwardOnly();
    SQLULEN maxRows = 0;
    if (odbc::succeeded(odbc::api().GetStmtAttr(table.handle(), SQL_ATTR_MAX_ROWS, &maxRows, sizeof maxRows, nullptr)))
        st->setAttribute(SQL_ATTR_MAX_ROWS, maxRows);
    return st;
}

long long countByPass(odbc::Statement& st, const std::string& text)
{
    st.closeCursor();
    st.prepare(text);
    st.execute();
    long long rows = 0;
    while (st.fetch())
        ++rows;
    return rows;
}

} // namespace

long long TableDataset::rowCount()
{
    if (!active_)
        throw EDatabaseError("Cannot perform this operation on a closed dataset");
    if (cursorRows_ >= 0)
        return cursorRows_;

    auto st = countStatement(connection_, *statement_);
    const std::string count = countText(sql_);
    if (!count.empty()) {
        st->prepare(count);
        try {
            st->execute();
            if (!st->fetch())
                return 0;
            SQLBIGINT rows = 0;
            SQLLEN indicator = 0;
            st->check(odbc::api().GetData(st->handle(), 1, SQL_C_SBIGINT, &rows, sizeof rows, &indicator));
            return indicator == SQL_NULL_DATA || rows < 0 ? 0 : rows;
        } catch (const EODBC&) {
            // The count text did not run: count the rows themselves.
        }
    }
    return countByPass(*st, sql_);
}

} // namespace cc::convert
