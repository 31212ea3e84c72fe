#pragma once
// What each text column of a table can hold, as its database says, so that a
// run can leave nothing to a silent translation: the run writes
// Windows-1250 bytes, and a column whose encoding lacks a letter gets "?", a
// look-alike or a control character in its place, without an error.
// - SQL Server: a char/varchar/text column holds its collation's code page
//   (COLLATIONPROPERTY(collation_name, 'CodePage') of sys.columns; 1252 for
//   SQL_Latin1_General_CP1_* and Latin1_General_*, 1250 for Slovenian_* and
//   Croatian_*, 65001 for the _UTF8 collations); nchar/nvarchar/ntext hold
//   UTF-16. Written from Microsoft's documentation of sys.columns and
//   COLLATIONPROPERTY.
// - PostgreSQL: every column holds the database's encoding (server_encoding).
// - SQLite: the bytes as written.

#include "dataset/field.h"
#include "odbc/connection.h"
#include "text/repertoire.h"

#include <string>
#include <vector>

namespace cc::dataset {

struct ColumnCharset {
    std::string column;
    // As shown: "LATIN2", "code page 1252", "UTF-16 (nvarchar)", "bytes as written".
    std::string shown;
    text::Repertoire holds = text::Repertoire::NotChecked;
};

// SQL Server's statement: each column's name, type and code page; its one
// parameter is the table's name as bracketedName gives it.
extern const char* const kSqlServerColumnCodePages;
// A name for OBJECT_ID: in brackets, inner "]" doubled.
std::string bracketedName(const std::string& name);

// The repertoire of a PostgreSQL database encoding (server_encoding) and of a
// SQL Server column (its type name and its collation's code page).
text::Repertoire postgresRepertoire(const std::string& encoding);
ColumnCharset sqlServerCharset(const std::string& column, const std::string& typeName, long long codePage);

// The charsets of the text fields of a table (its table line), in their
// order, asked of the database on the connection.
std::vector<ColumnCharset> columnCharsets(odbc::Connection& connection, const std::string& table,
                                          const std::vector<Field>& fields);

} // namespace cc::dataset
