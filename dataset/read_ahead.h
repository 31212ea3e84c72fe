#pragma once
// Rows read on a thread of their own while the run converts and writes the
// rows before them: the reading connection's round trips, the database's
// work on the read and the driver's on the rows overlap the writes, which
// go through another connection. While the thread runs it is the only user
// of the reading statement.

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <exception>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace cc::dataset {

// One row's values as read, in result order, and their bytes.
struct RowValues {
    struct Value {
        bool isNull = true;
        std::string bytes;
    };
    std::vector<Value> values;
    std::size_t bytes = 0;
};

// Whether rows may be read ahead beside writes of another connection, by
// the database's SQL_DBMS_NAME: only where reading takes no lock a write
// waits for. PostgreSQL reads a snapshot and locks no row. SQL Server, under
// its default locking READ COMMITTED, keeps a shared lock on the row or page
// its cursor stands on; a reader held back by a full queue would keep it
// while a write of a row on that page waits for it, until the lock timeout.
// SQLite locks the whole file: a commit waits for every reader.
bool readsAheadBesideWrites(const std::string& dbmsName);

class ReadAhead {
public:
    // read(row) reads the next row into row, false after the last; it runs
    // on the thread only. At most rowsAtMost rows of bytesAtMost bytes wait
    // to be taken (a longer row waits alone).
    ReadAhead(std::function<bool(RowValues&)> read, std::size_t rowsAtMost, std::size_t bytesAtMost);
    // Stops: waits for a read in progress to end, and drops the rows not taken.
    ~ReadAhead();
    ReadAhead(const ReadAhead&) = delete;
    ReadAhead& operator=(const ReadAhead&) = delete;

    // The next row, waiting for it; false after the last. A failure of the
    // reading is raised once the rows read before it are taken, the thread
    // ended by then (so the reading statement may be released).
    bool next(RowValues& row);

private:
    void run();
    void end() noexcept;

    std::function<bool(RowValues&)> read_;
    const std::size_t rowsAtMost_;
    const std::size_t bytesAtMost_;
    std::mutex mutex_;
    std::condition_variable changed_;
    std::deque<RowValues> rows_;
    std::size_t bytes_ = 0;
    bool ended_ = false; // the thread read past the last row, or failed
    bool stopping_ = false;
    std::exception_ptr failure_;
    std::thread thread_; // last: started once the rest is made
};

} // namespace cc::dataset
