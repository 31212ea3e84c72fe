// codeconvert-cli: the conversion run from the command line, over the same
// engine as the window, with a preview (--dry-run), exclusions, a JSON report
// and progress for administrators.

#include "cli/data_sources.h"
#include "cli/message_text.h"
#include "cli/options.h"
#include "cli/password.h"
#include "cli/run.h"
#include "cli/run_stats.h"
#include "cli/system_text.h"
#include "cli/table_list.h"
#include "cli/undo.h"
#include "cli/verify.h"
#include "odbc/connection.h"
#include "text/cp1250.h"
#include "version/version.h"

#include <algorithm>
#include <iostream>

namespace {

using namespace cc;

// Without allDrivers this prints the offered data sources, one per line. With allDrivers it prints
// every source and its driver, each name padded to two blanks past the longest name, measured in
// UTF-8 bytes: the names "A" and "Long" put both drivers after six characters.
int listSources(bool allDrivers)
{
    if (allDrivers) {
        const auto entries = cli::allDataSources();
        std::size_t width = 0;
        for (const auto& e : entries)
            width = std::max(width, text::toUtf8(e.name).size());
        for (const auto& e : entries) {
            const std::string name = text::toUtf8(e.name);
            std::cout << name << std::string(width - name.size() + 2, ' ') << text::toUtf8(e.driver) << "\n";
        }
    } else {
        for (const auto& name : cli::offeredDataSources())
            std::cout << text::toUtf8(name) << "\n";
    }
    return cli::kDone;
}

// Connects as a run would, with the password from readPassword, and prints the tables a run would
// take, one per line, so that the output can serve as a --tables-file. A UsageError goes to
// usageError; any other failure is shown through shownMessage, passed to odbc::releaseError and
// gives kFailed.
int listTables(const cli::Options& options)
{
    convert::Converter converter;
    try {
        const std::string password = cli::readPassword(options.passwordFile);
        converter.connect({options.dataSource, options.userName, password, {}});
        // The list is a tables file: a name that a line cannot hold is
        // left out, said, and the list is not called whole (exit 1).
        bool leftOut = false;
        for (const auto& name : converter.listRunTables()) {
            if (cli::fitsOnALine(name)) {
                std::cout << text::toUtf8(name) << "\n";
                continue;
            }
            // Standard output is flushed first, so that the names already listed come before this
            // message where both streams share one terminal.
            std::cout.flush();
            std::cerr << "codeconvert-cli: the table \"" << text::toUtf8(cli::escapedLineEnds(name))
                      << "\" holds a line end, which a line of a tables file cannot hold: it is left out of the "
                         "list (name it with --table)."
                      << std::endl;
            leftOut = true;
        }
        // The remaining names are still listed; a single left-out name is enough to make the exit
        // kFailed.
        if (leftOut)
            return cli::kFailed;
    } catch (const cli::UsageError& e) {
        return cli::usageError(e.what(), false);
    } catch (const std::exception& e) {
        std::cerr << cli::shownMessage(cli::failureOf(e).message) << std::endl;
        odbc::releaseError(e);
        return cli::kFailed;
    }
    return cli::kDone;
}

} // namespace

// A UsageError from parsing exits through usageError. Otherwise each command goes to its own
// handler, and a plain run, the one case that leaves the switch, goes to Run.
int main(int argc, char** argv)
{
    const cli::Utf8Console console;
    cli::Options options;
    try {
        options = cli::parseOptions(cli::commandLineArguments(argc, argv));
    } catch (const cli::UsageError& e) {
        return cli::usageError(e.what(), true);
    }
    switch (options.command) {
    case cli::Command::Help: std::cout << cli::usageText(); return cli::kDone;
    case cli::Command::Version: std::cout << "codeconvert-cli " << programVersion() << "\n"; return cli::kDone;
    case cli::Command::ListSources: return listSources(options.allDrivers);
    case cli::Command::ListTables: return listTables(options);
    case cli::Command::Undo: return cli::Undo(options).main();
    case cli::Command::Verify: return cli::Verify(options).main();
    case cli::Command::Run: break;
    }
    return cli::Run(options).main();
}
