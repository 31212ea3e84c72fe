#include "undo/row_failure.h"

#include "convert/write_back.h"
#include "errors/errors.h"
#include "odbc/connection.h"
#include "odbc/error.h"
#include "text/cp1250.h"

#include <array>
#include <string_view>

namespace cc::undo {
namespace {

// A driver's text on one line: psqlODBC ends its messages with a line end
// and joins their parts with ";" and a line end.
std::string oneLine(const std::string& windows1250)
{
    std::string out;
    for (char c : windows1250) {
        if (c == '\n' || c == '\r') {
            if (!out.empty() && out.back() != ' ')
                out += ' ';
        } else {
            out += c;
        }
    }
    while (!out.empty() && (out.back() == ' ' || out.back() == ';'))
        out.pop_back();
    return text::toUtf8(out);
}

bool mentions(const EODBC& e, std::string_view words)
{
    for (const auto& r : e.records())
        if (r.Message.find(words) != std::string::npos)
            return true;
    return false;
}

bool hasState(const EODBC& e, std::initializer_list<std::string_view> states)
{
    for (const auto& r : e.records())
        for (auto s : states)
            if (r.SqlState == s)
                return true;
    return false;
}

} // namespace

// Per driver: SQL Server's drivers and psqlODBC give the SQLSTATE of the
// standard (42S02/42P01 no table, 42S22/42703 no column, class 23 a
// constraint, class 22 a value the column cannot take); SQLite's driver
// answers HY000 with SQLite's own text ("no such table", "UNIQUE
// constraint failed", "datatype mismatch").
std::optional<std::string> rowFailure(const std::exception& error)
{
    const auto* e = dynamic_cast<const EODBC*>(&error);
    if (!e) {
        // The undo's own checks (a column gone, a changed type, a key that
        // names more than one row) and the data-access layer's.
        if (const auto* own = dynamic_cast<const EODBCExpress*>(&error))
            return oneLine(own->message());
        return std::nullopt;
    }
    if (e->connectionLost() || convert::isLockWait(*e))
        return std::nullopt;
    const std::string said = "; the database said: " + oneLine(e->message());
    if (hasState(*e, {"42S02", "42P01"}) || mentions(*e, "no such table"))
        return "the table is not there any more (dropped or renamed since the run)" + said;
    if (hasState(*e, {"42S22", "42703"}) || mentions(*e, "no such column"))
        return "a column is not there any more (dropped or renamed since the run)" + said;
    if (e->hasStateClass("23") || mentions(*e, "constraint failed"))
        return "the database refused the value before: it breaks a constraint now (another row may hold that "
               "key since the run)"
               + said;
    if (e->hasStateClass("22") || e->hasStateClass("42") || e->hasStateClass("44") || e->hasStateClass("27")
        || mentions(*e, "datatype mismatch"))
        return "the database refused the value before (the table changed since the run?)" + said;
    return std::nullopt;
}

void throwLockWait(const std::exception& error, const std::string& table, const std::string& keyUtf8, int seconds)
{
    const auto& e = dynamic_cast<const EODBC&>(error);
    const auto key = text::tryFromUtf8(keyUtf8);
    std::vector<TErrorRec> records{{"", 0,
                                    "Table \"" + table + "\", row " + (key ? key.bytes : keyUtf8)
                                        + ": another session holds the row locked; gave up after "
                                        + std::to_string(seconds)
                                        + " s, nothing was written to it. The driver said: " + e.message()}};
    records.insert(records.end(), e.records().begin(), e.records().end());
    odbc::Connection* connection = e.connection();
    throw EODBC(e.kind(), connection ? connection->ref() : odbc::ConnectionRef(), e.returnCode(), std::move(records));
}

} // namespace cc::undo
