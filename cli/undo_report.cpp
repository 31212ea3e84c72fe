#include "cli/undo_report.h"

#include <nlohmann/json.hpp>

namespace cc::cli {

std::string undoReportJson(const UndoStats& s)
{
    using nlohmann::ordered_json;
    ordered_json j;
    j["tool"] = "codeconvert-cli";
    j["mode"] = s.dryRun ? "undo-dry-run" : "undo";
    j["journal"] = s.journal;
    j["dataSource"] = s.dataSource;
    j["runStarted"] = s.runStarted;
    j["result"] = !s.failure.empty() ? "failed" : s.conflicts.empty() ? "done" : "conflicts";
    j["totals"] = {{"rows", s.rows},
                   {"valuesReverted", s.reverted},
                   {"valuesAlreadyReverted", s.alreadyReverted},
                   {"attemptsNotWritten", s.attemptsNotWritten},
                   {"conflicts", s.conflicts.size()}};
    j["conflicts"] = ordered_json::array();
    for (const auto& c : s.conflicts)
        j["conflicts"].push_back({{"table", c.table},
                                  {"key", c.key},
                                  {"column", c.column},
                                  {"rowGone", c.rowGone},
                                  {"now", c.rowGone ? ordered_json() : ordered_json(c.now)}});
    j["journalDamage"] = s.damage.empty() ? ordered_json() : ordered_json(s.damage);
    j["failure"] = s.failure.empty() ? ordered_json() : ordered_json(s.failure);
    return j.dump(2, ' ', false, ordered_json::error_handler_t::replace) + "\n";
}

} // namespace cc::cli
