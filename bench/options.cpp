#include "bench/options.h"

#include <cerrno>
#include <cstdlib>
#include <stdexcept>

namespace cc::bench {

namespace {

long long number(const std::string& option, const std::string& text, long long low, long long high)
{
    char* end = nullptr;
    errno = 0;
    const long long value = std::strtoll(text.c_str(), &end, 10);
    if (text.empty() || *end || errno || value < low || value > high)
        throw std::invalid_argument(option + " takes a whole number from " + std::to_string(low) + " to "
                                    + std::to_string(high) + ", not \"" + text + "\"");
    return value;
}

} // namespace

std::string usageText()
{
    return "usage: codeconvert-bench --testbench DIR [--rows N] [--share PERCENT] [--engine pg|sqlite|both]\n"
           "                         [--rounds R] [--keep]\n"
           "  --testbench DIR   the ODBC configurations written by testbench/odbc-config.sh (DIR/pg, DIR/sqlite)\n"
           "  --rows N          rows of the table (default 200000); the memory run uses 10 x N\n"
           "  --share PERCENT   rows with YUSCII characters (default 30)\n"
           "  --engine E        pg, sqlite or both (default both)\n"
           "  --rounds R        runs of each method, the better counts (default 2)\n"
           "  --keep            leave the benchmark's tables in the databases\n";
}

Options parseOptions(int argc, char** argv)
{
    Options o;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        auto value = [&]() -> std::string {
            if (i + 1 >= argc)
                throw std::invalid_argument(arg + " needs a value");
            return argv[++i];
        };
        if (arg == "--testbench")
            o.testbench = value();
        else if (arg == "--rows")
            o.rows = number(arg, value(), 1, 100000000);
        else if (arg == "--share")
            o.sharePercent = static_cast<int>(number(arg, value(), 0, 100));
        else if (arg == "--engine") {
            const std::string e = value();
            if (e == "both")
                o.engines = {"pg", "sqlite"};
            else if (e == "pg" || e == "sqlite")
                o.engines = {e};
            else
                throw std::invalid_argument("--engine takes pg, sqlite or both, not \"" + e + "\"");
        } else if (arg == "--rounds")
            o.rounds = static_cast<int>(number(arg, value(), 1, 10));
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
        else
            throw std::invalid_argument("unknown argument \"" + arg + "\"");
    }
    if (o.testbench.empty())
        throw std::invalid_argument("--testbench is missing");
    return o;
}

} // namespace cc::bench
