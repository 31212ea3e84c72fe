#pragma once
// The table dataset: one table's rows, read one at a time over a
// forward-only cursor, with a pending change of the current row that Post
// writes back at once by a searched UPDATE.

#include "dataset/field.h"
#include "dataset/group_transaction.h"
#include "dataset/read_ahead.h"
#include "dataset/row_change.h"
#include "dataset/text_parameters.h"
#include "dataset/write_back.h"
#include "datasource/connection.h"
#include "odbc/statement.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace cc::dataset {

class TableDataset {
public:
    explicit TableDataset(datasource::Connection& connection);
    ~TableDataset();
    TableDataset(const TableDataset&) = delete;
    TableDataset& operator=(const TableDataset&) = delete;

    // The table list's line this dataset reads; names the table to update
    // when the driver does not.
    std::string TableLine;
    // How long a row's write waits for another session's lock: the wait a
    // message tells of, should it give up.
    int LockTimeoutSeconds = 30;
    // The query timeout of the writes (SQL_ATTR_QUERY_TIMEOUT), which
    // cancels a statement however it spends the time; 0: none. Where the
    // session's own lock timeout bounds the lock waits (lock_wait.h), a
    // write is never cancelled for being slow, and this is 0.
    int QueryTimeoutSeconds = 30;
    // The most rows the cursor fetches at once (one round trip for a
    // streaming driver), taken at the next open of a new statement. More
    // than 1 only where the driver reads long values of a block's rows
    // (SQL_GD_BLOCK); fewer while the rows are long (kBlockBytes).
    std::size_t RowsPerFetch = 1;
    // Reads the rows ahead on a thread of its own (ReadAhead) while the
    // current row is converted and written, from the row after the first
    // changed one on (locating the table describes the statement and asks
    // the catalog on the reading connection, which the thread then has to
    // itself). Only with writes through another connection (writeThrough)
    // and where the database's reading locks nothing a write waits for
    // (readsAheadBesideWrites).
    bool ReadsAhead = false;
    // Set where a group's transaction is begun and ended by the database's
    // own statements while autocommit stays on (group_transaction.h); none:
    // the write connection's autocommit is off and SQLEndTran ends it.
    std::optional<TransactionStatements> GroupTransaction;
    // Told of each row right before its UPDATE is sent.
    BeforeWrite BeforeRowWrite;
    // Told once the rows about to be sent were all told (see RunOptions).
    std::function<void()> BeforeGroupSent;

    // Closes the cursor and forgets the row; a pending change is dropped.
    void close() noexcept;
    // Closes the cursor and frees its statement, prepared anew at the next
    // open: SQLite's driver keeps a cursor closed before its last row, and
    // the cursor's lock on the database, until its statement is freed.
    void release() noexcept { releaseStatement(); }
    // The statement text becomes the line followed by CR LF; the previous
    // table statement is released, and the next open prepares anew.
    void setSql(const std::string& line);
    const std::string& sql() const noexcept { return sql_; }
    // Text values for the statement's "?" markers, bound at every open and
    // for the row count; the next setSql forgets them.
    void setParameters(std::vector<std::string> values) { parameters_ = TextParameters(std::move(values)); }

    // Prepares (once) and executes, describes and binds the result, and
    // fetches the first row. Opens the connection when it is closed.
    void open();
    bool active() const noexcept { return active_; }
    bool eof() const noexcept { return eof_; }
    // The number of rows of the table, never negative.
    long long rowCount();
    void next();

    const std::vector<Field>& fields() const noexcept { return fields_; }
    Field& field(std::size_t index) { return fields_.at(index); }
    // A field by name, without regard to letter case; throws when missing.
    Field& fieldByName(const std::string& name);

    // The text of a text field of the current row: fixed- and
    // variable-length text without its trailing characters of code 32 or
    // below, long text whole; NULL reads as empty.
    std::string readText(const std::string& name) { return readText(fieldByName(name)); }
    std::u16string readWideText(const std::string& name) { return readWideText(fieldByName(name)); }
    std::string readText(const Field& field) const;
    // The same text without a copy; valid until the next row is read.
    std::string_view textView(const Field& field) const;
    std::u16string readWideText(const Field& field) const;

    bool editing() const noexcept { return editing_; }
    void edit();
    // The field's value in the pending change becomes the text, followed by
    // the trailing characters that reading left out.
    void writeText(const std::string& name, const std::string& text) { writeText(fieldByName(name), text); }
    void writeWideText(const std::string& name, const std::u16string& text) { writeWideText(fieldByName(name), text); }
    void writeText(Field& field, const std::string& text);
    // The same, taking the text's bytes rather than copying them; the text
    // is left with some other content.
    void writeText(Field& field, std::string&& text);
    void writeWideText(Field& field, const std::u16string& text);
    // A change that is never written (a dry run): the field keeps only the
    // parts of its value as read and of its new value that are shown.
    void showChange(Field& field, std::string&& before, std::string&& after);
    // The field's value in the pending change becomes its text passed through
    // the map (anything with convertInto(text, out), as the character map
    // has), followed by the trailing characters that reading left out.
    template <class Map> void writeConverted(Field& field, const Map& map)
    {
        const std::size_t body = beginWrite(field);
        map.convertInto(std::string_view(field.value).substr(0, body), field.newValue);
        endWrite(field, body);
    }
    // Writes the pending change (see write_back.cpp). Written: the row is
    // in the database; the fields still hold the values as read and the
    // pending ones until settle(). Missed: the row was changed or deleted
    // since it was read; the change stays pending.
    WriteResult post();
    // After a written row: the row held carries the new values.
    void settle();
    // The current row for a write in a group: its fields without their
    // bound buffers, and the changed columns to write.
    GroupRow groupRow();
    // Writes the rows together: the hooks told, then the rows sent (see
    // WriteBack::announceGroup).
    void announceGroup(const std::vector<GroupRow>& group);
    void sendAnnounced(std::vector<GroupRow>& group);
    // The connection that writes (UPDATEs, reading a row again, commits)
    // go through: another than the table's, or null for the table's own.
    void writeThrough(odbc::Connection* writes);
    // Commits the write connection's transaction (grouped writes); nothing
    // to do under autocommit (GroupTransaction).
    void commitWrites();
    // Makes a row of a group the current row again, its change pending,
    // so that it can be written alone (the cursor stays where it is, at
    // the end of the table too; the next row read replaces it).
    void restoreRow(const std::vector<Field>& row);
    // Reads the current row again by its key as read (see WriteBack::reread);
    // no change is pending afterwards.
    void reread();
    // The table a write goes to, and the current row's key as read (for messages).
    std::string writeTable() const;
    std::string keyText() const;
    // A text field's bytes (its value or its pending value) as shown:
    // fixed-length text without its trailing blanks.
    std::string_view shownText(const Field& field, const std::string& bytes) const;
    std::u16string wideText(const Field& field, const std::string& bytes) const;
    // Finds the table name and key columns a write would use, raising as
    // the write would when they cannot be found. Writes nothing.
    void locateKeys();
    // The changed columns of the current row that a write would set.
    std::vector<std::size_t> writableChangedColumns();
    // Those key columns (indexes in fields(), result order), located first.
    const std::vector<std::size_t>& keyFields();

    // What the row write-back works on: the table's open statement (its
    // result columns' descriptions), the current row's fields, the
    // connection that reads (and lists keys) and the one that writes.
    odbc::Statement& statement();
    std::vector<Field>& rowFields() noexcept { return fields_; }
    datasource::Connection& readConnection() noexcept { return connection_; }
    odbc::Connection& writeConnection() noexcept { return writes_ ? *writes_ : connection_; }

private:
    // A write of a text field's pending value: refused unless editing;
    // the length of the text before its trailing characters.
    std::size_t beginWrite(const Field& field) const;
    // Appends the trailing characters and marks the field changed.
    void endWrite(Field& field, std::size_t body);
    WriteBack& writeBack();
    void releaseStatement() noexcept;
    void forget() noexcept;
    void describe();
    void bind();
    void fetchRow();
    // The cursor's next row as read, false after the last (the reading
    // thread's work while it runs: it touches the statement, the block's
    // state and the fields' bound buffers, never the fields' values).
    bool readRow(RowValues& row);
    // The next row of the block, fetching the next block when it is read:
    // false at the end of the rows.
    bool nextRowOfBlock();
    void sizeNextBlock(std::size_t bytes);

    datasource::Connection& connection_;
    odbc::Connection* writes_ = nullptr;
    std::string sql_;
    TextParameters parameters_;
    std::unique_ptr<odbc::Statement> statement_;
    bool prepared_ = false;
    std::vector<Field> fields_;
    bool active_ = false;
    bool eof_ = true;
    bool editing_ = false;
    // A row of a group made current again: it can be edited even once the
    // cursor is past the table's last row (the last group is sent there).
    bool restored_ = false;
    SQLLEN cursorRows_ = -1; // the driver's count of the cursor's rows, -1 when it has none
    // The block of rows the cursor fetched last: its room (rows bound), the
    // rows it asks for now, the rows it holds, and the current one (0-based).
    std::size_t blockRoom_ = 1;
    std::size_t blockRows_ = 1;
    SQLULEN fetched_ = 0;
    std::size_t position_ = 0;
    std::size_t blockBytes_ = 0; // of the block's rows read so far
    std::vector<SQLUSMALLINT> rowStatus_;
    std::unique_ptr<WriteBack> writeBack_;
    std::unique_ptr<ReadAhead> readAhead_;
    RowValues taken_; // the row read last, then the values it replaced
};

} // namespace cc::dataset
