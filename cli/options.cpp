#include "cli/options.h"

#include "text/cp1250.h"

#include <algorithm>
#include <set>
#include <stdexcept>

namespace cc::cli {

namespace {

std::string windows1250(const std::string& option, const std::string& utf8)
{
    auto converted = text::tryFromUtf8(utf8);
    if (!converted)
        throw UsageError(option + ": " + converted.error);
    return converted.bytes;
}

} // namespace

const char* usageText()
{
    return "Usage:\n"
           "  codeconvert-cli --dsn NAME [--user NAME] [--password-file FILE]\n"
           "                  [--table NAME... | --tables-file FILE] [--exclude TABLE[.COLUMN]]...\n"
           "                  [--from CHARS --to CHARS] [--dry-run | --scan]\n"
           "                  [--protect KIND[,KIND...]] [--report FILE]\n"
           "  codeconvert-cli --dsn NAME [--user NAME] [--password-file FILE] --list-tables\n"
           "  codeconvert-cli --list-sources [--all-drivers]\n"
           "  codeconvert-cli --help\n"
           "\n"
           "Converts YUSCII text in every text column of every row of the listed tables\n"
           "of an ODBC data source, writing each changed row back at once. There is no\n"
           "transaction and no undo: preview with --dry-run or --scan first.\n"
           "\n"
           "Connection:\n"
           "  --dsn NAME              the ODBC data source\n"
           "  --user NAME             the user name (default: sa)\n"
           "  --password-file FILE    read the password from the first line of FILE;\n"
           "                          otherwise from CODECONVERT_PASSWORD, otherwise a\n"
           "                          prompt when standard input is a terminal, else empty;\n"
           "                          never from the command line, never shown\n"
           "\n"
           "Tables:\n"
           "  --table NAME            convert this table (repeatable, in this order);\n"
           "                          default: every table the data source lists\n"
           "  --tables-file FILE      convert the tables named in FILE (UTF-8), one per\n"
           "                          line, in file order: a last empty line does not\n"
           "                          count, any other empty line is an empty name, lines\n"
           "                          are not trimmed, a CR before the line end is dropped\n"
           "  --exclude TABLE         skip this table entirely (repeatable)\n"
           "  --exclude TABLE.COLUMN  never convert this column of this table; it never\n"
           "                          makes a row change (repeatable)\n"
           "                          Names are matched exactly as the data source reports\n"
           "                          them. A value that is the name of a table of the run\n"
           "                          excludes that table; otherwise its longest part\n"
           "                          before a \".\" that names a table of the run is the\n"
           "                          table and the rest is the column. An exclusion that\n"
           "                          matches no table or column stops before anything is\n"
           "                          converted.\n"
           "\n"
           "Conversion:\n"
           "  --from CHARS            the ten source characters (default: ^@[]\\~`{}|)\n"
           "  --to CHARS              the ten target characters (default: ČŽŠĆĐčžšćđ)\n"
           "  --dry-run               read every table as a run does and write nothing;\n"
           "                          show per table and text column the rows read, the\n"
           "                          rows and values that would change and up to three\n"
           "                          examples; a table that could not be written (no key)\n"
           "                          is reported and the preview goes on\n"
           "  --scan                  a dry run that also sorts every value holding a\n"
           "                          source character: YUSCII, e-mail address, URL, path,\n"
           "                          markup, mixed, already converted or other; per column\n"
           "                          the counts, examples and a verdict (convert, exclude,\n"
           "                          review), key values that would collide, and the\n"
           "                          --exclude and --protect options it suggests. A\n"
           "                          heuristic: check the examples before you follow it\n"
           "  --protect KINDS         keep e-mail addresses (email), URLs (url), file and\n"
           "                          network paths (path) or markup (markup) as they are,\n"
           "                          converting the rest of each value; KINDS is a comma-\n"
           "                          separated list. For runs, dry runs and scans\n"
           "  --report FILE           write a JSON summary of the run, dry run or scan to\n"
           "                          FILE, also when the run fails\n"
           "\n"
           "Information:\n"
           "  --list-sources          the data sources of the \"SQL Server\" driver, sorted\n"
           "  --all-drivers           with --list-sources: every data source and its driver\n"
           "  --list-tables           the tables of --dsn, one per line (a --tables-file)\n"
           "  --help                  show this text\n"
           "\n"
           "Progress goes to standard output: on a terminal a bar per table with rows\n"
           "done, rows per second and time left, redrawn in place; otherwise plain lines.\n"
           "Each table ends with a summary line. Ctrl-C stops the run after the current\n"
           "row (a second Ctrl-C at once).\n"
           "\n"
           "Exit codes:\n"
           "  0  done\n"
           "  1  the run failed or was interrupted, or the dry run found a table that would\n"
           "     fail; the message is on standard error. Rows written before stay written;\n"
           "     the same command run again converts what is left.\n"
           "  2  usage error, unreadable input file, unknown exclusion or rejected\n"
           "     character map; nothing was written.\n";
}

Options parseOptions(const std::vector<std::string>& args)
{
    Options o;
    std::set<std::string> given;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        auto value = [&]() -> const std::string& {
            if (i + 1 >= args.size())
                throw UsageError(a + " needs a value");
            return args[++i];
        };
        // Options that take one value may be given once.
        auto once = [&] {
            if (given.count(a))
                throw UsageError(a + " is given twice");
        };
        if (a == "--help" || a == "-h") {
            given.insert("--help");
            continue;
        }
        if (a == "--dsn") {
            once();
            o.dataSource = windows1250(a, value());
        } else if (a == "--user") {
            once();
            o.userName = windows1250(a, value());
        } else if (a == "--password-file") {
            once();
            o.passwordFile = value();
        } else if (a == "--table") {
            o.tables.push_back(windows1250(a, value()));
        } else if (a == "--tables-file") {
            once();
            o.tablesFile = value();
        } else if (a == "--exclude") {
            const std::string& v = value();
            if (v.empty())
                throw UsageError("--exclude needs a table name or TABLE.COLUMN");
            o.exclusions.push_back(windows1250(a, v));
        } else if (a == "--from") {
            once();
            o.from = windows1250(a, value());
        } else if (a == "--to") {
            once();
            o.to = windows1250(a, value());
        } else if (a == "--report") {
            once();
            o.reportFile = value();
            if (o.reportFile->empty())
                throw UsageError("--report needs a file name");
        } else if (a == "--dry-run") {
            o.dryRun = true;
        } else if (a == "--scan") {
            o.scan = true;
        } else if (a == "--protect") {
            once();
            try {
                o.protect = classify::parseKinds(value());
            } catch (const std::invalid_argument& e) {
                throw UsageError(std::string("--protect: ") + e.what());
            }
        } else if (a == "--list-sources") {
            o.command = Command::ListSources;
        } else if (a == "--all-drivers") {
            o.allDrivers = true;
        } else if (a == "--list-tables") {
            o.command = Command::ListTables;
        } else if (a == "--password" || a.rfind("--password=", 0) == 0) {
            throw UsageError("the password is never taken from the command line: use --password-file, "
                             "CODECONVERT_PASSWORD or the prompt");
        } else {
            throw UsageError("unknown argument: " + a);
        }
        given.insert(a);
    }
    if (given.count("--help")) {
        o.command = Command::Help;
        return o;
    }
    if (given.count("--list-sources") && given.count("--list-tables"))
        throw UsageError("--list-sources and --list-tables go alone");

    // The options each command accepts.
    auto onlyThese = [&](const char* command, std::initializer_list<const char*> allowed) {
        for (const auto& g : given) {
            if (g == command
                || std::any_of(allowed.begin(), allowed.end(), [&](const char* name) { return g == name; }))
                continue;
            throw UsageError(g + " does not go with " + command);
        }
    };
    if (given.count("--all-drivers") && !given.count("--list-sources"))
        throw UsageError("--all-drivers goes only with --list-sources");

    switch (o.command) {
    case Command::ListSources: onlyThese("--list-sources", {"--all-drivers"}); return o;
    case Command::ListTables:
        onlyThese("--list-tables", {"--dsn", "--user", "--password-file"});
        if (!given.count("--dsn"))
            throw UsageError("--list-tables needs --dsn");
        return o;
    default: break;
    }

    if (!given.count("--dsn"))
        throw UsageError("--dsn is required");
    if (o.from.has_value() != o.to.has_value())
        throw UsageError("--from and --to go together");
    if (!o.tables.empty() && o.tablesFile)
        throw UsageError("--table and --tables-file do not go together");
    o.dryRun = o.dryRun || o.scan; // a scan writes nothing
    return o;
}

} // namespace cc::cli
