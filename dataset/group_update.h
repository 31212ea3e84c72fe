#pragma once
// Many rows' guarded UPDATEs as one statement, where the database's dialect
// has a way to send every row's values at once and to say which rows it
// changed. The same guard as a row's own UPDATE (update_statement.h): each
// row is found by its key as read, and written only where each changed
// column still holds the value the run read.
//
// PostgreSQL: each parameter is one array of every row's values, unnested
// into rows beside their place in the list, and the statement returns the
// place of each row it changed:
//   UPDATE "t" AS w SET "a" = u.n1 FROM unnest((SELECT CAST(? AS VARCHAR[])),
//     (SELECT CAST(? AS INT4[])), (SELECT CAST(? AS VARCHAR[])))
//     WITH ORDINALITY AS u(n1, k1, o1, i)
//   WHERE w."k" = u.k1 AND w."a" = u.o1 RETURNING u.i
// Each array has the column's own type, so that a key is found by its
// index and char(n) compares as char(n) does, blanks at the end aside.
// Arrays, not a list of VALUES: the planner finds each row by the key's
// index for an array, where for a long VALUES list it scans the table.
// Each array in a subquery of its own, so that the planner does not count
// its elements: given them (as it is where the driver puts the values into
// the text, group_batch.h) it scans the whole table for a few hundred rows
// (measured on 50,000 rows: a hash join from 400 rows on, 25 ms, where the
// key's index takes 1 ms).
// Every other database sends the rows as a parameter array of the row's
// own UPDATE.

#include "dataset/field.h"
#include "odbc/statement.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace cc::odbc {
class Connection;
}

namespace cc::dataset {

class GroupUpdate {
public:
    // The statement for these columns, or no value when the dialect has
    // none or a column's type cannot travel in it exactly. It is prepared
    // at its first execute of its own (a group that sends it together with
    // others never does).
    static std::optional<GroupUpdate> make(odbc::Connection& connection, const std::string& dbmsName,
                                           const std::string& table, const std::vector<Field>& fields,
                                           const std::vector<std::size_t>& setColumns,
                                           const std::vector<std::size_t>& keys, int queryTimeoutSeconds);

    const std::string& text() const noexcept { return text_; }
    bool allocated() const noexcept { return statement_ && statement_->allocated(); }
    // Ends what the last execute left open (a failed one too); never throws.
    void close() noexcept;

    // Sends the rows in one execute; the rows each row's guarded UPDATE
    // changed, in order (0: no row holds its key and values as read; more
    // than 1: its key names several rows).
    std::vector<SQLLEN> execute(const std::vector<const std::vector<Field>*>& rows);

    // The statement's parameters for the rows: one array literal each, in
    // the order of the statement's markers.
    std::vector<std::string> arrays(const std::vector<const std::vector<Field>*>& rows) const;

private:
    struct Parameter {
        std::size_t field = 0;
        bool fresh = false; // the changed value rather than the value as read
    };
    GroupUpdate() = default;

    odbc::Connection* connection_ = nullptr;
    int queryTimeoutSeconds_ = 0;
    std::unique_ptr<odbc::Statement> statement_;
    std::string text_;
    std::vector<Parameter> parameters_;
};

// One row's value as an element of a PostgreSQL array literal: quoted, its
// quotes and backslashes escaped; NULL unquoted.
void appendArrayElement(std::string& literal, const std::string* value);

// A statement for rows written together: a read-only forward cursor for
// what it returns, its query timeout (0: none), the text prepared.
std::unique_ptr<odbc::Statement> prepareGroupStatement(odbc::Connection& connection, const std::string& text,
                                                       int queryTimeoutSeconds);
// Binds the array literals as the statement's parameters, in order; the
// literals and the indicators must outlive its execute.
void bindArrays(odbc::Statement& statement, const std::vector<std::string>& literals, std::vector<SQLLEN>& indicators);
// Reads the places the statement's current result returns (u.i) into the
// rows' counts; raises for a place that names no row sent.
void countReturnedPlaces(odbc::Statement& statement, std::vector<SQLLEN>& counts);

} // namespace cc::dataset
