/*
 * Finds out what each text column of a table can hold by asking the database on the connection,
 * chosen by its SQL_DBMS_NAME. SQLite columns take their bytes as written. PostgreSQL gives one
 * server_encoding for every column. SQL Server gives each column a type and a collation code page,
 * read from its catalog. Any other database gets NotChecked. Wide text fields are always UTF-16
 * whatever the database says, non-text fields get no entry, and the result keeps the fields'
 * order.
 */
#include "dataset/column_charset.h"

#include "odbc/read_value.h"
#include "odbc/statement.h"
#include "text/ascii.h"

#include <algorithm>
#include <map>

namespace cc::dataset {

const char* const kSqlServerColumnCodePages
    = "SELECT c.name, TYPE_NAME(c.system_type_id), CAST(COLLATIONPROPERTY(c.collation_name, 'CodePage') AS int) "
      "FROM sys.columns AS c WHERE c.object_id = OBJECT_ID(?)";

// Each "]" inside the name is doubled, so "a]b" becomes "[a]]b]".
std::string bracketedName(const std::string& name)
{
    std::string out = "[";
    for (char c : name)
        out += c == ']' ? std::string("]]") : std::string(1, c);
    return out + "]";
}

// The encoding is compared upper-cased, so "utf8" matches too; any name not listed falls to
// AsciiOnly.
text::Repertoire postgresRepertoire(const std::string& encoding)
{
    const std::string e = text::upperAscii(encoding);
    if (e == "UTF8")
        return text::Repertoire::Everything;
    if (e == "WIN1250")
        return text::Repertoire::Windows1250;
    if (e == "LATIN2")
        return text::Repertoire::Latin2;
    if (e == "WIN1252")
        return text::Repertoire::Windows1252;
    if (e == "LATIN1")
        return text::Repertoire::Latin1;
    return text::Repertoire::AsciiOnly; // SQL_ASCII among them: its bytes mean nothing to other clients
}

// The N types are tested first, so their code page is ignored. A varchar with code page 1250 gets
// Windows1250, and a code page of 0 (a NULL from the catalog) gets AsciiOnly.
ColumnCharset sqlServerCharset(const std::string& column, const std::string& typeName, long long codePage)
{
    const std::string type = text::upperAscii(typeName);
    if (type == "NCHAR" || type == "NVARCHAR" || type == "NTEXT")
        return {column, "UTF-16 (" + typeName + ")", text::Repertoire::Everything};
    const std::string shown = "code page " + std::to_string(codePage);
    switch (codePage) {
    case 1250:
        return {column, shown, text::Repertoire::Windows1250};
    case 1252:
        return {column, shown, text::Repertoire::Windows1252};
    case 65001:
        return {column, shown + " (UTF-8)", text::Repertoire::Everything};
    default:
        return {column, shown, text::Repertoire::AsciiOnly};
    }
}

namespace {

// A NULL or missing value reads as "".
std::string readText(odbc::Statement& st, SQLUSMALLINT column)
{
    return odbc::readWhole(st, column, SQL_C_CHAR).value_or(std::string());
}

} // namespace

std::vector<ColumnCharset> columnCharsets(odbc::Connection& connection, const std::string& table,
                                          const std::vector<Field>& fields)
{
    // A driver that gives no name yields "", which falls to the last branch (NotChecked).
    const std::string dbms = connection.infoText(SQL_DBMS_NAME).value_or(std::string());
    std::vector<ColumnCharset> out;
    // Calls charsetOf only for text fields that are not wide; a wide field's charset is fixed here
    // before any database answer is used.
    auto each = [&](auto&& charsetOf) {
        for (const Field& f : fields)
            if (isText(f.type))
                out.push_back(f.wide ? ColumnCharset{f.name, "UTF-16", text::Repertoire::Everything} : charsetOf(f));
    };
    if (dbms == "SQLite") {
        each([](const Field& f) { return ColumnCharset{f.name, "bytes as written", text::Repertoire::Everything}; });
    } else if (dbms == "PostgreSQL") {
        odbc::Statement st(connection);
        st.makeReadOnlyForwardOnly();
        st.prepare("SELECT current_setting('server_encoding')");
        st.execute();
        // With no row the encoding stays "", which postgresRepertoire maps to AsciiOnly.
        const std::string encoding = st.fetch() ? readText(st, 1) : std::string();
        st.closeCursor();
        each([&](const Field& f) { return ColumnCharset{f.name, encoding, postgresRepertoire(encoding)}; });
    } else if (dbms == "Microsoft SQL Server") {
        odbc::Statement st(connection);
        st.makeReadOnlyForwardOnly();
        st.prepare(kSqlServerColumnCodePages);
        const std::string name = bracketedName(table);
        SQLLEN length = static_cast<SQLLEN>(name.size());
        // The same SQLLEN is both the buffer length and its indicator; the column size is kept at
        // least 1 even for an empty name.
        st.bindParameter(1, SQL_C_CHAR, SQL_VARCHAR, std::max<SQLULEN>(name.size(), 1), 0, name.data(), length,
                         &length);
        st.execute();
        // emplace keeps the first row when the catalog names a column twice.
        std::map<std::string, ColumnCharset> byName;
        while (st.fetch()) {
            const std::string column = readText(st, 1);
            const std::string type = readText(st, 2);
            // A NULL code page reads as 0 and so ends as AsciiOnly.
            const long long codePage = st.readBigInt(3).value_or(0);
            byName.emplace(column, sqlServerCharset(column, type, codePage));
        }
        st.closeCursor();
        // A column the catalog does not name (it should name every one) is
        // not known to hold anything beyond ASCII.
        each([&](const Field& f) {
            // The match is by exact, case-sensitive name against the field's name.
            auto found = byName.find(f.name);
            return found != byName.end() ? found->second
                                         : ColumnCharset{f.name, "not in sys.columns", text::Repertoire::AsciiOnly};
        });
    } else {
        each([](const Field& f) { return ColumnCharset{f.name, "not known", text::Repertoire::NotChecked}; });
    }
    return out;
}

} // namespace cc::dataset
