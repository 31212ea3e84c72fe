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

private:
    std::vector<std::string> keyNames(const std::string& schema);
    std::vector<std::size_t> updatableColumns();
    void prepare(const std::vector<std::size_t>& setColumns);
    SQLRETURN execute();

    TableDataset& dataset_;
    bool located_ = false;
    std::string table_;
    std::vector<std::size_t> keys_;       // field indexes, result order
    std::vector<std::size_t> setColumns_; // those the prepared text sets
    std::unique_ptr<odbc::Statement> update_;

    // One bound parameter's value and indicator, alive until the execute ends.
    struct Parameter {
        const Field* field = nullptr;
        const std::string* value = nullptr;
        bool isNull = false;
        SQLLEN indicator = 0;
        bool atExecution = false;
    };
    std::vector<Parameter> parameters_;
};

} // namespace cc::convert
