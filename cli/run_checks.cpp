/*
 * Checks every table a run converts before any row is written, and builds the dry run's lines
 * about each table's encodings and objects. checkTables reads each table's objects into stats_ and
 * its text columns' encodings into charsets_, then gathers refusals: tables the objects check
 * refuses, and columns whose encoding cannot hold a letter the map writes. A dry run prints the
 * refusals and goes on; a real run ends with kUsage. generated reads the objects checkTables
 * stored, so it finds nothing for a table before they are set.
 */
#include "cli/run_checks.h"

#include "cli/run.h"
#include "convert/column_check.h"
#include "odbc/connection.h"
#include "text/cp1250.h"

#include <algorithm>
#include <iostream>

namespace cc::cli {

void fillCharset(ColumnStats& column, const std::vector<dataset::ColumnCharset>& charsets, const convert::CharMap& map)
{
    // The first entry for the column decides; a column with no entry keeps its charset and
    // lostLetters as they were.
    for (const auto& c : charsets)
        if (c.column == column.name) {
            column.charset = c.shown;
            column.lostLetters = text::lettersNotHeld(c.holds, convert::writtenLetters(map));
            return;
        }
}

std::vector<std::string> charsetLines(const TableStats& table)
{
    // A vector of pairs keeps the groups in the order their charsets first appear: columns a (X),
    // b (Y), c (X) give "X: a, c" and then "Y: b".
    std::vector<std::pair<std::string, std::string>> groups; // charset, its columns
    for (const auto& c : table.columns) {
        // A column whose encoding was never found is not listed.
        if (c.charset.empty())
            continue;
        auto it = std::find_if(groups.begin(), groups.end(), [&](const auto& g) { return g.first == c.charset; });
        if (it == groups.end())
            it = groups.insert(groups.end(), {c.charset, {}});
        it->second += (it->second.empty() ? "" : ", ") + text::toUtf8(c.name);
    }
    std::vector<std::string> lines;
    for (const auto& [charset, columns] : groups)
        lines.push_back("  encoding " + text::toUtf8(charset) + ": " + columns);
    // A second pass adds one line for each column that would lose letters, after all the group
    // lines.
    for (const auto& c : table.columns) {
        if (c.lostLetters.empty())
            continue;
        std::string letters;
        // Each lost letter is a single byte, converted on its own and joined with spaces.
        for (char l : c.lostLetters)
            letters += (letters.empty() ? "" : " ") + text::toUtf8(std::string(1, l));
        lines.push_back("  " + text::toUtf8(c.name) + ": " + text::toUtf8(c.charset) + " cannot hold " + letters
                        + ", which the map writes: a run refuses this column (--exclude "
                        + text::toUtf8(table.name + "." + c.name) + " leaves it out)");
    }
    return lines;
}

std::vector<std::string> objectLines(const TableStats& table)
{
    std::vector<std::string> lines;
    // A table whose objects were never read gives no lines.
    if (!table.objects)
        return lines;
    const dataset::TableObjects& o = *table.objects;
    if (o.refusal)
        lines.push_back("  refused: " + text::toUtf8(*o.refusal) + " (--exclude " + text::toUtf8(table.name)
                        + " leaves it out)");
    for (const auto& kind : o.kinds)
        lines.push_back("  table: " + text::toUtf8(kind));
    if (!o.triggers.empty()) {
        std::string triggers;
        for (const auto& t : o.triggers)
            triggers += (triggers.empty() ? "" : ", ") + text::toUtf8(dataset::shownTrigger(t));
        lines.push_back("  triggers: " + triggers);
    }
    if (!o.generatedColumns.empty()) {
        std::string columns;
        for (const auto& c : o.generatedColumns)
            columns += (columns.empty() ? "" : ", ") + text::toUtf8(c);
        lines.push_back("  computed by the database, left out: " + columns);
    }
    return lines;
}

// Every table the run converts, before the first row of any: a run that
// would lose a letter anywhere writes nothing at all. A dry run shows the
// same columns and ends with the failure a run would meet.
bool Run::generated(const std::string& table, const std::string& column) const
{
    // Tables without objects are passed over; the first table of that name that has objects gives
    // the answer.
    for (const auto& t : stats_.tables)
        if (t.name == table && t.objects)
            return std::find(t.objects->generatedColumns.begin(), t.objects->generatedColumns.end(), column)
                   != t.objects->generatedColumns.end();
    return false;
}

std::optional<int> Run::checkTables()
{
    // The map is built once and serves every table.
    const convert::CharMap map(map_.from, map_.to);
    std::vector<std::string> refusals;
    for (std::size_t i = 0; i < stats_.tables.size(); ++i) {
        const std::string& name = stats_.tables[i].name;
        // Excluded tables are neither read nor checked.
        if (stats_.tables[i].status == TableStatus::Excluded)
            continue;
        std::vector<dataset::ColumnCharset> converted;
        try {
            // Stored before the filter below, because generated() looks the computed columns up in
            // stats_.
            stats_.tables[i].objects = dataset::tableObjects(converter_.connection(), name);
            if (stats_.tables[i].objects->refusal)
                refusals.push_back("Table \"" + name + "\" is " + *stats_.tables[i].objects->refusal
                                   + "; to leave it out, add --exclude " + name);
            const std::vector<dataset::Field> fields = converter_.describeTable(name);
            std::vector<dataset::Field> text;
            // Only the columns a run converts are checked: text, not excluded, not skipped, not
            // computed.
            for (const auto& f : fields)
                if (dataset::isText(f.type) && !exclusions_.column(name, f.name) && !skipped(name, f)
                    && !generated(name, f.name))
                    text.push_back(f);
            charsets_[name] = dataset::columnCharsets(converter_.connection(), name, text);
            converted = charsets_[name];
        } catch (const std::exception& e) {
            // The run meets the same failure when it reaches the table.
            odbc::releaseError(e);
            continue;
        }
        // One refusal per column that would lose letters.
        for (const auto& lost : convert::lostLetters(converted, map))
            refusals.push_back(convert::lostLettersText(name, lost) + "; to leave the column out, add --exclude "
                               + name + "." + lost.column);
    }
    if (refusals.empty())
        return std::nullopt;
    // Windows-1250, as every message the run keeps.
    std::string message;
    for (const auto& r : refusals)
        message += r + ".\n";
    // The dry run marks itself failed but returns no code, so it goes on to show every table.
    if (options_.dryRun) {
        anyFailed_ = true;
        std::cerr << "codeconvert-cli: a run would refuse these:\n" << text::toUtf8(message);
        return std::nullopt;
    }
    message += "Nothing was written.";
    stats_.result = RunResult::Refused;
    stats_.failure = Failure{message, {}, false};
    // The progress bar is closed before the message goes to standard error.
    display_.endBar();
    std::cerr << "codeconvert-cli: " << text::toUtf8(message) << std::endl;
    return finish(kUsage);
}

} // namespace cc::cli
