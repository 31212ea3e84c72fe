#include "datasource/catalog.h"

#include "odbc/read_value.h"

namespace cc::datasource {

const std::vector<std::string>& Catalog::tableNames()
{
    if (stale_)
        readTables();
    return names_;
}

// Names are kept byte for byte: "t " and "t" are two tables.
void Catalog::readTables()
{
    connection_.connect();
    statement_.reset();
    statement_ = std::make_unique<odbc::Statement>(connection_);
    odbc::Statement& st = *statement_;
    st.makeReadOnlyForwardOnly();
    st.tables(TableOwner, TableName, "'TABLE'");
    names_.clear();
    while (st.fetch())
        names_.push_back(odbc::readWhole(st, 3, SQL_C_CHAR).value_or(std::string()));
    stale_ = false;
}

} // namespace cc::datasource
