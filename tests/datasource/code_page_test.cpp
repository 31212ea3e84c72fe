// When a connection is refused for the client's code page: only a Microsoft
// SQL Server driver that translates text, on a Windows whose ANSI code page is
// not 1250.

#include "datasource/code_page.h"

#include <gtest/gtest.h>

namespace cc::test {
namespace {

TEST(CodePage, MicrosoftsDriversAreKnownByTheirFiles)
{
    const struct {
        const char* file;
        bool translating;
    } cases[] = {
        {"SQLSRV32.DLL", true},      {"sqlsrv32.dll", true},   {"SQLNCLI11.DLL", true}, {"msodbcsql17.dll", true},
        {"MSODBCSQL18.DLL", true},   {"libtdsodbc.so", false}, {"psqlodbcw.so", false}, {"", false},
        {"sqlsrv32.dll.bak", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(datasource::translatingDriver(c.file), c.translating) << c.file;
}

TEST(CodePage, RefusedOnlyWhereTheDriverWouldTranslateIntoAnotherCodePage)
{
    const struct {
        unsigned acp;
        const char* driver;
        std::optional<bool> autoTranslate;
        bool refused;
    } cases[] = {
        {1250, "SQLSRV32.DLL", true, false},        // the code page the text is in
        {1252, "SQLSRV32.DLL", true, true},         // an English Windows
        {1252, "SQLSRV32.DLL", std::nullopt, true}, // no answer: the default, on
        {1252, "SQLSRV32.DLL", false, false},       // translation off in the data source
        {65001, "msodbcsql18.dll", true, true},     // UTF-8 as the ANSI code page
        {1252, "msodbcsql18.dll", false, false},
        {1252, "psqlodbcw.so", std::nullopt, false}, // a driver that passes bytes as they are
    };
    for (const auto& c : cases) {
        const auto refusal = datasource::codePageRefusal({c.acp, c.driver, c.autoTranslate});
        EXPECT_EQ(refusal.has_value(), c.refused) << c.acp << " " << c.driver;
        if (refusal) {
            EXPECT_NE(refusal->find(std::to_string(c.acp)), std::string::npos) << *refusal;
            EXPECT_NE(refusal->find(c.driver), std::string::npos) << *refusal;
        }
    }
}

} // namespace
} // namespace cc::test
