#pragma once
// A run's changes as two scripts for the database's own client instead of
// writes: FILE, the statements a run would send, and FILE.undo.sql, the
// statements that put the values as read back where a row still holds
// what FILE wrote. The rows' statements go to files of their own beside
// FILE while the tables are read; at the end each script is written whole
// (its header, which counts the rows, then the statements and the summary)
// and put in place by a rename, so that FILE is never half a script.

#include "dataset/row_change.h"
#include "script/dialect.h"

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace cc::script {

// What the header of the scripts says besides the counts.
struct ScriptSource {
    std::string program;    // "codeconvert-cli 1.1.0"
    std::string dataSource; // Windows-1250, as every name
    std::string database;   // its name, and the DBMS and its version
    std::string readAt;     // when the rows were read, ISO 8601 UTC
    std::string from, to;   // the map
    std::string options;    // the options that chose the rows, as a command line
    std::vector<std::string> tables;
    std::vector<std::string> excludedTables;
    int lockTimeoutSeconds = 30;
};

class ScriptWriter {
public:
    // std::runtime_error when the files beside `path` cannot be made.
    ScriptWriter(std::filesystem::path path, Dialect dialect, int groupRows);
    // Removes what was not put in place.
    ~ScriptWriter();
    ScriptWriter(const ScriptWriter&) = delete;
    ScriptWriter& operator=(const ScriptWriter&) = delete;

    static std::filesystem::path undoPath(const std::filesystem::path& path);

    // A table of the run begins: its part's comment; the group before ends.
    void beginTable(const std::string& line);
    // A row as a run would write it (its value as read and its new value in
    // each changed column).
    void row(const dataset::RowChange& change);
    // Writes both scripts whole and puts them in place.
    void finish(const ScriptSource& source);

    long long rows() const noexcept { return rows_; }
    long long values() const noexcept { return values_; }
    long long tablesChanged() const noexcept { return tablesChanged_; }

private:
    void endGroup();
    std::string header(const ScriptSource& source, bool undo) const;
    void assemble(const std::filesystem::path& body, const std::filesystem::path& target, const std::string& head,
                  const std::string& tail) const;
    void removeParts() noexcept;

    std::filesystem::path path_;
    Dialect dialect_;
    int groupRows_;
    std::filesystem::path body_, undoBody_;
    std::ofstream forward_, backward_;
    long long group_ = 0;  // the group in progress, 0 between groups
    long long groups_ = 0; // groups begun
    int inGroup_ = 0;      // rows of the group in progress
    long long rows_ = 0, values_ = 0, tablesChanged_ = 0;
    bool tableChanged_ = false;
    bool finished_ = false;
};

} // namespace cc::script
