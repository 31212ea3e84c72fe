// codeconvert-cli: the conversion run from the command line, over the same
// engine as the window.

#include "cli/options.h"
#include "cli/password.h"
#include "cli/terminal.h"
#include "convert/converter.h"
#include "errors/errors.h"
#include "errors/fullstop.h"
#include "errors/release.h"
#include "text/cp1250.h"

#include <iostream>

namespace {

int fail(const std::exception& error, int code)
{
    const auto* own = dynamic_cast<const cc::Exception*>(&error);
    const std::string message = own ? cc::text::toUtf8(cc::withFullStop(own->message()))
                                    : cc::withFullStop(error.what());
    std::cerr << message << std::endl;
    cc::releaseError(error);
    return code;
}

} // namespace

int main(int argc, char** argv)
{
    using namespace cc;
    cli::Options options;
    try {
        options = cli::parseOptions(std::vector<std::string>(argv + 1, argv + argc));
    } catch (const cli::UsageError& e) {
        std::cerr << "codeconvert-cli: " << e.what() << "\n\n" << cli::usageText();
        return 2;
    }
    if (options.help) {
        std::cout << cli::usageText();
        return 0;
    }

    convert::Boxes source = convert::defaultSourceBoxes(), target = convert::defaultTargetBoxes();
    if (options.from) {
        // The joined texts stand in the first box; only joined lengths count.
        source = {*options.from};
        target = {*options.to};
    }

    convert::Converter converter;
    cli::TerminalObserver observer(std::cout, cli::stdoutIsTerminal());
    try {
        const std::string password = cli::readPassword(options.passwordFile);
        auto tables = converter.fDataSourceChange(options.dataSource, options.userName, password);
        if (!options.tables.empty())
            tables = options.tables;
        converter.Button1Click(source, target, tables, observer);
    } catch (const cli::UsageError& e) {
        std::cerr << "codeconvert-cli: " << e.what() << "\n";
        return 2;
    } catch (const EAbort&) {
        return 2; // the map's own message has been shown
    } catch (const std::exception& e) {
        return fail(e, 1);
    }
    return 0;
}
