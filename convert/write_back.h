#pragma once
// Writing a changed row back beside a live application: one guarded UPDATE
// per row that sets only the changed columns and finds the row by its key
// as read, only where each changed column still holds the value the run
// read (see update_statement.h). The table name and key columns are found
// once per table; one UPDATE is prepared per set of changed columns met.

#include "convert/update_statement.h"
#include "convert/written_keys.h"
#include "odbc/statement.h"

#include <map>
#include <memory>
#include <string>
#include <vector>

namespace cc::convert {

class TableDataset;

enum class WriteResult {
    Written,
    // No row holds the key with the values as read: the row was changed or
    // deleted since it was read (reread() tells which).
    Missed,
};

class WriteBack {
public:
    WriteBack(TableDataset& dataset, int lockTimeoutSeconds);
    ~WriteBack();

    // Writes the dataset's pending change. Raises when it cannot be
    // written: the row locked by another session beyond the timeout, a key
    // that is not unique (more than one row changed), a driver's refusal.
    WriteResult write();
    // Finds the table name and the key columns once per table.
    void locate();
    // Reads the current row again by its key as read, into the dataset's
    // fields. Raises "No Data Found" when the row is gone or still holds
    // exactly what was read (the write was cancelled, or the key as read
    // does not locate it), and when the key does not identify one row.
    void reread();
    // The current row's key as read, for messages: "id=5", "code='A-[3'".
    std::string keyText() const;
    const std::string& table() const noexcept { return table_; }
    // The key columns (field indexes, result order), once located.
    const std::vector<std::size_t>& keys() const noexcept { return keys_; }

private:
    std::vector<std::string> keyNames(const std::string& schema);
    std::vector<std::size_t> writableChangedColumns();
    [[noreturn]] void rowFailed(const std::string& what) const;
    [[noreturn]] void noDataFound(const std::string& why) const;
    std::string keyBytes() const;
    void undoOnMoreThanOneRow(UpdateStatement& update, SQLLEN rows);

    TableDataset& dataset_;
    int lockTimeoutSeconds_;
    bool located_ = false;
    std::string table_;
    std::string dbmsName_;
    std::vector<std::size_t> keys_; // field indexes, result order
    std::map<std::vector<std::size_t>, std::unique_ptr<UpdateStatement>> updates_;
    std::unique_ptr<odbc::Statement> reread_;
    std::vector<SQLLEN> rereadIndicators_;
    WrittenKeys written_;
};

// Whether a failed statement gave up waiting for another session's lock
// (see the table of each driver's answer in write_back.cpp).
bool isLockWait(const std::exception& error);

} // namespace cc::convert
