#pragma once
// How a group of rows' transaction is begun and ended on a database: by the
// driver (autocommit off, SQLEndTran), or where the driver then stops
// streaming the table's rows, by the database's own statements while the
// driver's autocommit stays on.

#include "odbc/connection.h"

#include <optional>
#include <string>

namespace cc::dataset {

struct TransactionStatements {
    std::string begin, commit, rollback;
};

// The statements for a database (by its SQL_DBMS_NAME), if it needs them.
std::optional<TransactionStatements> transactionStatements(const std::string& dbmsName);

// Runs one of them on the connection; raises what the driver raises.
void runTransactionStatement(odbc::Connection& connection, const std::string& text);

} // namespace cc::dataset
