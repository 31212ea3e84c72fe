#pragma once
// "Is this still the same text?" and "is this the same row?", asked of the
// database in the statements that write, read again or put back a row.
//
// A column's own collation may call two different texts equal: SQL
// Server's usual collations ignore case (_CI_) and often accents (_AI_),
// and its "=" ignores trailing blanks under every collation; PostgreSQL's
// nondeterministic ICU collations and SQLite's NOCASE and RTRIM do the same.
// A guard that compared under it would take an edit of case, accents or
// trailing blanks for the value the run read, and overwrite it. So every
// such question compares the bytes the run read, whatever the column's
// collation:
// - PostgreSQL: under COLLATE "C" (byte order, deterministic).
// - SQLite: under COLLATE BINARY (memcmp).
// - SQL Server (from its documentation; no server here): as Unicode under a
//   binary collation, whose "=" still ignores trailing blanks, so also by
//   DATALENGTH. char and varchar (and text) are cast to NVARCHAR(MAX) first:
//   a COLLATE of another code page would convert their characters (and
//   lose those it has no place for), the cast to Unicode loses none.
// A row is located by its key with the key's own "=" (which its index
// answers) and the same test of its bytes.
// These are the one place that builds them: every statement that compares a
// value the run read uses them.

#include "dataset/field.h"

#include <string>

namespace cc::dataset {

// How a guard reaches a column's value as text.
enum class GuardForm {
    Equals,         // the column itself
    CastToVarchar,  // CAST("col" AS VARCHAR(MAX))   (SQL Server text)
    CastToNvarchar, // CAST("col" AS NVARCHAR(MAX))  (SQL Server ntext)
    CastToText,     // CAST("col" AS VARCHAR)         (PostgreSQL json, xml, ...)
};
// SQL Server's old text and ntext types cannot be compared with "=": they
// are compared through a cast. PostgreSQL's types of text that are not its
// character types (json and xml have no "=" at all) are compared as their
// text. Every other type, and every other DBMS, compares the column itself.
GuardForm guardForm(const Field& field, const std::string& dbmsName);

// A condition in SQL, and how many times it names the value (each "?" then
// binds the same value).
struct Condition {
    std::string text;
    std::size_t valueUses = 1;
};

// True only where the column (an SQL expression naming it, such as "a" or
// w."a") holds exactly the bytes of the value (an SQL expression: "?" or
// u.o1), whatever its collation. A column that is no text is compared by
// its own "=".
Condition sameBytes(const Field& field, const std::string& dbmsName, const std::string& column,
                    const std::string& value);

// The dialects one by one (sameBytes picks by the DBMS's name).
Condition postgresqlSameBytes(const Field& field, const std::string& column, const std::string& value);
Condition sqliteSameBytes(const Field& field, const std::string& column, const std::string& value);
Condition sqlServerSameBytes(const Field& field, const std::string& column, const std::string& value);

// A key column's condition that locates the row: its own "=", which its
// index answers, and, for text, the same bytes as well (the same row is the
// one whose key holds the very bytes the run read).
Condition sameKey(const Field& field, const std::string& dbmsName, const std::string& column,
                  const std::string& value);

} // namespace cc::dataset
