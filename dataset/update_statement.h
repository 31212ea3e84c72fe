#pragma once
// One prepared UPDATE of a table for one set of changed columns: it sets
// only those columns, finds the row by its key as read, and writes only
// over what was read:
//   UPDATE "t" SET "a" = ?, "b" = ? WHERE "k" = ? AND "a" = ? AND "b" = ?
// where each comparison of text compares bytes (same_bytes.h). A key column
// that changed is set like any other; its guard is its key condition.

#include "dataset/field.h"
#include "dataset/same_bytes.h"
#include "odbc/statement.h"

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace cc::odbc {
class Connection;
}

namespace cc::dataset {

// How a field's value is described to the driver as a parameter: long
// types as long, a uuid as its text, and never a size below the value's
// length (no driver may cut a value).
struct ParameterType {
    SQLSMALLINT sqlType = 0;
    SQLULEN size = 0;
};
ParameterType parameterType(const Field& field, std::size_t valueBytes);

class UpdateStatement {
public:
    // Prepares the text for these columns (indexes into fields). A column in
    // guardExpressions is guarded by that expression of it instead of
    // itself (its value as read is then the expression's value), or by none
    // when the expression is empty (the caller keeps the row from changing).
    UpdateStatement(odbc::Connection& connection, const std::string& table, const std::vector<Field>& fields,
                    const std::vector<std::size_t>& setColumns, const std::vector<std::size_t>& keys,
                    const std::string& dbmsName, int queryTimeoutSeconds,
                    const std::map<std::size_t, std::string>& guardExpressions = {});

    const std::string& text() const noexcept { return text_; }
    bool allocated() const noexcept { return statement_.allocated(); }
    // Ends what the last execute left open (a failed one too); never throws.
    void close() noexcept;

    // Binds the row's values (changed columns get their new value; keys and
    // guards the value as read), executes, and returns the rows it changed:
    // 0 when no row holds the key and the values as read.
    SQLLEN execute(const std::vector<Field>& fields, bool longDataAtExecution);
    // The same for a caller that never needs the values again (putting a
    // row back): each value sent in pieces is released as soon as the
    // driver has it, so a long value is not held beside the driver's copy
    // while the statement runs.
    SQLLEN executeReleasing(std::vector<Field>& fields, bool longDataAtExecution);
    // The same for several rows in one execute (a parameter array), for a
    // driver that gives each parameter set's row count: the rows each
    // row's UPDATE changed, in order. No value goes at execution time.
    std::vector<SQLLEN> executeArray(const std::vector<const std::vector<Field>*>& rows);
    // The size of each parameter's value for this row: an array binds each
    // parameter in slots of its widest value (what a caller keeps small).
    std::vector<std::size_t> parameterSizes(const std::vector<Field>& fields) const;

private:
    struct Parameter {
        std::size_t field = 0;
        bool fresh = false; // the changed value rather than the value as read
        const std::string* value = nullptr;
        SQLLEN indicator = 0;
        bool atExecution = false;
        // What the driver was last told: bound again only when it changes.
        bool bound = false;
        const void* boundBuffer = nullptr;
        SQLSMALLINT boundType = 0;
        SQLULEN boundSize = 0;
        SQLLEN boundLength = 0;
    };

    void bind(const std::vector<Field>& fields, bool longDataAtExecution);
    // sent: told the index of each parameter whose value went in pieces,
    // once the driver has all of it.
    bool run(const std::function<void(std::size_t)>& sent = {});
    std::vector<SQLLEN> rowCounts(std::size_t rows);
    // The count of the execute just done: the driver's, or where the
    // statement is a batch that returns it (own_row_count.h), its result.
    SQLLEN ownCount();

    odbc::Statement statement_;
    std::string text_;
    bool countInResult_ = false;
    std::vector<Parameter> parameters_; // one per question mark
};

} // namespace cc::dataset
