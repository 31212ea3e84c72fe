/*
 * Resets the converter's database connection with new settings, then reads the table names through
 * the converter's catalog.
 */
#include "cli/connect.h"

namespace cc::cli {

void connectOnce(convert::Converter& converter, const std::string& dataSource, const std::string& userName,
                 const std::string& password)
{
    datasource::Connection& database = converter.Database;
    database.disconnect();
    // Dropping the earlier attributes means only the settings set below reach the connect call.
    database.Attributes.clear();
    database.DataSource = dataSource;
    database.UserName = userName;
    database.Password = password;
    database.connect();
}

std::vector<std::string> listedTables(convert::Converter& converter)
{
    converter.oeCatalog.refresh();
    std::vector<std::string> names = converter.oeCatalog.tableNames();
    converter.oeCatalog.release();
    return names;
}

} // namespace cc::cli
