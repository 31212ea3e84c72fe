/*
 * Turns parsed Options back into the command-line words that choose a run's rows and values, in a
 * fixed order: tables, exclusions, inclusions, the map, protection, then --read-all and the two
 * numbers, which are always written, defaults included.
 */
#include "cli/export_script.h"

namespace cc::cli {

std::vector<std::string> exportedOptions(const Options& o)
{
    std::vector<std::string> args;
    for (const auto& t : o.tables)
        args.insert(args.end(), {"--table", t});
    for (const auto& e : o.exclusions)
        args.insert(args.end(), {"--exclude", e});
    for (const auto& i : o.inclusions)
        args.insert(args.end(), {"--include", i});
    // Reading *o.to here relies on parseOptions refusing --from without --to.
    if (o.from)
        args.insert(args.end(), {"--from", *o.from, "--to", *o.to});
    if (!o.protect.empty())
        args.insert(args.end(), {"--protect", classify::kindList(o.protect)});
    if (o.readAll)
        args.emplace_back("--read-all");
    args.insert(args.end(), {"--batch", std::to_string(o.batchRows)});
    args.insert(args.end(), {"--lock-timeout", std::to_string(o.lockTimeoutSeconds)});
    return args;
}

} // namespace cc::cli
