#include "dataset/own_row_count.h"

#include "errors/errors.h"

namespace cc::dataset {

std::optional<OwnCountBatch> ownCountBatch(const std::string& dbmsName)
{
    if (dbmsName != "Microsoft SQL Server")
        return std::nullopt;
    return OwnCountBatch{"SET NOCOUNT ON; DECLARE @codeconvert_changed TABLE (n int); ",
                         " OUTPUT 1 INTO @codeconvert_changed (n)", "; SELECT COUNT(*) FROM @codeconvert_changed"};
}

SQLLEN readOwnCount(odbc::Statement& statement)
{
    // A trigger that turns the counts on again for itself still sends them
    // first: results without columns are counts, not the one asked for.
    while (statement.columnCount() == 0)
        if (!statement.moreResults())
            throw EODBCExpress("The UPDATE's batch returned no count of the rows it changed.");
    if (!statement.fetch())
        throw EODBCExpress("The UPDATE's batch returned no count of the rows it changed.");
    const SQLLEN count = static_cast<SQLLEN>(statement.readBigInt(1).value_or(0));
    while (statement.fetch()) {
    }
    return count;
}

} // namespace cc::dataset
