/*
 * Turns the statistics of a run, a dry run or a scan into a JSON report whose keys keep the order
 * they are set in (ordered_json), indented by two spaces. reportJson writes the run's settings and
 * totals, then one object per table with one object per text column, using the helpers in the
 * anonymous namespace for status and result names, failures and columns. Names and messages held
 * in the run's own byte form are passed through text::toUtf8 field by field. Fields that only a
 * scan has are added only when the run is a scan.
 */
#include "cli/report.h"

#include "cli/message_text.h"
#include "cli/scan_report.h"
#include "text/cp1250.h"

#include <nlohmann/json.hpp>

#include <cmath>

namespace cc::cli {

namespace {

using nlohmann::ordered_json;

// Only the listed statuses get their own name; NotReached, and any value the switch does not list,
// falls through to "not-reached".
const char* statusName(TableStatus s)
{
    switch (s) {
    case TableStatus::Excluded: return "excluded";
    case TableStatus::Done: return "done";
    case TableStatus::Failed: return "failed";
    case TableStatus::Stopped: return "stopped";
    case TableStatus::DoneBefore: return "done-before";
    case TableStatus::NotReached: break;
    }
    return "not-reached";
}

// Done, and any value the switch does not list, falls through to "done".
const char* resultName(RunResult r)
{
    switch (r) {
    case RunResult::Failed: return "failed";
    case RunResult::Interrupted: return "interrupted";
    case RunResult::Refused: return "refused";
    case RunResult::Deadline: return "deadline";
    case RunResult::Done: break;
    }
    return "done";
}

// Seconds to the millisecond.
double seconds(double value) { return value > 0 ? std::round(value * 1000) / 1000 : 0.0; }

// With a null table the "table" key is left out entirely, as in a table's own failure, whose
// enclosing object already names it. The SQL states come twice: as a flat list, and again in
// "records" with each native error and message. With no records both are empty arrays.
ordered_json failureJson(const Failure& f, const std::string* table)
{
    ordered_json j;
    if (table)
        j["table"] = text::toUtf8(*table);
    j["message"] = shownMessage(f.message);
    j["interrupted"] = f.interrupted;
    j["deadline"] = f.deadline;
    j["sqlStates"] = ordered_json::array();
    for (const auto& r : f.records)
        j["sqlStates"].push_back(text::toUtf8(r.SqlState));
    j["records"] = ordered_json::array();
    for (const auto& r : f.records)
        j["records"].push_back({{"sqlState", text::toUtf8(r.SqlState)},
                                {"nativeError", r.NativeError},
                                {"message", text::toUtf8(r.Message)}});
    return j;
}

// rowsRead is the table's count, repeated in each column's object; "rowsChanged" and
// "valuesChanged" both take c.valuesChanged.
ordered_json columnJson(const ColumnStats& c, long long rowsRead)
{
    ordered_json j;
    j["column"] = text::toUtf8(c.name);
    j["type"] = text::toUtf8(c.type);
    j["excluded"] = c.excluded;
    j["skipped"] = c.skipped;
    // An empty charset becomes JSON null rather than an empty string.
    j["charset"] = c.charset.empty() ? ordered_json() : ordered_json(text::toUtf8(c.charset));
    j["lostLetters"] = text::toUtf8(c.lostLetters);
    j["rowsRead"] = rowsRead;
    j["rowsChanged"] = c.valuesChanged;
    j["valuesChanged"] = c.valuesChanged;
    j["examples"] = ordered_json::array();
    for (const auto& e : c.examples)
        j["examples"].push_back({{"before", e.before}, {"after", e.after}});
    j["protectedSpans"] = c.protectedSpans;
    // The "scan" object is present only for columns that carry scan data.
    if (c.scan)
        j["scan"] = columnScanJson(*c.scan);
    return j;
}

} // namespace

std::string reportJson(const RunStats& s)
{
    ordered_json j;
    j["tool"] = "codeconvert-cli";
    // Scan wins over dry run: a scan with dryRun also set reports "scan".
    j["mode"] = s.scan ? "scan" : s.dryRun ? "dry-run" : "run";
    j["dataSource"] = text::toUtf8(s.dataSource);
    j["user"] = text::toUtf8(s.userName);
    j["map"] = {{"from", text::toUtf8(s.from)}, {"to", text::toUtf8(s.to)}};
    j["protect"] = kindsJson(s.protect);
    if (s.scan) {
        j["heuristic"] = kHeuristicNote;
        j["dictionaries"] = s.dictionaries;
        // The reason for judging by shapes alone is given only when no dictionary was loaded.
        if (s.dictionaries.empty())
            j["shapesAloneBecause"] = s.shapesAloneBecause;
    }
    j["started"] = s.started;
    // An empty journal name becomes null, while an empty deadline or resumed name leaves its key
    // out altogether.
    j["journal"] = s.journal.empty() ? ordered_json() : ordered_json(s.journal);
    if (!s.deadline.empty())
        j["deadline"] = s.deadline;
    if (!s.resumed.empty())
        j["resumes"] = s.resumed;
    j["elapsedSeconds"] = seconds(s.seconds);
    j["result"] = resultName(s.result);
    j["totals"] = {{"tables", s.totals.tables},
                   {"excludedTables", s.totals.excludedTables},
                   {"rowsRead", s.totals.rowsRead},
                   {"rowsChanged", s.totals.rowsChanged},
                   {"valuesChanged", s.totals.valuesChanged}};
    j["tables"] = ordered_json::array();
    for (const auto& t : s.tables) {
        ordered_json table;
        table["table"] = text::toUtf8(t.name);
        table["status"] = statusName(t.status);
        table["rowsRead"] = t.rowsRead;
        table["rowsChanged"] = t.rowsChanged;
        table["valuesChanged"] = t.valuesChanged;
        table["readFiltered"] = t.readFiltered;
        // Null when the engine read the table filtered, or no reason was set.
        table["readWholeBecause"]
            = t.readWholeBecause.empty() ? ordered_json() : ordered_json(text::toUtf8(t.readWholeBecause));
        table["elapsedSeconds"] = seconds(t.seconds);
        table["columns"] = ordered_json::array();
        for (const auto& c : t.columns)
            table["columns"].push_back(columnJson(c, t.rowsRead));
        // Triggers, generated columns, kinds and refusal appear only for tables with object
        // details; a missing refusal is null.
        if (t.objects) {
            ordered_json triggers = ordered_json::array();
            for (const auto& tr : t.objects->triggers)
                triggers.push_back({{"name", text::toUtf8(tr.name)},
                                    {"onUpdate", tr.onUpdate},
                                    {"enabled", tr.enabled},
                                    {"insteadOf", tr.insteadOf}});
            table["triggers"] = std::move(triggers);
            ordered_json generated = ordered_json::array();
            for (const auto& c : t.objects->generatedColumns)
                generated.push_back(text::toUtf8(c));
            table["generatedColumns"] = std::move(generated);
            ordered_json kinds = ordered_json::array();
            for (const auto& k : t.objects->kinds)
                kinds.push_back(text::toUtf8(k));
            table["kinds"] = std::move(kinds);
            table["refusal"] = t.objects->refusal ? ordered_json(text::toUtf8(*t.objects->refusal)) : ordered_json();
        }
        // The "columnsLeft" key is absent, not empty, when no column was left.
        if (!t.columnsLeft.empty()) {
            table["columnsLeft"] = ordered_json::array();
            for (const auto& [column, why] : t.columnsLeft)
                table["columnsLeft"].push_back({{"column", text::toUtf8(column)}, {"why", text::toUtf8(why)}});
        }
        // Key collisions are reported only by a scan.
        if (s.scan)
            table["keys"] = collisionsJson(t);
        if (t.failure)
            table["failure"] = failureJson(*t.failure, nullptr);
        j["tables"].push_back(std::move(table));
    }
    // The run's failure names its table when failedTable holds an index; at() throws
    // std::out_of_range if that index lies past the tables.
    j["failure"] = s.failure ? failureJson(*s.failure, s.failedTable ? &s.tables.at(*s.failedTable).name : nullptr)
                             : ordered_json();
    if (s.scan)
        j["suggestedOptions"] = s.suggestedOptions;
    // Every text is UTF-8 already (toUtf8, or excerpts of it); a stray byte
    // would still become U+FFFD rather than end the report.
    return j.dump(2, ' ', false, ordered_json::error_handler_t::replace) + "\n";
}

} // namespace cc::cli
