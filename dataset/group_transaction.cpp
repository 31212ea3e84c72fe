#include "dataset/group_transaction.h"

#include "odbc/statement.h"

namespace cc::dataset {

// SQLite: its driver reads the whole result of an open SELECT into memory
// once autocommit is off (StepAPI=1 or not; measured: 6 MB for 500,000
// short rows under autocommit, 76 MB without), so a grouped run would hold
// the table. Under autocommit it steps through the rows, and BEGIN and
// COMMIT sent as statements make the group one transaction beside the open
// cursor just the same (measured: 300,000 rows read while their updates were
// committed 500 at a time, 6 MB).
std::optional<TransactionStatements> transactionStatements(const std::string& dbmsName)
{
    if (dbmsName == "SQLite")
        return TransactionStatements{"BEGIN", "COMMIT", "ROLLBACK"};
    return std::nullopt;
}

void runTransactionStatement(odbc::Connection& connection, const std::string& text)
{
    odbc::Statement st(connection);
    st.prepare(text);
    st.execute();
    st.closeCursor();
}

} // namespace cc::dataset
