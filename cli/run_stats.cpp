/*
 * Turns exceptions into Failure records, totals the tables' figures and collects each table's
 * figures while it converts. RunCollector expects beginTable, then per-row callbacks, then
 * endTable; between these table_ points at the entry in stats_.tables, and most callbacks leave
 * the figures alone while no table is open. A value change waits in pending_ until rowDone counts
 * it. beginTable and endTable drop any change still pending. excerpt shortens a changed value
 * around its first difference for the examples.
 */
#include "cli/run_stats.h"

#include "cli/terminal.h"
#include "odbc/error.h"
#include "text/cp1250.h"

#include <algorithm>
#include <iostream>

namespace cc::cli {

Failure failureOf(const std::exception& error)
{
    // The types are tried in order, so an error matching an earlier branch never reaches a later
    // one.
    Failure f;
    if (dynamic_cast<const Interrupted*>(&error)) {
        f.message = error.what();
        f.interrupted = true;
    } else if (dynamic_cast<const DeadlineReached*>(&error)) {
        f.message = error.what();
        f.deadline = true;
    } else if (const auto* odbc = dynamic_cast<const EODBC*>(&error)) {
        f.message = odbc->message();
        f.records = odbc->records();
    } else if (const auto* own = dynamic_cast<const Exception*>(&error)) {
        f.message = own->message();
    } else {
        // Not one of the product's errors: its text is UTF-8 or ASCII.
        auto bytes = text::tryFromUtf8(error.what());
        f.message = bytes ? bytes.bytes : std::string(error.what());
    }
    return f;
}

Totals totalsOf(const std::vector<TableStats>& tables)
{
    Totals t;
    // The count includes excluded tables.
    t.tables = static_cast<long long>(tables.size());
    for (const auto& table : tables) {
        // The comparison adds 1 for each excluded table, 0 otherwise.
        t.excludedTables += table.status == TableStatus::Excluded;
        t.rowsRead += table.rowsRead;
        t.rowsChanged += table.rowsChanged;
        t.valuesChanged += table.valuesChanged;
    }
    return t;
}

ColumnStats& TableStats::column(const std::string& name)
{
    // A missing name is appended with only its name set; the append can move the vector, so
    // earlier references may dangle.
    auto it = std::find_if(columns.begin(), columns.end(), [&](const ColumnStats& c) { return c.name == name; });
    if (it != columns.end())
        return *it;
    columns.emplace_back();
    columns.back().name = name;
    return columns.back();
}

Example excerpt(std::string_view before, std::string_view after, std::size_t width)
{
    const std::size_t length = std::max(before.size(), after.size());
    if (length <= width)
        return {text::toUtf8(before), text::toUtf8(after)};
    std::size_t first = 0;
    // first ends at the first differing byte, or at the shorter length when one value starts the
    // other.
    while (first < before.size() && first < after.size() && before[first] == after[first])
        ++first;
    // Some text before the first change, the rest of the width after it.
    const std::size_t lead = width / 4;
    std::size_t start = first > lead ? first - lead : 0;
    start = std::min(start, length - width);
    auto cut = [&](std::string_view s) {
        // A value shorter than start shows an empty part.
        const std::string_view part = start < s.size() ? s.substr(start, width) : std::string_view();
        // An ellipsis marks each end where text was cut off.
        return (start > 0 ? "\xE2\x80\xA6" : "") + text::toUtf8(part)
               + (start + width < s.size() ? "\xE2\x80\xA6" : "");
    };
    return {cut(before), cut(after)};
}

RunCollector::RunCollector(RunStats& stats, Display& display, std::function<void()> stopCheck)
    : stats_(stats),
      display_(display),
      stopCheck_(std::move(stopCheck))
{
}

void RunCollector::beginTable(std::size_t index)
{
    // at() throws on an index outside the tables.
    table_ = &stats_.tables.at(index);
    pending_.clear();
    began_ = std::chrono::steady_clock::now();
    display_.tableStarted(table_->name);
}

void RunCollector::endTable(std::vector<ColumnStats> textColumns, const std::optional<Failure>& failure)
{
    if (!table_)
        return;
    table_->seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - began_).count();
    // The text columns in result order, with the figures gathered by name;
    // a changed column the description missed is kept after them.
    std::vector<ColumnStats> merged = std::move(textColumns);
    for (auto& c : merged) {
        auto it = std::find_if(table_->columns.begin(), table_->columns.end(),
                               [&](const ColumnStats& s) { return s.name == c.name; });
        if (it != table_->columns.end()) {
            c.valuesChanged = it->valuesChanged;
            c.examples = std::move(it->examples);
            table_->columns.erase(it);
        }
    }
    for (auto& rest : table_->columns)
        merged.push_back(std::move(rest));
    table_->columns = std::move(merged);
    table_->failure = failure;
    // Any failure given marks the table Failed.
    table_->status = failure ? TableStatus::Failed : TableStatus::Done;
    pending_.clear();
    display_.tableEnded(*table_, stats_.dryRun);
    // Cleared so later callbacks leave this table's figures alone until the next beginTable.
    table_ = nullptr;
}

void RunCollector::tableRead(bool filtered, const std::string& readWholeBecause)
{
    if (!table_)
        return;
    table_->readFiltered = filtered;
    table_->readChosen = true;
    table_->readWholeBecause = readWholeBecause;
}

void RunCollector::columnLeft(const std::string& column, const std::string& why)
{
    if (!table_)
        return;
    table_->columnsLeft.emplace_back(column, why);
    display_.endBar();
    display_.line("Left as it is: table " + text::toUtf8(table_->name) + ", column " + text::toUtf8(column) + ": "
                  + text::toUtf8(why) + ".");
}

void RunCollector::status(const std::string&) {}

void RunCollector::progress(long long) {}

void RunCollector::message(const std::string& text)
{
    display_.endBar();
    std::cerr << text::toUtf8(text) << std::endl;
}

void RunCollector::valueChanged(const std::string& column, std::string_view before, std::string_view after)
{
    Pending change{column, std::nullopt};
    // An example is cut only while the column has room for one; with no table open it is always
    // cut. The change is counted either way.
    const bool wantsExample = !table_ || table_->column(column).examples.size() < kExamplesPerColumn;
    if (wantsExample)
        change.example = excerpt(before, after);
    pending_.push_back(std::move(change));
}

// A table that stops counts the rows it read, also those of a group that
// was never written (and the row whose write failed).
void RunCollector::rowRead(long long w)
{
    if (table_)
        table_->rowsRead = std::max(table_->rowsRead, w);
}

void RunCollector::rowDone(long long w, long long v, bool changed)
{
    if (table_) {
        // max keeps rowRead and rowDone from lowering a count already reached.
        table_->rowsRead = std::max(table_->rowsRead, w);
        table_->rowCount = v;
        if (changed)
            ++table_->rowsChanged;
        for (auto& p : pending_) {
            ++table_->valuesChanged;
            ColumnStats& c = table_->column(p.column);
            ++c.valuesChanged;
            // Checked again because several changes in one row can fill the column's examples.
            if (p.example && c.examples.size() < kExamplesPerColumn)
                c.examples.push_back(std::move(*p.example));
        }
        pending_.clear();
        display_.rows(w, v);
    }
    // Called after the row is counted, so anything raised from it leaves the row's figures
    // recorded; it runs even with no table open.
    if (stopCheck_)
        stopCheck_();
}

} // namespace cc::cli
