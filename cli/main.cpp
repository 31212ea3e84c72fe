// codeconvert-cli: the conversion run from the command line, over the same
// engine as the window, with a preview (--dry-run), exclusions, a JSON report
// and progress for administrators.

#include "cli/data_sources.h"
#include "cli/exclusions.h"
#include "cli/options.h"
#include "cli/password.h"
#include "cli/report.h"
#include "cli/run_stats.h"
#include "cli/scan.h"
#include "cli/scan_report.h"
#include "cli/stop_request.h"
#include "cli/system_text.h"
#include "cli/table_list.h"
#include "cli/terminal.h"
#include "convert/converter.h"
#include "convert/text_rules.h"
#include "errors/errors.h"
#include "errors/fullstop.h"
#include "errors/release.h"
#include "text/cp1250.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <ctime>
#include <fstream>
#include <iostream>

namespace {

using namespace cc;

constexpr int kDone = 0, kFailed = 1, kUsage = 2;

int usageError(const std::string& message, bool withUsage)
{
    std::cerr << "codeconvert-cli: " << message << "\n";
    if (withUsage)
        std::cerr << "\n" << cli::usageText();
    return kUsage;
}

std::string utcNow()
{
    const std::time_t now = std::time(nullptr);
    std::tm tm{};
#ifdef _WIN32
    gmtime_s(&tm, &now);
#else
    gmtime_r(&now, &tm);
#endif
    char buffer[32];
    std::strftime(buffer, sizeof buffer, "%Y-%m-%dT%H:%M:%SZ", &tm);
    return buffer;
}

// The message of a failure as the user sees it: the full-stop rule, UTF-8.
std::string shown(const cli::Failure& f) { return text::toUtf8(withFullStop(f.message)); }

int listSources(bool allDrivers)
{
    const auto entries = cli::allDataSources();
    if (allDrivers) {
        std::size_t width = 0;
        for (const auto& e : entries)
            width = std::max(width, text::toUtf8(e.name).size());
        for (const auto& e : entries) {
            const std::string name = text::toUtf8(e.name);
            std::cout << name << std::string(width - name.size() + 2, ' ') << text::toUtf8(e.driver) << "\n";
        }
    } else {
        for (const auto& name : cli::offeredDataSources(entries))
            std::cout << text::toUtf8(name) << "\n";
    }
    return kDone;
}

int listTables(const cli::Options& options)
{
    convert::Converter converter;
    try {
        const std::string password = cli::readPassword(options.passwordFile);
        for (const auto& name : converter.fDataSourceChange(options.dataSource, options.userName, password))
            std::cout << text::toUtf8(name) << "\n";
    } catch (const cli::UsageError& e) {
        return usageError(e.what(), false);
    } catch (const std::exception& e) {
        std::cerr << shown(cli::failureOf(e)) << std::endl;
        releaseError(e);
        return kFailed;
    }
    return kDone;
}

// The columns of a table as its statement describes them, without reading
// a row: checks --exclude TABLE.COLUMN before anything is converted.
std::vector<std::string> describeColumns(convert::Converter& converter, const std::string& table)
{
    converter.tbTable.close();
    converter.tbTable.setSql("SELECT * FROM " + convert::delimited(table) + " WHERE 1 = 0");
    converter.tbTable.TableLine = table;
    converter.tbTable.open();
    std::vector<std::string> names;
    for (const auto& f : converter.tbTable.fields())
        names.push_back(f.name);
    converter.tbTable.close();
    return names;
}

class Run {
public:
    explicit Run(const cli::Options& options) : options_(options) {}
    int main();

private:
    int refuse(const std::string& message);
    int fail(const cli::Failure& failure, std::optional<std::size_t> table);
    int finish(int code);
    void convertAll();

    const cli::Options& options_;
    cli::RunStats stats_;
    std::ofstream report_;
    std::chrono::steady_clock::time_point began_ = std::chrono::steady_clock::now();
    cli::Display display_{std::cout, cli::stdoutIsTerminal(), cli::terminalWidth()};
    convert::Converter converter_;
    cli::Exclusions exclusions_;
    bool anyFailed_ = false;
};

// Ends the run: the report (when asked for) and the exit code.
int Run::finish(int code)
{
    display_.endBar();
    stats_.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - began_).count();
    if (report_.is_open()) {
        report_ << cli::reportJson(stats_);
        report_.close();
        if (!report_) {
            std::cerr << "codeconvert-cli: the report could not be written to " << *options_.reportFile << "\n";
            return code == kDone ? kFailed : code;
        }
    }
    return code;
}

// A usage error found once the run has begun (exit 2, nothing converted).
int Run::refuse(const std::string& message)
{
    stats_.result = cli::RunResult::Refused;
    stats_.failure = cli::Failure{message, {}, false};
    display_.endBar();
    usageError(message, false);
    return finish(kUsage);
}

// A failure that ends the run (exit 1).
int Run::fail(const cli::Failure& failure, std::optional<std::size_t> table)
{
    stats_.result = failure.interrupted ? cli::RunResult::Interrupted : cli::RunResult::Failed;
    stats_.failure = failure;
    stats_.failedTable = table;
    display_.endBar();
    std::cerr << shown(failure) << std::endl;
    if (table)
        std::cerr << "codeconvert-cli: " << (options_.dryRun ? "the dry run" : "the run") << " stopped at table "
                  << text::toUtf8(stats_.tables[*table].name)
                  << (options_.dryRun ? "; nothing was written." : "; rows written before stay written.") << std::endl;
    return finish(kFailed);
}

int Run::main()
{
    // The map first: a rejected map needs no connection and changes nothing.
    convert::Boxes source = convert::defaultSourceBoxes(), target = convert::defaultTargetBoxes();
    if (options_.from) {
        // The joined texts stand in the first box; only joined lengths count.
        source = {*options_.from};
        target = {*options_.to};
    }
    if (!convert::buildMap(source, target)) {
        std::cerr << text::toUtf8("Napaka v nastavitvi konverzije !") << std::endl;
        return kUsage;
    }

    std::optional<std::vector<std::string>> fileTables;
    try {
        if (options_.tablesFile)
            fileTables = cli::readTablesFile(*options_.tablesFile);
    } catch (const cli::UsageError& e) {
        return usageError(e.what(), false);
    }

    stats_.dryRun = options_.dryRun;
    stats_.scan = options_.scan;
    stats_.protect = options_.protect;
    stats_.dataSource = options_.dataSource;
    stats_.userName = options_.userName;
    stats_.from = convert::FromChars;
    stats_.to = convert::ToChars;
    stats_.started = utcNow();

    if (options_.reportFile) {
        report_.open(cli::fileName(*options_.reportFile), std::ios::binary | std::ios::trunc);
        if (!report_)
            return usageError("cannot write the report file " + *options_.reportFile + ": " + std::strerror(errno),
                              false);
    }

    std::vector<std::string> tables;
    try {
        const std::string password = cli::readPassword(options_.passwordFile);
        tables = converter_.fDataSourceChange(options_.dataSource, options_.userName, password);
    } catch (const cli::UsageError& e) {
        return refuse(e.what());
    } catch (const std::exception& e) {
        const auto failure = cli::failureOf(e);
        releaseError(e);
        return fail(failure, std::nullopt);
    }
    if (fileTables)
        tables = *fileTables;
    else if (!options_.tables.empty())
        tables = options_.tables;
    for (const auto& name : tables) {
        cli::TableStats t;
        t.name = name;
        stats_.tables.push_back(std::move(t));
    }

    try {
        exclusions_ = cli::resolveExclusions(options_.exclusions, tables);
    } catch (const cli::UsageError& e) {
        return refuse(e.what());
    }
    for (auto& t : stats_.tables)
        if (exclusions_.table(t.name))
            t.status = cli::TableStatus::Excluded;

    // Every excluded column must exist before the first row is converted.
    for (std::size_t i = 0; i < stats_.tables.size(); ++i) {
        const std::string& name = stats_.tables[i].name;
        if (exclusions_.table(name) || exclusions_.columnsOf(name).empty())
            continue;
        try {
            cli::checkColumns(exclusions_, name, describeColumns(converter_, name));
        } catch (const cli::UsageError& e) {
            return refuse(e.what());
        } catch (const std::exception& e) {
            const auto failure = cli::failureOf(e);
            releaseError(e);
            // A dry run meets the same failure at that table and goes on.
            if (!options_.dryRun) {
                stats_.tables[i].status = cli::TableStatus::Failed;
                stats_.tables[i].failure = failure;
                return fail(failure, i);
            }
        }
    }

    // From here on rows get written: Ctrl-C asks the run to stop after the
    // current row, and the output going away does not end it half-way.
    cli::catchStopRequests();

    converter_.Options.dryRun = options_.dryRun;
    converter_.Options.excluded
        = [this](const std::string& table, const std::string& column) { return exclusions_.column(table, column); };
    converter_.useMap(convert::FromChars, convert::ToChars);
    converter_.tbTable.close();
    cli::Scan scan(convert::CharMap(convert::FromChars, convert::ToChars), options_.protect, options_.scan,
                   converter_.Options.excluded);
    if (scan.active())
        converter_.Options.convertText = [&scan](const std::string& column, std::string_view value, std::string& out) {
            scan.convertText(column, value, out);
        };

    cli::RunCollector collector(stats_, display_, cli::stopRequested);
    long long rowsRead = 0, rowsChanged = 0, valuesChanged = 0;
    for (std::size_t i = 0; i < stats_.tables.size(); ++i) {
        cli::TableStats& table = stats_.tables[i];
        if (table.status == cli::TableStatus::Excluded) {
            display_.tableExcluded(table.name);
            continue;
        }
        if (cli::stopRequested())
            return fail(cli::failureOf(cli::Interrupted()), std::nullopt);
        std::optional<cli::Failure> failure;
        collector.beginTable(i);
        scan.beginTable(table.name);
        cli::RowWatcher watcher(collector, [&] { scan.rowRead(converter_.tbTable); });
        try {
            converter_.convertTable(table.name, watcher);
        } catch (const std::exception& e) {
            failure = cli::failureOf(e);
            releaseError(e);
        }
        std::vector<cli::ColumnStats> columns;
        for (const auto& f : converter_.tbTable.fields())
            if (convert::isText(f.type)) {
                cli::ColumnStats c;
                c.name = f.name;
                c.excluded = exclusions_.column(table.name, f.name);
                scan.fill(c);
                columns.push_back(std::move(c));
            }
        scan.fill(table);
        collector.endTable(std::move(columns), failure);
        rowsRead += table.rowsRead;
        rowsChanged += table.rowsChanged;
        valuesChanged += table.valuesChanged;
        if (failure) {
            if (!options_.dryRun || failure->interrupted)
                return fail(*failure, i);
            anyFailed_ = true;
            display_.endBar();
            std::cerr << shown(*failure) << "\n"
                      << "codeconvert-cli: table " << text::toUtf8(table.name)
                      << " would fail here in a run; the dry run goes on." << std::endl;
        }
    }
    converter_.tbTable.close();

    const auto excluded = std::count_if(stats_.tables.begin(), stats_.tables.end(),
                                        [](const auto& t) { return t.status == cli::TableStatus::Excluded; });
    const std::string would = options_.dryRun ? " would change" : " changed";
    std::string total
        = "Total: " + std::to_string(stats_.tables.size()) + (stats_.tables.size() == 1 ? " table" : " tables");
    if (excluded)
        total += " (" + std::to_string(excluded) + " excluded)";
    total += ": " + std::to_string(rowsRead) + " rows read, " + std::to_string(rowsChanged) + " rows" + would + ", "
             + std::to_string(valuesChanged) + " values" + would;
    display_.line(total);
    if (options_.scan) {
        stats_.suggestedOptions = cli::suggestedOptions(stats_, options_.exclusions);
        display_.line("Scan: nothing was written. " + std::string(cli::kHeuristicNote));
        display_.line("Options for the run (in place of the scan's --exclude and --protect):");
        display_.line("  " + (stats_.suggestedOptions.empty() ? "(none)" : cli::commandLine(stats_.suggestedOptions)));
    } else if (options_.dryRun) {
        display_.line("Dry run: nothing was written.");
    } else {
        display_.line(text::toUtf8("Popravljanje zaklju\xE8"
                                   "eno"));
    }
    if (anyFailed_) {
        stats_.result = cli::RunResult::Failed;
        return finish(kFailed);
    }
    return finish(kDone);
}

} // namespace

int main(int argc, char** argv)
{
    const cli::Utf8Console console;
    cli::Options options;
    try {
        options = cli::parseOptions(cli::commandLineArguments(argc, argv));
    } catch (const cli::UsageError& e) {
        return usageError(e.what(), true);
    }
    switch (options.command) {
    case cli::Command::Help: std::cout << cli::usageText(); return kDone;
    case cli::Command::ListSources: return listSources(options.allDrivers);
    case cli::Command::ListTables: return listTables(options);
    case cli::Command::Run: break;
    }
    return Run(options).main();
}
