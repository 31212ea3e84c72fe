// Which data sources the window offers, for answers of the driver manager
// that unixODBC does not give on demand: a name listed twice, a description
// with a trailing blank, a failure part-way, a failure raised.

#include "errors/errors.h"
#include "odbc/api.h"
#include "tests/window/window_fixture.h"

#include <QComboBox>
#include <QPlainTextEdit>

#include <cstring>

namespace cc::test {
namespace {

struct Source {
    SQLRETURN rc;
    std::string name; // Windows-1250 bytes
    std::string description;
};

class ScriptedSources : public odbc::Api {
public:
    explicit ScriptedSources(std::vector<Source> script, bool raise = false) : script_(std::move(script)), raise_(raise)
    {
    }
    int connects = 0;

    SQLRETURN DataSources(SQLHENV, SQLUSMALLINT direction, SQLCHAR* name, SQLSMALLINT, SQLSMALLINT*, SQLCHAR* desc,
                          SQLSMALLINT, SQLSMALLINT*) override
    {
        if (direction != SQL_FETCH_NEXT)
            next_ = 0;
        if (next_ >= script_.size()) {
            if (raise_)
                throw EODBCExpress("raised in the middle of the enumeration");
            return SQL_NO_DATA;
        }
        const Source& s = script_[next_++];
        std::strcpy(reinterpret_cast<char*>(name), s.name.c_str());
        std::strcpy(reinterpret_cast<char*>(desc), s.description.c_str());
        return s.rc;
    }
    SQLRETURN DriverConnect(SQLHDBC, SQLHWND, SQLCHAR*, SQLSMALLINT, SQLCHAR*, SQLSMALLINT, SQLSMALLINT*,
                            SQLUSMALLINT) override
    {
        ++connects;
        return SQL_ERROR;
    }

private:
    std::vector<Source> script_;
    std::size_t next_ = 0;
    bool raise_;
};

class DiscoveryJudging : public WindowTest {
protected:
    std::vector<QString> items()
    {
        auto* box = control<QComboBox>("fDataSource");
        std::vector<QString> result;
        for (int i = 0; i < box->count(); ++i)
            result.push_back(box->itemText(i));
        return result;
    }
};

TEST_F(DiscoveryJudging, TheFirstEntryOfANameDecidesAndTheBoxSorts)
{
    ScriptedSources fake({
        {SQL_SUCCESS, "zulu", "SQL Server"},
        {SQL_SUCCESS, "Alpha", "SQL Server "}, // a trailing blank: refused ...
        {SQL_SUCCESS, "alpha", "sql server"},  // ... and so is this entry of that name
        {SQL_SUCCESS, "Mike", "SQL SERVER"},
        {SQL_SUCCESS, "mike", "Other"}, // judged by Mike's description: offered
        {SQL_SUCCESS_WITH_INFO, "Echo", "sQl SeRvEr"},
        {SQL_SUCCESS, "Echo", "SQL Server"}, // twice, side by side
        {SQL_SUCCESS, "Pg", "PostgreSQL"},
        {SQL_SUCCESS, "Dom", "SQL  Server"},
        {SQL_SUCCESS, "\xC8rna", "SQL Server"}, // Črna: after C, before D
        {SQL_SUCCESS, "Cesta", "SQL Server"},
        {SQL_SUCCESS, "Delta", "SQL Server"},
        {SQL_ERROR, "", ""}, // ends the enumeration quietly
        {SQL_SUCCESS, "Never", "SQL Server"},
    });
    odbc::ScopedApi scoped(fake);
    open();

    EXPECT_EQ(items(), (std::vector<QString>{"Cesta", QStringLiteral("\u010Crna"), "Delta", "Echo", "Echo", "Mike",
                                             "mike", "zulu"}));
    auto* box = control<QComboBox>("fDataSource");
    EXPECT_EQ(box->currentText(), "");
    EXPECT_EQ(box->currentIndex(), -1);
    EXPECT_EQ(control<QPlainTextEdit>("TableNames")->toPlainText(), "");
    EXPECT_EQ(fake.connects, 0);
    EXPECT_TRUE(catcher.boxes.empty()) << catcher.texts();
}

TEST_F(DiscoveryJudging, AFailureRaisedIsSwallowed)
{
    ScriptedSources fake({{SQL_SUCCESS, "Early", "SQL Server"}}, /*raise=*/true);
    odbc::ScopedApi scoped(fake);
    open();

    EXPECT_TRUE(items().empty());
    EXPECT_TRUE(catcher.boxes.empty()) << catcher.texts();
    EXPECT_TRUE(form->isVisible());
}

} // namespace
} // namespace cc::test
