#include "datasource/catalog.h"

#include "convert/text_rules.h"
#include "odbc/read_value.h"

namespace cc::datasource {

const std::vector<std::string>& Catalog::tableNames()
{
    names_.clear();
    if (stale_)
        readTables();
    for (const auto& row : rows_)
        names_.push_back(row.name);
    return names_;
}

void Catalog::readTables()
{
    connection_.connect();
    statement_.reset();
    statement_ = std::make_unique<odbc::Statement>(connection_);
    odbc::Statement& st = *statement_;
    st.makeReadOnlyForwardOnly();

    std::string owner = TableOwner, name = TableName, type = "'TABLE'";
    auto text = [](std::string& s) { return s.empty() ? nullptr : reinterpret_cast<SQLCHAR*>(s.data()); };
    st.check(odbc::api().Tables(st.handle(), nullptr, 0, text(owner), static_cast<SQLSMALLINT>(owner.size()),
                                text(name), static_cast<SQLSMALLINT>(name.size()), text(type),
                                static_cast<SQLSMALLINT>(type.size())));

    rows_.clear();
    auto column = [&st](SQLUSMALLINT n) {
        return convert::trimTrailing(odbc::readWhole(st, n, SQL_C_CHAR).value_or(std::string()));
    };
    while (st.fetch())
        rows_.push_back(TableRow{column(2), column(3), column(4), column(5)});
    stale_ = false;
}

} // namespace cc::datasource
