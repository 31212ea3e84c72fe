/*
 * Parses the command line into Options and throws std::invalid_argument naming the bad argument.
 * Each option that takes a value uses the next argument, and a later repeat of an option
 * overwrites the earlier one, except --methods, which appends. Whole numbers go through number,
 * which checks that the text is used up, that it does not overflow and that it lies within
 * inclusive bounds. --rtt-ms and --methods split their value on commas. The step options (--step,
 * --for, --table, --from and the rest) are not listed in usageText. --testbench is the one option
 * required every time.
 */
#include "bench/options.h"

#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <stdexcept>

namespace cc::bench {

namespace {

long long number(const std::string& option, const std::string& text, long long low, long long high)
{
    char* end = nullptr;
    errno = 0;
    const long long value = std::strtoll(text.c_str(), &end, 10);
    // The empty check is needed because strtoll of "" leaves end at the terminator and would pass.
    // *end rejects trailing text such as "12x", and errno catches ERANGE overflow. Leading spaces
    // are accepted by strtoll.
    if (text.empty() || *end || errno || value < low || value > high)
        throw std::invalid_argument(option + " takes a whole number from " + std::to_string(low) + " to "
                                    + std::to_string(high) + ", not \"" + text + "\"");
    return value;
}

// "0,1,0.5": round trips in milliseconds, each from 0 to 1000.
std::vector<double> milliseconds(const std::string& option, const std::string& text)
{
    std::vector<double> values;
    std::size_t start = 0;
    for (;;) {
        // "0,1,0.5" gives {0, 1, 0.5}. An empty item, as in "1,,2" or a trailing comma, throws.
        const auto comma = text.find(',', start);
        const std::string item = text.substr(start, comma == std::string::npos ? std::string::npos : comma - start);
        char* end = nullptr;
        errno = 0;
        const double value = std::strtod(item.c_str(), &end);
        // isfinite is needed because strtod accepts "inf" and "nan".
        if (item.empty() || *end || errno || !std::isfinite(value) || value < 0 || value > 1000)
            throw std::invalid_argument(option + " takes milliseconds from 0 to 1000, separated by commas, not \""
                                        + text + "\"");
        values.push_back(value);
        if (comma == std::string::npos)
            return values;
        start = comma + 1;
    }
}

} // namespace

std::string usageText()
{
    return "usage: codeconvert-bench --testbench DIR [--rows N] [--share PERCENT] [--engine pg|sqlite|both]\n"
           "                         [--rounds R] [--rtt-ms MS[,MS...]] [--sqlite-sync default|off|both]\n"
           "                         [--json FILE] [--long-mb MB] [--keep]\n"
           "  --testbench DIR   the ODBC configurations written by testbench/odbc-config.sh (DIR/pg, DIR/sqlite)\n"
           "  --rows N          rows of the table (default 200000); the memory run uses 10 x N\n"
           "  --share PERCENT   rows with YUSCII characters (default 30)\n"
           "  --engine E        pg, sqlite or both (default both)\n"
           "  --rounds R        runs of each method, the better counts (default 2)\n"
           "  --rtt-ms MS       PostgreSQL through a relay that adds this round trip (half each way);\n"
           "                    several values run every method at each; 0 connects directly (default 0)\n"
           "  --sqlite-sync S   SQLite with the driver's default disk sync, without it, or both (default both);\n"
           "                    with the sync, the row-at-a-time window and baseline are not run\n"
           "  --json FILE       also write every figure to FILE as JSON\n"
           "  --long-mb MB      the memory of converting one text value of MB MiB (default 50; 0: skip)\n"
           "  --keep            leave the benchmark's tables in the databases\n";
}

Options parseOptions(int argc, char** argv)
{
    Options o;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        // Advancing i here keeps the value from being read as the next option. An option given
        // last with no value throws.
        auto value = [&]() -> std::string {
            if (i + 1 >= argc)
                throw std::invalid_argument(arg + " needs a value");
            return argv[++i];
        };
        // Bounds by option: rows 1 to 100000000, share 0 to 100, rounds 1 to 10, long-mb 0 to
        // 1024, bytes 8 to 2^30, relay port 1 to 65535, and round-trips fd 0 to 2^20.
        if (arg == "--testbench")
            o.testbench = value();
        else if (arg == "--rows")
            o.rows = number(arg, value(), 1, 100000000);
        else if (arg == "--share")
            o.sharePercent = static_cast<int>(number(arg, value(), 0, 100));
        else if (arg == "--engine") {
            const std::string e = value();
            // "both" runs PostgreSQL before SQLite.
            if (e == "both")
                o.engines = {"pg", "sqlite"};
            else if (e == "pg" || e == "sqlite")
                o.engines = {e};
            else
                throw std::invalid_argument("--engine takes pg, sqlite or both, not \"" + e + "\"");
        } else if (arg == "--rounds")
            o.rounds = static_cast<int>(number(arg, value(), 1, 10));
        else if (arg == "--rtt-ms")
            o.rttMs = milliseconds(arg, value());
        else if (arg == "--sqlite-sync") {
            const std::string v = value();
            if (v == "both")
                o.sqliteSync = {"default", "off"};
            else if (v == "default" || v == "off")
                o.sqliteSync = {v};
            else
                throw std::invalid_argument("--sqlite-sync takes default, off or both, not \"" + v + "\"");
        } else if (arg == "--json") {
            o.json = value();
            // An empty name is rejected because an empty json field means no file is written.
            if (o.json.empty())
                throw std::invalid_argument("--json needs a file name");
        } else if (arg == "--long-mb")
            o.longMb = static_cast<int>(number(arg, value(), 0, 1024));
        else if (arg == "--keep")
            o.keep = true;
        else if (arg == "--step")
            o.step = value();
        else if (arg == "--for")
            o.engine = value();
        else if (arg == "--table")
            o.table = value();
        else if (arg == "--from")
            o.from = value();
        else if (arg == "--methods") {
            const std::string list = value();
            std::size_t start = 0;
            // Empty items are kept, so "a,,b" gives "a", "", "b", and a repeated --methods adds to
            // the list.
            for (std::size_t comma; (comma = list.find(',', start)) != std::string::npos; start = comma + 1)
                o.methods.push_back(list.substr(start, comma - start));
            o.methods.push_back(list.substr(start));
        } else if (arg == "--shape")
            o.shape = value();
        else if (arg == "--cli-mode")
            o.cliMode = value();
        else if (arg == "--bytes")
            o.bytes = number(arg, value(), 8, 1LL << 30);
        else if (arg == "--relay-port")
            o.relayPort = static_cast<int>(number(arg, value(), 1, 65535));
        else if (arg == "--round-trips-fd")
            o.roundTripsFd = static_cast<int>(number(arg, value(), 0, 1 << 20));
        else if (arg == "--quick-source")
            o.quickSource = true;
        else if (arg == "--sync-each-record")
            o.syncEachRecord = true;
        else
            throw std::invalid_argument("unknown argument \"" + arg + "\"");
    }
    // This is checked only after the loop, so argument order does not matter, and a step run must
    // pass --testbench too.
    if (o.testbench.empty())
        throw std::invalid_argument("--testbench is missing");
    return o;
}

} // namespace cc::bench
