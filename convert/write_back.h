#pragma once
// Writing a changed row back: one searched UPDATE per row, located by the
// table's key columns, prepared once per table.

#include "odbc/statement.h"

#include <memory>
#include <string>
#include <vector>

namespace cc::convert {

class TableDataset;
struct Field;

class WriteBack {
public:
    explicit WriteBack(TableDataset& dataset) : dataset_(dataset) {}
    // Writes the dataset's pending change; raises when the row cannot be
    // written, leaving the change pending.
    void write();
    // Finds the table name and the key columns once per table.
    void locate();
    const std::vector<std::size_t>& keys() const { return keys_; }

private:
    std::vector<std::string> keyNames(const std::string& schema);
    void askUpdatable(std::vector<std::size_t>& columns);
    void prepare(const std::vector<std::size_t>& setColumns);
    void bindParameters();
    SQLRETURN execute();

    TableDataset& dataset_;
    bool located_ = false;
    std::string table_;
    std::vector<std::size_t> keys_;       // field indexes, result order
    std::vector<std::size_t> setColumns_; // those the prepared text sets
    std::vector<std::size_t> updatable_;  // asked at every written row; room kept
    std::unique_ptr<odbc::Statement> update_;

    // One parameter of the update: its value and indicator for the current
    // execute, and what the driver was last told of it. The driver reads a
    // bound buffer at every execute, so a parameter is bound again only when
    // its description (buffer, type, size, length) changes.
    struct Parameter {
        std::size_t field = 0; // index in the dataset's fields
        const std::string* value = nullptr;
        SQLLEN indicator = 0;
        bool atExecution = false;
        bool bound = false;
        SQLPOINTER boundBuffer = nullptr;
        SQLSMALLINT boundType = 0;
        SQLULEN boundSize = 0;
        SQLLEN boundLength = 0;
    };
    std::vector<Parameter> parameters_; // one per question mark, set at prepare
};

} // namespace cc::convert
