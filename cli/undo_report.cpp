/*
 * Builds the JSON report of an undo from UndoStats, with keys in a fixed order (ordered_json keeps
 * insertion order). The overall result is chosen by precedence, each conflict is listed with its
 * reason, and empty strings are written as null.
 */
#include "cli/undo_report.h"

#include <nlohmann/json.hpp>

namespace cc::cli {

namespace {

// Refused outranks failed, which outranks partial. For example, a failure together with
// partialAtLine reads "failed". A run that stopped for none of these is "done" only when no
// conflict was met.
const char* resultOf(const UndoStats& s)
{
    if (s.refused)
        return "refused";
    if (!s.failure.empty())
        return "failed";
    if (s.partialAtLine)
        return "partial";
    return s.conflicts.empty() ? "done" : "conflicts";
}

const char* reasonOf(undo::Conflict::Kind kind)
{
    switch (kind) {
    case undo::Conflict::Kind::Changed: return "changed";
    case undo::Conflict::Kind::RowGone: return "rowGone";
    case undo::Conflict::Kind::NotLocated: return "notLocated";
    case undo::Conflict::Kind::ColumnGone: return "columnGone";
    // NotReverted breaks out to the return below, so it shares "notReverted" with any value the
    // switch does not list.
    case undo::Conflict::Kind::NotReverted: break;
    }
    return "notReverted";
}

} // namespace

std::string undoReportJson(const UndoStats& s)
{
    using nlohmann::ordered_json;
    auto orNull = [](const std::string& text) { return text.empty() ? ordered_json() : ordered_json(text); };
    ordered_json j;
    j["tool"] = "codeconvert-cli";
    j["mode"] = s.dryRun ? "undo-dry-run" : "undo";
    j["journal"] = s.journal;
    j["dataSource"] = s.dataSource;
    j["database"] = orNull(s.database);
    j["runStarted"] = s.runStarted;
    j["result"] = resultOf(s);
    // Null when the journal was read to its end.
    j["partialAtLine"] = s.partialAtLine ? ordered_json(*s.partialAtLine) : ordered_json();
    j["totals"] = {{"rows", s.totals.rows},
                   {"valuesReverted", s.totals.reverted},
                   {"valuesAlreadyReverted", s.totals.alreadyReverted},
                   {"attemptsNotWritten", s.totals.attemptsNotWritten},
                   {"conflicts", s.conflicts.size()}};
    j["conflicts"] = ordered_json::array();
    for (const auto& c : s.conflicts)
        j["conflicts"].push_back(
            {{"table", c.table},
             {"key", c.key},
             {"column", c.column},
             {"reason", reasonOf(c.kind)},
             {"rowGone", c.kind == undo::Conflict::Kind::RowGone},
             {"now", c.kind == undo::Conflict::Kind::Changed ? ordered_json(c.now) : ordered_json()},
             {"text", undo::conflictText(c)}});
    j["journalDamage"] = orNull(s.damage);
    j["failure"] = orNull(s.failure);
    // With the replace handler, invalid UTF-8 is replaced instead of making dump throw. The report
    // ends with a newline.
    return j.dump(2, ' ', false, ordered_json::error_handler_t::replace) + "\n";
}

} // namespace cc::cli
