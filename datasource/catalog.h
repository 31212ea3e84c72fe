#pragma once
// The database's table list: tables of type TABLE, any owner, name "%".

#include "datasource/connection.h"
#include "odbc/statement.h"

#include <memory>
#include <string>
#include <vector>

namespace cc::datasource {

class Catalog {
public:
    explicit Catalog(Connection& connection) : connection_(connection) {}

    std::string TableOwner; // empty: any owner
    std::string TableName = "%";

    // Marks the kept rows stale; no ODBC call.
    void refresh() noexcept { stale_ = true; }
    // The table names in the driver's order, reading the catalog again when
    // the rows are stale. Opens the connection when it is closed.
    const std::vector<std::string>& tableNames();
    // Closes and frees the catalog's statement; nothing when there is none.
    void release() noexcept { statement_.reset(); }

private:
    void readTables();

    Connection& connection_;
    std::unique_ptr<odbc::Statement> statement_;
    std::vector<std::string> names_;
    bool stale_ = true;
};

} // namespace cc::datasource
