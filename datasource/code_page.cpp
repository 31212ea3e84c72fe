/*
 * Decides whether a connection must be refused because a Microsoft SQL Server driver would
 * translate the tool's Windows-1250 bytes under another ANSI code page. translationFacts gathers
 * the code page, the driver file and the driver's translate attribute from an open connection, and
 * stops as soon as the outcome is settled. codePageRefusal turns those facts into a message or
 * none. translatingDriver is the name test both use.
 */
#include "datasource/code_page.h"

#include "odbc/api.h"

#include <algorithm>
#include <cctype>

#ifdef _WIN32
#include <windows.h>
#endif

namespace cc::datasource {

namespace {

// From Microsoft's odbcss.h / msodbcsql.h; the names are not in unixODBC's
// headers.
constexpr SQLINTEGER kCoptSsTranslate = 1200 + 20; // SQL_COPT_SS_TRANSLATE
// Any other value the driver reports counts as translating.
constexpr SQLUINTEGER kXlOff = 0;                  // SQL_XL_OFF

// Each byte goes through unsigned char, so bytes above 127 are valid input to std::tolower.
std::string lower(std::string_view s)
{
    std::string out(s);
    std::transform(out.begin(), out.end(), out.begin(), [](unsigned char c) { return std::tolower(c); });
    return out;
}

} // namespace

bool translatingDriver(std::string_view driverFile)
{
    const std::string file = lower(driverFile);
    // rfind(x, 0) == 0 is a prefix test: "msodbcsql17.dll" matches, while "sqlsrv32.dll" must
    // match whole.
    return file == "sqlsrv32.dll" || file.rfind("sqlncli", 0) == 0 || file.rfind("msodbcsql", 0) == 0;
}

std::optional<std::string> codePageRefusal(const TranslationFacts& facts)
{
    // The comparison with false holds only when the driver answered "off"; an unanswered attribute
    // (nullopt) counts as translating and leads to refusal.
    if (facts.ansiCodePage == 1250 || !translatingDriver(facts.driverFile) || facts.autoTranslate == false)
        return std::nullopt;
    return "Kodna stran sistema Windows je " + std::to_string(facts.ansiCodePage) + ", ne 1250, gonilnik "
           + facts.driverFile
           + " pa prevaja besedilo (AutoTranslate): \xE8rke bi se zapisale napa\xE8no. V viru podatkov izklopite "
             "\"Perform translation for character data\" ali nastavite jezik za programe brez Unicode na "
             "sloven\x9A\xE8ino.";
}

TranslationFacts translationFacts(odbc::Connection& connection)
{
    TranslationFacts facts;
#ifdef _WIN32
    // Off Windows the default 1250 stays, so the function returns at once.
    facts.ansiCodePage = GetACP();
#endif
    if (facts.ansiCodePage == 1250)
        return facts; // nothing to ask the driver
    facts.driverFile = connection.infoText(SQL_DRIVER_NAME).value_or(std::string());
    if (!translatingDriver(facts.driverFile))
        return facts;
    SQLUINTEGER value = 0;
    SQLINTEGER length = 0;
    // When the driver rejects the attribute, autoTranslate stays empty.
    if (SQL_SUCCEEDED(odbc::api().GetConnectAttr(connection.handle(), kCoptSsTranslate, &value, sizeof value, &length)))
        facts.autoTranslate = value != kXlOff;
    return facts;
}

} // namespace cc::datasource
