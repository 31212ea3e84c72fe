#include "dataset/group_update.h"

#include "dataset/same_bytes.h"
#include "errors/errors.h"
#include "odbc/connection.h"
#include "text/ascii.h"
#include "text/table_name.h"

#include <algorithm>
#include <cstdio>
#include <memory>

namespace cc::dataset {

namespace {

// The array's element type for a column, by the name psqlODBC gives its
// type: those whose values travel exactly as the text the driver reads
// them in. Never with a length: char(1) would cut a value ("char" is
// psqlODBC's name of char(n), bpchar without a length keeps it whole).
// Floating point is left out (its text may not find the row again), and
// so is a time stamp with a time zone (read in the session's zone, the hour
// the clocks go back names two instants), and every type not named here.
std::optional<std::string> elementType(const Field& f)
{
    if (f.cType != SQL_C_CHAR || f.wide)
        return std::nullopt;
    static const std::pair<const char*, const char*> kTypes[] = {
        {"INT2", "INT2"},           {"INT4", "INT4"},
        {"INT8", "INT8"},           {"NUMERIC", "NUMERIC"},
        {"VARCHAR", "VARCHAR"},     {"CHAR", "BPCHAR"},
        {"BPCHAR", "BPCHAR"},       {"TEXT", "TEXT"},
        {"TIMESTAMP", "TIMESTAMP"}, {"TIMESTAMP WITHOUT TIME ZONE", "TIMESTAMP"},
        {"DATE", "DATE"},           {"TIME", "TIME"},
        {"UUID", "UUID"},
    };
    const std::string type = text::upperAscii(f.typeName);
    for (const auto& [name, element] : kTypes)
        if (type == name)
            return element;
    return std::nullopt;
}

// unnest over several arrays and WITH ORDINALITY came with PostgreSQL 9.4;
// SQL_DBMS_VER reads "15.0.18" (psqlODBC) or "09.04.0000".
bool hasOrdinality(odbc::Connection& connection)
{
    const std::string version = connection.infoText(SQL_DBMS_VER).value_or(std::string());
    int major = 0, minor = 0;
    if (std::sscanf(version.c_str(), "%d.%d", &major, &minor) < 1)
        return false;
    return major > 9 || (major == 9 && minor >= 4);
}

} // namespace

void appendArrayElement(std::string& literal, const std::string* value)
{
    if (!value) {
        literal += "NULL";
        return;
    }
    literal += '"';
    // Runs without a quote or a backslash go in one append each: every value
    // of a group passes here.
    const char* p = value->data();
    const char* const end = p + value->size();
    for (const char* run = p;; run = p) {
        while (p < end && *p != '"' && *p != '\\')
            ++p;
        literal.append(run, p);
        if (p == end)
            break;
        literal += '\\';
        literal += *p++;
    }
    literal += '"';
}

std::optional<GroupUpdate> GroupUpdate::make(odbc::Connection& connection, const std::string& dbmsName,
                                             const std::string& table, const std::vector<Field>& fields,
                                             const std::vector<std::size_t>& setColumns,
                                             const std::vector<std::size_t>& keys, int queryTimeoutSeconds)
{
    if (dbmsName != "PostgreSQL" || !hasOrdinality(connection))
        return std::nullopt;
    for (const auto* columns : {&setColumns, &keys})
        for (std::size_t i : *columns)
            if (!elementType(fields[i]))
                return std::nullopt;

    GroupUpdate update;
    std::string arrays, names, conditions;
    auto add = [&](std::size_t field, bool fresh, const std::string& name) {
        arrays += std::string(arrays.empty() ? "" : ", ") + "(SELECT CAST(? AS " + *elementType(fields[field]) + "[]))";
        names += name + ", ";
        update.parameters_.push_back(Parameter{field, fresh});
    };
    std::string set;
    for (std::size_t n = 0; n < setColumns.size(); ++n) {
        const std::string name = "n" + std::to_string(n + 1);
        add(setColumns[n], true, name);
        set += std::string(n ? ", " : "") + text::delimited(fields[setColumns[n]].name) + " = u." + name;
    }
    for (std::size_t n = 0; n < keys.size(); ++n) {
        const std::string name = "k" + std::to_string(n + 1);
        add(keys[n], false, name);
        conditions += std::string(n ? " AND " : "")
                      + sameKey(fields[keys[n]], dbmsName, "w." + text::delimited(fields[keys[n]].name), "u." + name).text;
    }
    for (std::size_t n = 0; n < setColumns.size(); ++n) {
        const std::size_t i = setColumns[n];
        if (std::find(keys.begin(), keys.end(), i) != keys.end())
            continue; // a key's condition is its guard
        const std::string name = "o" + std::to_string(n + 1);
        add(i, false, name);
        conditions += " AND " + sameBytes(fields[i], dbmsName, "w." + text::delimited(fields[i].name), "u." + name).text;
    }
    update.text_ = "UPDATE " + text::tableSql(table) + " AS w SET " + set + " FROM unnest(" + arrays
                   + ") WITH ORDINALITY AS u(" + names + "i) WHERE " + conditions + " RETURNING u.i";
    update.connection_ = &connection;
    update.queryTimeoutSeconds_ = queryTimeoutSeconds;
    return update;
}

void GroupUpdate::close() noexcept
{
    try {
        if (allocated())
            statement_->closeCursor();
    } catch (const std::exception& e) {
        odbc::releaseError(e);
    }
}

std::vector<std::string> GroupUpdate::arrays(const std::vector<const std::vector<Field>*>& rows) const
{
    std::vector<std::string> literals(parameters_.size());
    for (std::size_t n = 0; n < parameters_.size(); ++n) {
        const Parameter& p = parameters_[n];
        std::string& literal = literals[n];
        std::size_t bytes = 2; // the braces; each element its quotes and comma, or NULL
        for (const auto* row : rows)
            bytes += (p.fresh ? (*row)[p.field].newValue : (*row)[p.field].value).size() + 4;
        literal.reserve(bytes);
        literal += '{';
        for (std::size_t r = 0; r < rows.size(); ++r) {
            const Field& f = (*rows[r])[p.field];
            if (r)
                literal += ',';
            appendArrayElement(literal, p.fresh ? &f.newValue : f.isNull ? nullptr : &f.value);
        }
        literal += '}';
    }
    return literals;
}

void countReturnedPlaces(odbc::Statement& statement, std::vector<SQLLEN>& counts)
{
    while (statement.fetch()) {
        const auto place = statement.readBigInt(1);
        if (!place || *place < 1 || static_cast<std::size_t>(*place) > counts.size())
            throw EODBCExpress("The database named a row that was not sent among the rows written together.");
        ++counts[static_cast<std::size_t>(*place) - 1];
    }
}

std::unique_ptr<odbc::Statement> prepareGroupStatement(odbc::Connection& connection, const std::string& text,
                                                       int queryTimeoutSeconds)
{
    auto st = std::make_unique<odbc::Statement>(connection);
    st->makeReadOnlyForwardOnly();
    st->setAttribute(SQL_ATTR_QUERY_TIMEOUT, static_cast<SQLULEN>(std::max(queryTimeoutSeconds, 0)));
    st->prepare(text);
    return st;
}

void bindArrays(odbc::Statement& statement, const std::vector<std::string>& literals, std::vector<SQLLEN>& indicators)
{
    indicators.resize(literals.size());
    for (std::size_t n = 0; n < literals.size(); ++n) {
        indicators[n] = static_cast<SQLLEN>(literals[n].size());
        statement.bindParameter(static_cast<SQLUSMALLINT>(n + 1), SQL_C_CHAR, SQL_LONGVARCHAR, literals[n].size(), 0,
                                literals[n].data(), indicators[n], &indicators[n]);
    }
}

std::vector<SQLLEN> GroupUpdate::execute(const std::vector<const std::vector<Field>*>& rows)
{
    if (!allocated())
        statement_ = prepareGroupStatement(*connection_, text_, queryTimeoutSeconds_);
    odbc::Statement& st = *statement_;
    const std::vector<std::string> literals = arrays(rows);
    std::vector<SQLLEN> indicators;
    bindArrays(st, literals, indicators);
    std::vector<SQLLEN> counts(rows.size(), 0);
    if (st.execute() != odbc::Executed::NoData)
        countReturnedPlaces(st, counts);
    st.closeCursor();
    return counts;
}

} // namespace cc::dataset
