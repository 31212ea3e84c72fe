/*
 * Keeps the machine's data source names and their driver descriptions as two lists that are filled
 * only on demand. Both public readers enumerate only while stale_ is set; refresh() sets it and
 * enumerate() clears it. enumerate() starts with the direction chosen by the public DataSourceType
 * member, then steps with SQL_FETCH_NEXT until the driver manager yields no entry.
 */
#include "datasource/administrator.h"

#include "odbc/environment.h"
#include "text/ascii.h"

namespace cc::datasource {

namespace {

// dsDefault falls through to SQL_FETCH_FIRST, which covers user and system sources together.
SQLUSMALLINT firstDirection(DataSourceType type)
{
    switch (type) {
    case DataSourceType::dsUser: return SQL_FETCH_FIRST_USER;
    case DataSourceType::dsSystem: return SQL_FETCH_FIRST_SYSTEM;
    case DataSourceType::dsDefault: break;
    }
    return SQL_FETCH_FIRST;
}

} // namespace

const std::vector<std::string>& Administrator::dataSourceNames()
{
    if (stale_)
        enumerate();
    return names_;
}

std::string Administrator::driverDescription(const std::string& name)
{
    if (stale_)
        enumerate();
    // An index into names_ is valid in descriptions_ because enumerate() pushes to both lists in
    // pairs.
    for (std::size_t i = 0; i < names_.size(); ++i)
        if (text::equalsIgnoringAsciiCase(names_[i], name))
            return descriptions_[i];
    return {};
}

void Administrator::enumerate()
{
    names_.clear();
    descriptions_.clear();
    odbc::environment(); // the one failure that raises
    // The end of the list, and an error, end it quietly, keeping what was read.
    for (auto entry = odbc::dataSource(firstDirection(DataSourceType)); entry;
         entry = odbc::dataSource(SQL_FETCH_NEXT)) {
        names_.push_back(std::move(entry->name));
        descriptions_.push_back(std::move(entry->description));
    }
    // The flag is cleared even when the loop stopped on an error, so a partial list is kept until
    // refresh().
    stale_ = false;
}

} // namespace cc::datasource
