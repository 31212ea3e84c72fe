/*
 * Names each session for the server. APP= is added to the connection attributes unless one is
 * present, and the per-database statements run once a connection is made.
 */
#include "datasource/session_settings.h"

#include "odbc/statement.h"
#include "text/ascii.h"

#include <algorithm>

namespace cc::datasource {

std::vector<std::string> withApplicationName(std::vector<std::string> attributes)
{
    const bool named = std::any_of(attributes.begin(), attributes.end(), [](const std::string& a) {
        // The match is a case-insensitive prefix, so "app=x" counts as already named.
        return a.size() >= 4 && text::equalsIgnoringAsciiCase(a.substr(0, 4), "APP=");
    });
    if (!named)
        attributes.push_back(std::string("APP=") + kApplicationName);
    return attributes;
}

std::vector<std::string> sessionStatements(const std::string& dbmsName)
{
    if (dbmsName == "Microsoft SQL Server")
        return {"SET DEADLOCK_PRIORITY LOW"};
    if (dbmsName == "PostgreSQL")
        return {std::string("SET application_name = '") + kApplicationName + "'"};
    return {};
}

void applySessionSettings(odbc::Connection& connection)
{
    for (const std::string& text : sessionStatements(connection.infoText(SQL_DBMS_NAME).value_or(std::string()))) {
        // Each statement gets its own handle, and its cursor is closed before the next one runs.
        odbc::Statement st(connection);
        st.prepare(text);
        st.execute();
        st.closeCursor();
    }
}

} // namespace cc::datasource
