// The table dataset's row count: the driver's own count of the cursor's
// rows when it knows one (asked right after the execute), else a
// "SELECT Count(*)" made from the table statement, else a counting pass over
// the table statement's own rows.

#include "dataset/count_text.h"
#include "dataset/table_dataset.h"
#include "errors/errors.h"
#include "odbc/error.h"

namespace cc::dataset {

namespace {

// The count statement runs beside the open table cursor; it reads only.
std::unique_ptr<odbc::Statement> countStatement(odbc::Connection& connection, odbc::Statement& table)
{
    auto st = std::make_unique<odbc::Statement>(connection);
    st->makeReadOnlyForwardOnly();
    if (const auto maxRows = table.attribute(SQL_ATTR_MAX_ROWS))
        st->setAttribute(SQL_ATTR_MAX_ROWS, *maxRows);
    return st;
}

long long countByPass(odbc::Statement& st, const std::string& text, TextParameters& parameters)
{
    st.closeCursor();
    st.prepare(text);
    parameters.bindTo(st);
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
        // Any failure of the count text, at its prepare too, falls back to
        // counting the rows themselves.
        try {
            st->prepare(count);
            parameters_.bindTo(*st);
            st->execute();
            if (!st->fetch())
                return 0;
            const auto rows = st->readBigInt(1);
            return !rows || *rows < 0 ? 0 : *rows;
        } catch (const EODBC& e) {
            if (e.lockWait())
                throw; // counting the rows would wait the same
        }
    }
    return countByPass(*st, sql_, parameters_);
}

} // namespace cc::dataset
