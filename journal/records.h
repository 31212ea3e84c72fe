#pragma once
// What a journal holds: one header for the run, then one record per row the
// run was about to write. Names and texts are Windows-1250, as everywhere in
// the engine; the file holds them as UTF-8 (the mapping is one to one).

#include "journal/value.h"

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace cc::journal {

// What a run converts beyond the map, so that a stopped run can be resumed
// with the same choices (Windows-1250, as given on the command line).
struct RunSettings {
    std::vector<std::string> tables;     // the run's tables, in the order converted
    std::vector<std::string> exclusions; // --exclude values
    std::vector<std::string> inclusions; // --include values
    std::string protect;                 // --protect kinds, comma-separated; empty: none
    bool readAll = false;                // --read-all
    bool operator==(const RunSettings&) const = default;
};

struct Header {
    std::string dataSource;
    // The database the driver reported connected to (SQL_DATABASE_NAME);
    // empty when it reported none, and in journals written before it was kept.
    std::string database;
    // The schema in which the run's connection found a table named without
    // one (its default schema), where the database has schemas; empty for
    // SQLite and in journals written before it was kept.
    std::string defaultSchema;
    std::string userName;               // never the password: there is no place for it
    std::string from;                   // the character map's source characters
    std::string to;                     // and its target characters
    std::chrono::sys_seconds started{}; // UTC
    std::string program;                // the program and its version, as the caller names it
    // Whether the journal closes with an end record (see End): true in every
    // journal written since the record was brought in, false in older ones,
    // whose end cannot be told from a cut.
    bool endRecord = true;
    // The runner's choices ("run"); none in journals written before a run
    // could be resumed, and in those of other programs.
    std::optional<RunSettings> run;
    bool operator==(const Header&) const = default;
};

struct KeyValue {
    std::string column;
    Value value; // as read: the row is located by it
    bool operator==(const KeyValue&) const = default;
};

struct Change {
    std::string column;
    Value before; // as read
    Value after;  // as the UPDATE sets it
    bool operator==(const Change&) const = default;
};

struct RowRecord {
    std::string table;
    std::vector<KeyValue> key;
    std::vector<Change> changes;
    bool operator==(const RowRecord&) const = default;
};

// The last line of a journal whose run ended: the run was not killed, and
// the file was not cut short or copied while the run wrote it.
struct End {
    std::uint64_t rows = 0;           // the row records before it
    std::chrono::sys_seconds ended{}; // UTC
    // How the run ended: "done", "failed" (a failure stopped it, or the
    // journal itself failed) or "interrupted" (Ctrl-C, SIGTERM).
    std::string result;
    bool operator==(const End&) const = default;
};

} // namespace cc::journal
