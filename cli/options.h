#pragma once
// The command line of codeconvert-cli. Names and map characters arrive as
// UTF-8 and are kept as Windows-1250 bytes, the form the database and the
// map use; file names are kept as given.

#include "classify/kinds.h"

#include <chrono>

#include <cstddef>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

namespace cc::cli {

enum class Command {
    Run,         // convert (or, with dryRun, preview) the tables
    ListSources, // the data sources the window would offer
    ListTables,  // the table list the window would show for --dsn
    Help,
    Version, // the program's version
    Undo,    // revert a run from its journal
    Verify,  // check the rows a run's journal names, and what is left to convert
};

// Changed rows per transaction unless --batch says otherwise: big enough
// that a round trip and a commit are spread over many rows, small enough
// that another session waits little for the rows of a group.
constexpr int kDefaultBatchRows = 500;
// Rows the table's cursor fetches at once where the driver allows: a
// streaming driver's round trip is spread over many rows (see
// TableDataset::RowsPerFetch for the bound on long rows).
constexpr std::size_t kRowsPerFetch = 1000;

struct Options {
    Command command = Command::Run;
    std::string dataSource;
    std::string userName = "sa";
    bool userGiven = false; // --user given (an undo takes the journal's user otherwise)
    std::optional<std::string> passwordFile;
    std::vector<std::string> tables;       // --table names, in order
    std::optional<std::string> tablesFile; // --tables-file
    std::vector<std::string> exclusions;   // --exclude values, in order
    std::vector<std::string> inclusions;   // --include values, in order
    std::optional<std::string> from, to;
    std::optional<std::string> reportFile;
    bool dryRun = false;
    bool scan = false;                      // --scan: a dry run (dryRun is set) that classifies every value
    classify::SpanKinds protect;            // --protect: kinds kept as they are
    std::vector<std::string> dictionaries;  // --dictionary (UTF-8 paths): more dictionaries for --scan
    bool noDictionaries = false;            // --no-dictionaries: a scan by shapes alone
    std::optional<std::string> journalFile; // --journal; a real run writes one by default
    bool noJournal = false;                 // --no-journal
    std::optional<std::string> undoJournal; // --undo JOURNAL
    bool undoOnOtherSource = false;         // --undo-on-other-source
    int lockTimeoutSeconds = 30;            // --lock-timeout: a row's write waits this long for a lock
    int batchRows = kDefaultBatchRows;      // --batch: changed rows written per transaction
    bool readAll = false;                   // --read-all: every row, not only those that may change
    std::optional<std::string> exportSql;   // --export-sql FILE: a dry run (dryRun is set) that writes a script
    bool allDrivers = false;
    // Long runs (cli/deadline.h, cli/resume.h, cli/verify.h).
    std::optional<int> stopAt;                       // --stop-at: minutes after local midnight
    std::optional<std::chrono::seconds> maxDuration; // --max-duration
    std::optional<std::string> resumeJournal;        // --resume JOURNAL
    std::optional<std::string> verifyJournal;        // --verify JOURNAL
    int pauseMs = 0;                                 // --pause: after each group written
    long long maxRowsPerSecond = 0;                  // --max-rows-per-second: 0, no bound
    bool dataSourceGiven = false;                    // --dsn given (a resume takes the journal's otherwise)
};

// A command line that cannot be used, or input that cannot be taken: exit
// code 2, nothing written.
class UsageError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

Options parseOptions(const std::vector<std::string>& args);
// The help; a build that reads no dictionaries (the Windows build refuses
// --dictionary) does not offer that option.
std::string usageText();
std::string usageText(bool dictionaries);

} // namespace cc::cli
