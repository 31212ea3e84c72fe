#pragma once
// A run (or dry run) of codeconvert-cli, step by step: prepare, connect,
// check the column options, convert the tables, summarise.

#include "cli/deadline.h"
#include "cli/exclusions.h"
#include "cli/pace.h"
#include "cli/options.h"
#include "cli/report_file.h"
#include "cli/resume.h"
#include "cli/run_stats.h"
#include "cli/scan.h"
#include "cli/terminal.h"
#include "convert/converter.h"
#include "journal/writer.h"
#include "script/script_writer.h"

#include <chrono>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace cc::cli {

// The exit codes.
constexpr int kDone = 0, kFailed = 1, kUsage = 2, kDeadline = 3;

// A usage error on standard error (with the usage text when asked); kUsage.
int usageError(const std::string& message, bool withUsage);

class Run {
public:
    explicit Run(const Options& options);
    int main();
    // A password read already (--verify reads it once for both its parts).
    void usePassword(std::string password) { givenPassword_ = std::move(password); }
    // Before the closing lines (--verify shows its own).
    void quiet() { quiet_ = true; }
    const RunStats& stats() const noexcept { return stats_; }

private:
    // Each step returns an exit code when the run ends in it.
    std::optional<int> prepare();
    std::optional<int> openJournal();
    std::optional<int> continueJournal(const std::string& database);
    std::optional<int> connect();
    std::vector<std::string> readOnce(const std::vector<std::string>& tables,
                                      const std::vector<datasource::TableIdentity>& identities);
    std::optional<int> checkColumns();
    std::optional<int> openScript();
    // Each table's objects and what each converted column can hold
    // (run_checks.cpp): a run refuses a table it must not write and a column
    // that would lose a letter of the map, before anything is written.
    std::optional<int> checkTables();
    // A column the database computes: never written.
    bool generated(const std::string& table, const std::string& column) const;
    std::optional<int> convertTables();
    std::optional<int> writeScript();
    void summarise();

    int refuse(const std::string& message);
    int fail(const Failure& failure, std::optional<std::size_t> table);
    int stopAtDeadline(std::optional<std::size_t> table);
    // Raises Interrupted (Ctrl-C) or DeadlineReached when the run is to stop.
    void checkStop() const;
    int finish(int code, bool summary = false);
    void closeJournal(int& code);

    // Whether a column of the table in progress is left out: excluded, or of
    // a structured type and not included.
    bool leftOut(const std::string& table, const std::string& column) const;
    bool skipped(const std::string& table, const dataset::Field& field) const;

    Options options_; // a copy: --resume fills in the journal's choices
    RunStats stats_;
    std::optional<ReportFile> report_;
    std::optional<journal::JournalWriter> journal_;
    std::optional<script::ScriptWriter> script_; // --export-sql
    std::chrono::steady_clock::time_point began_ = std::chrono::steady_clock::now();
    std::chrono::sys_seconds started_ = std::chrono::floor<std::chrono::seconds>(std::chrono::system_clock::now());
    Display display_;
    std::string defaultSchema_; // of the run's connection, for its journal
    convert::Converter converter_;
    convert::MapText map_; // the run's, from --from and --to or the defaults
    std::string password_;
    std::optional<std::vector<std::string>> fileTables_;
    Exclusions exclusions_;
    Inclusions inclusions_;
    std::optional<Scan> scan_;                    // --scan and --protect; the converter's text hook refers to it
    std::optional<classify::Dictionaries> words_; // --scan: the dictionaries it looks words up in
    bool anyFailed_ = false;
    bool journalLost_ = false; // gone from its path at the end: the run is not done
    Deadline deadline_;
    Pace pace_;
    std::optional<ResumePoint> resume_;
    std::optional<std::string> givenPassword_;
    bool quiet_ = false;
    // Per table: its text columns' encodings, as checkCharsets found them.
    std::map<std::string, std::vector<dataset::ColumnCharset>> charsets_;
};

} // namespace cc::cli
