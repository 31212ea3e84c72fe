#pragma once
// The foreign keys that tie a table's columns to another table: a key that
// other tables' columns refer to, and a column that refers to another
// table's key. A run converts neither side (convert/converter.cpp): a key
// and the values that refer to it change together or not at all, and a
// run that wrote one side alone would leave the other half-converted (the
// database refuses it, or, under ON UPDATE SET NULL or SET DEFAULT, loses
// the reference).

#include "odbc/api.h"

#include <optional>
#include <string>
#include <vector>

namespace cc::odbc {
class Connection;
}

namespace cc::dataset {

struct ForeignKeyColumn {
    std::string column;      // this table's column
    bool referenced = false; // the other table refers to it (else it refers to the other table)
    std::string otherTable;  // the table on the other side
    std::string otherColumn; // its column
    std::string name;        // the foreign key's name; empty when the driver gives none
    std::optional<SQLSMALLINT> updateRule; // SQL_CASCADE, SQL_NO_ACTION, ...; none when not given
};

// Both sides, as the driver's SQLForeignKeys gives them; an empty schema
// is left to the driver.
std::vector<ForeignKeyColumn> foreignKeyColumns(odbc::Connection& connection, const std::string& schema,
                                                const std::string& table);

// "ON UPDATE CASCADE", ..., or "" when the rule is not known.
std::string onUpdateText(std::optional<SQLSMALLINT> rule);

// Why a run leaves the column as it is, in plain words.
std::string leftBecause(const ForeignKeyColumn& key);

} // namespace cc::dataset
