#pragma once
// Writing a changed row back beside a live application: one guarded UPDATE
// per row that sets only the changed columns and finds the row by its key
// as read, only where each changed column still holds the value the run
// read (see update_statement.h). The table name and key columns are found
// once per table; one UPDATE is prepared per set of changed columns met.

#include "dataset/group_batch.h"
#include "dataset/group_update.h"
#include "dataset/update_statement.h"
#include "dataset/written_keys.h"
#include "odbc/error.h"
#include "odbc/statement.h"

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace cc::dataset {

class LockClock;
class TableDataset;

// A changed row kept for a group's write: its fields (value as read,
// newValue the change), the columns to write, and once sent the rows its
// UPDATE changed (0: not found as read; the caller writes it alone).
struct GroupRow {
    std::vector<Field> fields;
    std::vector<std::size_t> columns;
    SQLLEN rows = -1;
};

enum class WriteResult {
    Written,
    // No row holds the key with the values as read: the row was changed or
    // deleted since it was read (reread() tells which).
    Missed,
};

class WriteBack {
public:
    WriteBack(TableDataset& dataset, int lockTimeoutSeconds, int queryTimeoutSeconds);
    ~WriteBack();

    // Writes the dataset's pending change. Raises when it cannot be
    // written: the row locked by another session beyond the timeout, a key
    // that is not unique (more than one row changed), a driver's refusal.
    WriteResult write();
    // Changed rows written together, in two steps. First the dataset's
    // hooks are told of the rows (the journal); then they are sent in one
    // transaction of the write connection and committed. A row whose UPDATE
    // found no row is left with rows == 0 for the caller. Anything else that
    // is not one row changed per UPDATE (a failure, a lock, a key that names
    // several rows) rolls the whole group back and raises: nothing of it is
    // written. A group chosen as a deadlock's victim is rolled back and sent
    // once more before it raises. Each statement's rows go in key order.
    // Sending reads no field of the dataset's current row, so
    // another thread may send while the dataset reads on (see Converter:
    // rows read ahead).
    void announceGroup(const std::vector<GroupRow>& group);
    void sendAnnounced(std::vector<GroupRow>& group);
    // Groups sent again after losing a deadlock, in this table so far.
    int deadlocksLost() const noexcept { return deadlocksLost_; }
    // The changed columns of the current row that the driver lets the run
    // write (the table located first).
    std::vector<std::size_t> writableChangedColumns();
    // Finds the table name and the key columns once per table.
    void locate();
    bool located() const noexcept { return located_; }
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
    std::vector<std::string> keyNames(const std::string& schema, const std::string& table);
    // Each made once per set of columns, its columns' names and types taken
    // from `described` (any row of the table).
    UpdateStatement& updateFor(const std::vector<std::size_t>& columns, const std::vector<Field>& described);
    // The one statement for many rows of these columns; null where there is none.
    GroupUpdate* groupUpdateFor(const std::vector<std::size_t>& columns, const std::vector<Field>& described);
    void sendGroup(std::vector<GroupRow>& group);
    // One attempt: begun, sent and committed, or rolled back and raised.
    void sendInTransaction(std::vector<GroupRow>& group);
    // The sets that have a group statement, taken out of byColumns: all in
    // as few executes as the bytes allow where the driver sends statements
    // together (group_batch.h), else each statement in parts of at most
    // those bytes.
    using RowsByColumns = std::map<std::vector<std::size_t>, std::vector<GroupRow*>>;
    using Parts = std::vector<std::pair<GroupUpdate*, std::vector<GroupRow*>>>;
    void sendSetsTogether(RowsByColumns& byColumns);
    void sendParts(const Parts& given);
    void sendTogether(UpdateStatement& update, std::vector<GroupRow*>& rows);
    void sendAsOne(GroupUpdate& update, std::vector<GroupRow*>& rows);
    // Writes the rows together by send, which answers each row's count of
    // rows changed; a lock wait names the rows.
    using SendRows = std::function<std::vector<SQLLEN>(const std::vector<const std::vector<Field>*>&)>;
    void sentTogether(const std::vector<GroupRow*>& rows, const SendRows& send);
    [[noreturn]] void rowFailed(const std::string& what) const;
    // Raises a failure that names the other row when the write converted
    // the key into another row's key; else returns.
    void keyTaken(const EODBC& e, const std::vector<Field>& fields, const std::vector<std::size_t>& columns);
    [[noreturn]] void noDataFound(const std::string& why) const;
    std::string keyText(const std::vector<Field>& fields) const;
    std::string keyBytes(const std::vector<Field>& fields) const;
    [[noreturn]] void lockWait(const EODBC& e, const std::string& rows, const LockClock& clock,
                               const std::string& written) const;
    void undoOnMoreThanOneRow(UpdateStatement& update, SQLLEN rows);

    TableDataset& dataset_;
    odbc::Connection& connection_; // the writes'
    int lockTimeoutSeconds_;
    int queryTimeoutSeconds_; // 0: none (see TableDataset::QueryTimeoutSeconds)
    bool located_ = false;
    std::string table_;
    std::string dbmsName_;
    std::vector<std::size_t> keys_; // field indexes, result order
    std::vector<bool> updatable_;   // per field, as the driver says
    std::map<std::vector<std::size_t>, std::unique_ptr<UpdateStatement>> updates_;
    std::map<std::vector<std::size_t>, std::unique_ptr<GroupUpdate>> groupUpdates_;
    std::unique_ptr<GroupBatch> batch_; // null where the driver has no way, or refused it
    std::unique_ptr<odbc::Statement> reread_;
    std::vector<SQLLEN> rereadIndicators_;
    std::vector<std::size_t> rereadUses_; // each key's markers in the statement
    WrittenKeys written_;
    int deadlocksLost_ = 0;
};

} // namespace cc::dataset
