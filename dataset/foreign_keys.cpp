/*
 * Reads a table's foreign keys from the driver's catalog and puts them into words. It makes two
 * queries: first the keys of other tables that refer to this one, then this table's own referring
 * columns. Each row is turned into this table's column and the column on the other side.
 * onUpdateText and leftBecause build from such an entry the sentence that says why the column is
 * left as it is.
 */
#include "dataset/foreign_keys.h"

#include "odbc/connection.h"
#include "odbc/read_value.h"
#include "odbc/statement.h"

namespace cc::dataset {

std::vector<ForeignKeyColumn> foreignKeyColumns(odbc::Connection& connection, const std::string& schema,
                                                const std::string& table)
{
    std::vector<ForeignKeyColumn> out;
    // Because false comes first, the entries other tables refer to come before this table's
    // referring columns in the result.
    for (bool referencing : {false, true}) {
        odbc::Statement st(connection);
        st.makeReadOnlyForwardOnly();
        st.foreignKeys(schema, table, referencing);
        auto text = [&st](SQLUSMALLINT column) {
            return odbc::readWhole(st, column, SQL_C_CHAR).value_or(std::string());
        };
        // PKTABLE_NAME 3, PKCOLUMN_NAME 4, FKTABLE_NAME 7, FKCOLUMN_NAME 8,
        // UPDATE_RULE 10, FK_NAME 12: read in column order.
        while (st.fetch()) {
            ForeignKeyColumn k;
            k.referenced = !referencing;
            // SQLGetData columns are generally read in increasing order, which is why
            // readShort(10) sits between the reads of 8 and 12.
            const std::string pkTable = text(3), pkColumn = text(4), fkTable = text(7), fkColumn = text(8);
            k.updateRule = st.readShort(10);
            k.name = text(12);
            // For a row where table lines refers through order_id to orders.id, read on lines:
            // column order_id, otherTable orders, otherColumn id; read on orders, the sides swap.
            k.column = referencing ? fkColumn : pkColumn;
            k.otherTable = referencing ? pkTable : fkTable;
            k.otherColumn = referencing ? pkColumn : fkColumn;
            out.push_back(std::move(k));
        }
    }
    return out;
}

std::string onUpdateText(std::optional<SQLSMALLINT> rule)
{
    if (!rule)
        return "";
    switch (*rule) {
    case SQL_CASCADE: return "ON UPDATE CASCADE";
    case SQL_NO_ACTION: return "ON UPDATE NO ACTION";
    case SQL_RESTRICT: return "ON UPDATE RESTRICT";
    case SQL_SET_NULL: return "ON UPDATE SET NULL";
    case SQL_SET_DEFAULT: return "ON UPDATE SET DEFAULT";
    // A rule outside these five gives "", the same as no rule, so leftBecause leaves out the
    // parenthesis.
    default: return "";
    }
}

std::string leftBecause(const ForeignKeyColumn& k)
{
    const std::string rule = onUpdateText(k.updateRule);
    // A key named fk1 with CASCADE gives "the foreign key \"fk1\" (ON UPDATE CASCADE)"; an unnamed
    // key with no rule gives "a foreign key".
    const std::string key = (k.name.empty() ? std::string("a foreign key") : "the foreign key \"" + k.name + "\"")
                            + (rule.empty() ? std::string() : " (" + rule + ")");
    if (k.referenced)
        return "column \"" + k.otherColumn + "\" of table \"" + k.otherTable + "\" refers to it through " + key
               + "; a key and the values that refer to it are converted together or not at all";
    return "it refers to column \"" + k.otherColumn + "\" of table \"" + k.otherTable + "\" through " + key
           + "; a key and the values that refer to it are converted together or not at all";
}

} // namespace cc::dataset
