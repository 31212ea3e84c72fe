// Data source discovery from real ODBC files: the user and system data
// sources that unixODBC reads, judged by their driver, sorted by the box.
// Every case writes its own configuration and runs in a process of its own.

#include "tests/support/odbc_files.h"
#include "tests/window/window_fixture.h"

#include <QComboBox>
#include <QPlainTextEdit>

namespace cc::test {
namespace {

class Discovery : public WindowTest {
protected:
    std::vector<QString> offered(const std::string& systemSources, const std::string& userSources)
    {
        OdbcFiles files(systemSources, userSources);
        open();
        auto* box = control<QComboBox>("fDataSource");
        std::vector<QString> items;
        for (int i = 0; i < box->count(); ++i)
            items.push_back(box->itemText(i));
        EXPECT_EQ(box->currentText(), "");
        EXPECT_EQ(control<QPlainTextEdit>("TableNames")->toPlainText(), "");
        EXPECT_TRUE(catcher.boxes.empty()) << catcher.texts();
        return items;
    }
};

TEST_F(Discovery, SqlServerInAnyAsciiCaseFromBothFilesSorted)
{
    EXPECT_EQ(offered("[zulu]\nDriver=SQL Server\n\n"
                      "[Pg]\nDriver=PostgreSQL\n\n"
                      "[alpha]\nDriver=sql server\n\n"
                      "[Servers]\nDriver=SQL Servers\n\n"
                      "[Native]\nDriver=SQL Server Native Client 11.0\n\n"
                      "[Path]\nDriver=/usr/lib/x86_64-linux-gnu/odbc/libtdsodbc.so\n\n"
                      "[Mike]\nDriver=SQL SERVER\n",
                      "[kilo]\nDriver=sQl SeRvEr\n\n"
                      "[Lite]\nDriver=SQLite3\n"),
              (std::vector<QString>{"alpha", "kilo", "Mike", "zulu"}));
}

// unixODBC gives a name defined in both files once, as the user file has
// it: the user's entry decides.
TEST_F(Discovery, ANameInBothFilesIsJudgedByTheUserEntry)
{
    EXPECT_EQ(offered("[Both]\nDriver=SQL Server\n\n[Theirs]\nDriver=SQL Server\n\n[Shared]\nDriver=PostgreSQL\n",
                      "[Both]\nDriver=PostgreSQL\n\n[Mine]\nDriver=SQL Server\n\n[Shared]\nDriver=SQL Server\n"),
              (std::vector<QString>{"Mine", "Shared", "Theirs"}));
}

TEST_F(Discovery, NoDataSourcesAtAll) { EXPECT_TRUE(offered("", "").empty()); }

} // namespace
} // namespace cc::test
