#include "cli/options.h"

#include "text/cp1250.h"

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
    return "Usage: codeconvert-cli --dsn NAME [--user NAME] [--password-file FILE]\n"
           "                       [--table NAME]... [--from CHARS --to CHARS]\n"
           "\n"
           "Converts YUSCII text in every text column of every row of the listed tables\n"
           "of an ODBC data source, writing each changed row back at once.\n"
           "\n"
           "  --dsn NAME            the ODBC data source\n"
           "  --user NAME           the user name (default: sa)\n"
           "  --password-file FILE  read the password from the first line of FILE;\n"
           "                        otherwise from CODECONVERT_PASSWORD, otherwise a\n"
           "                        prompt when standard input is a terminal\n"
           "  --table NAME          convert this table (repeatable, in this order);\n"
           "                        default: every table the data source lists\n"
           "  --from CHARS          the ten source characters (default: ^@[]\\~`{}|)\n"
           "  --to CHARS            the ten target characters (default: ČŽŠĆĐčžšćđ)\n"
           "  --help                show this text\n"
           "\n"
           "Exit codes: 0 done, 1 the run failed, 2 usage or character map error.\n";
}

Options parseOptions(const std::vector<std::string>& args)
{
    Options o;
    bool haveDsn = false;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        auto value = [&]() -> const std::string& {
            if (i + 1 >= args.size())
                throw UsageError(a + " needs a value");
            return args[++i];
        };
        if (a == "--help" || a == "-h") {
            o.help = true;
        } else if (a == "--dsn") {
            o.dataSource = windows1250(a, value());
            haveDsn = true;
        } else if (a == "--user") {
            o.userName = windows1250(a, value());
        } else if (a == "--password-file") {
            o.passwordFile = value();
        } else if (a == "--table") {
            o.tables.push_back(windows1250(a, value()));
        } else if (a == "--from") {
            o.from = windows1250(a, value());
        } else if (a == "--to") {
            o.to = windows1250(a, value());
        } else if (a == "--password") {
            throw UsageError("the password is never taken from the command line: use --password-file, "
                             "CODECONVERT_PASSWORD or the prompt");
        } else {
            throw UsageError("unknown argument: " + a);
        }
    }
    if (o.help)
        return o;
    if (!haveDsn)
        throw UsageError("--dsn is required");
    if (o.from.has_value() != o.to.has_value())
        throw UsageError("--from and --to go together");
    return o;
}

} // namespace cc::cli
