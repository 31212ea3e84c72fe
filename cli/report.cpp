#include "cli/report.h"

#include "cli/json.h"
#include "cli/scan_report.h"
#include "errors/fullstop.h"
#include "text/cp1250.h"

namespace cc::cli {

namespace {

const char* statusName(TableStatus s)
{
    switch (s) {
    case TableStatus::Excluded: return "excluded";
    case TableStatus::Done: return "done";
    case TableStatus::Failed: return "failed";
    case TableStatus::NotReached: break;
    }
    return "not-reached";
}

const char* resultName(RunResult r)
{
    switch (r) {
    case RunResult::Failed: return "failed";
    case RunResult::Interrupted: return "interrupted";
    case RunResult::Refused: return "refused";
    case RunResult::Done: break;
    }
    return "done";
}

void writeFailure(JsonWriter& j, const Failure& f, const std::string* table)
{
    j.beginObject();
    if (table)
        j.key("table").value(text::toUtf8(*table));
    j.key("message").value(text::toUtf8(withFullStop(f.message)));
    j.key("interrupted").value(f.interrupted);
    j.key("sqlStates").beginArray();
    for (const auto& r : f.records)
        j.value(text::toUtf8(r.SqlState));
    j.endArray();
    j.key("records").beginArray();
    for (const auto& r : f.records) {
        j.beginObject();
        j.key("sqlState").value(text::toUtf8(r.SqlState));
        j.key("nativeError").value(static_cast<long long>(r.NativeError));
        j.key("message").value(text::toUtf8(r.Message));
        j.endObject();
    }
    j.endArray();
    j.endObject();
}

} // namespace

std::string reportJson(const RunStats& s)
{
    long long rowsRead = 0, rowsChanged = 0, valuesChanged = 0, excluded = 0;
    for (const auto& t : s.tables) {
        rowsRead += t.rowsRead;
        rowsChanged += t.rowsChanged;
        valuesChanged += t.valuesChanged;
        excluded += t.status == TableStatus::Excluded;
    }

    JsonWriter j;
    j.beginObject();
    j.key("tool").value("codeconvert-cli");
    j.key("mode").value(s.scan ? "scan" : s.dryRun ? "dry-run" : "run");
    j.key("dataSource").value(text::toUtf8(s.dataSource));
    j.key("user").value(text::toUtf8(s.userName));
    j.key("map").beginObject();
    j.key("from").value(text::toUtf8(s.from));
    j.key("to").value(text::toUtf8(s.to));
    j.endObject();
    j.key("protect").beginArray();
    for (classify::SpanKind k : classify::kAllKinds)
        if (s.protect.has(k))
            j.value(classify::kindName(k));
    j.endArray();
    if (s.scan)
        j.key("heuristic").value(kHeuristicNote);
    j.key("started").value(s.started);
    j.key("elapsedSeconds").seconds(s.seconds);
    j.key("result").value(resultName(s.result));
    j.key("totals").beginObject();
    j.key("tables").value(static_cast<long long>(s.tables.size()));
    j.key("excludedTables").value(excluded);
    j.key("rowsRead").value(rowsRead);
    j.key("rowsChanged").value(rowsChanged);
    j.key("valuesChanged").value(valuesChanged);
    j.endObject();

    j.key("tables").beginArray();
    for (const auto& t : s.tables) {
        j.beginObject();
        j.key("table").value(text::toUtf8(t.name));
        j.key("status").value(statusName(t.status));
        j.key("rowsRead").value(t.rowsRead);
        j.key("rowsChanged").value(t.rowsChanged);
        j.key("valuesChanged").value(t.valuesChanged);
        j.key("elapsedSeconds").seconds(t.seconds);
        j.key("columns").beginArray();
        for (const auto& c : t.columns) {
            j.beginObject();
            j.key("column").value(text::toUtf8(c.name));
            j.key("excluded").value(c.excluded);
            j.key("rowsRead").value(t.rowsRead);
            j.key("rowsChanged").value(c.valuesChanged);
            j.key("valuesChanged").value(c.valuesChanged);
            j.key("examples").beginArray();
            for (const auto& e : c.examples) {
                j.beginObject();
                j.key("before").value(e.before);
                j.key("after").value(e.after);
                j.endObject();
            }
            j.endArray();
            j.key("protectedSpans").value(c.protectedSpans);
            if (c.scan) {
                j.key("scan");
                writeColumnScan(j, *c.scan);
            }
            j.endObject();
        }
        j.endArray();
        if (s.scan) {
            j.key("keys");
            writeCollisions(j, t);
        }
        if (t.failure) {
            j.key("failure");
            writeFailure(j, *t.failure, nullptr);
        }
        j.endObject();
    }
    j.endArray();

    j.key("failure");
    if (s.failure)
        writeFailure(j, *s.failure, s.failedTable ? &s.tables.at(*s.failedTable).name : nullptr);
    else
        j.null();
    if (s.scan) {
        j.key("suggestedOptions").beginArray();
        for (const auto& a : s.suggestedOptions)
            j.value(a);
        j.endArray();
    }
    j.endObject();
    return j.text();
}

} // namespace cc::cli
