#include "undo/row_failure.h"

#include "dataset/lock_wait.h"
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
    if (e->connectionLost() || e->lockWait())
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

void throwLockWait(const std::exception& error, const std::string& table, const std::string& keyUtf8,
                   const dataset::LockClock& clock)
{
    const auto& e = dynamic_cast<const EODBC&>(error);
    const auto key = text::tryFromUtf8(keyUtf8);
    odbc::Connection* connection = e.connection();
    dataset::raiseLockWait(e, connection ? connection->ref() : odbc::ConnectionRef(),
                           {table, ", row " + (key ? key.bytes : keyUtf8), "the row"}, clock,
                           "nothing was written to it");
}

} // namespace cc::undo
