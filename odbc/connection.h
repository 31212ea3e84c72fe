#pragma once
// An ODBC connection: its handle (kept across closes), connecting with a
// connection string, disconnecting, shutting down after a lost connection,
// the statements open on it, and the driver's answers it records.

#include "odbc/api.h"
#include "odbc/error.h"

#include <exception>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace cc::odbc {

class Statement;

class Connection {
public:
    Connection();
    virtual ~Connection();
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;

    // Opens with this connection string (no prompt), the login bounded by
    // the timeout. The string is wiped from memory afterwards: it holds the
    // password.
    void open(std::string connectionString, SQLULEN loginTimeoutSeconds);
    // Releases every statement and disconnects; nothing when closed. The
    // handle stays for the next open.
    void disconnect();
    bool connected() const noexcept { return connected_; }

    // After a lost connection: releases statements, disconnects and frees the
    // handle, suppressing every failure. The next use connects again.
    void shutDown() noexcept;

    // The connection handle, allocated on first use.
    SQLHDBC handle();
    // What errors of this connection refer to.
    ConnectionRef ref() const { return ConnectionRef(self_); }
    // Raises EODBC for a failed call on this connection.
    SQLRETURN check(SQLRETURN rc);

    // SQLGetInfo for a text answer or a bit mask; no value when the driver
    // does not answer.
    std::optional<std::string> infoText(SQLUSMALLINT info);
    std::optional<SQLUINTEGER> infoMask(SQLUSMALLINT info);

    // The driver's answers, asked once per open and recorded.
    // SQL_NEED_LONG_DATA_LEN == "Y" (a driver that does not answer raises).
    bool needLongDataLength();
    // SQLGetData may read any column in any order (SQL_GD_ANY_COLUMN).
    bool getDataAnyColumn();
    // SQLGetData may read a row of a block of rows fetched at once, once the
    // cursor is positioned on it (SQL_GD_BLOCK).
    bool getDataBlock();
    // A forward-only cursor can use bookmarks (SQL_CA1_BOOKMARK).
    bool forwardOnlyBookmarks();
    // The driver gives the row count of each set of a parameter array
    // (SQL_PARC_BATCH), read one by one with SQLMoreResults.
    bool rowCountPerParameterSet();
    // An open cursor stays open when its connection commits
    // (SQL_CURSOR_COMMIT_BEHAVIOR is SQL_CB_PRESERVE).
    bool cursorsSurviveCommit();

    // Transactions. Autocommit is the ODBC default; a connection that
    // turns it off commits or rolls back what it wrote itself.
    void setAutocommit(bool on);
    void commit();
    void rollback();

    // Statement bookkeeping (used by Statement).
    void attach(Statement* statement);
    void detach(Statement* statement) noexcept;

private:
    void useDriverCursors();
    void readCommitted();
    void releaseStatements() noexcept;
    void setAttribute(SQLINTEGER attribute, SQLULEN value);

    std::shared_ptr<Connection*> self_;
    SQLHDBC handle_ = SQL_NULL_HANDLE;
    bool connected_ = false;
    std::optional<bool> needLongDataLength_, getDataAnyColumn_, getDataBlock_, forwardOnlyBookmarks_,
        rowCountPerParameterSet_, cursorsSurviveCommit_;
    std::vector<Statement*> statements_;
};

// Called when the code that caught an error is done with it. An ODBC error
// that reports a lost connection (SQLSTATE class 08) shuts that connection
// down, so the next use connects again; nothing when the connection is gone.
void releaseError(const std::exception& error) noexcept;

} // namespace cc::odbc
