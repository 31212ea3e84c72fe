// Failures of real drivers as the window shows them: a write a trigger
// refuses, a message longer than a diagnostic record holds, and (on the
// PostgreSQL server) a connection lost in the middle of a run; each in the
// error box with the driver's message, the window and the rows written
// before left as they were, and the next "Obdelaj" starting again.

#include "errors/errors.h"
#include "tests/support/test_bench.h"
#include "tests/support/connection_spy.h"
#include "tests/support/sql_session.h"
#include "tests/window/window_fixture.h"
#include "window/qt/app_title.h"
#include "window/qt/cp1250_text.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProgressBar>

#include <utility>

namespace cc::test {
namespace {

const QString kDone = QStringLiteral("Popravljanje zaklju\u010Deno");

// What the box shows for a driver message: the text, with a full stop when
// its last byte is above ".".
QString shownFor(const std::string& message)
{
    const bool stop = !message.empty() && static_cast<unsigned char>(message.back()) > 0x2E;
    return window::fromCp1250(stop ? message + "." : message);
}

class ErrorRun : public WindowDbTest {
protected:
    ConnectionSpy spy;
    odbc::ScopedApi seam{spy};

    // SQLite's streaming data source keeps the table locked while a failed
    // run's statement stays open; its buffered one does not.
    std::string dsn() const { return bench.pg() ? bench.dsn : bench.bufferedDsn; }
    // A BEFORE UPDATE trigger that raises `message` for the rows `when` holds.
    void refuse(const std::string& name, const std::string& when, const std::string& message)
    {
        if (bench.pg()) {
            sql.exec("CREATE OR REPLACE FUNCTION " + name
                     + "_refuse() RETURNS trigger LANGUAGE plpgsql AS $$BEGIN "
                       "IF "
                     + when + " THEN RAISE EXCEPTION '%', '" + message + "'; END IF; RETURN NEW; END$$");
            sql.exec("CREATE TRIGGER " + name + "_refuse BEFORE UPDATE ON " + name + " FOR EACH ROW EXECUTE FUNCTION "
                     + name + "_refuse()");
        } else {
            sql.exec("CREATE TRIGGER " + name + "_refuse BEFORE UPDATE ON " + name + " WHEN " + when
                     + " BEGIN SELECT RAISE(ABORT, '" + message + "'); END");
        }
    }
    void choose(const std::string& name)
    {
        auto* box = control<QComboBox>("fDataSource");
        const int row = box->findText(QString::fromStdString(name), Qt::MatchExactly);
        ASSERT_GE(row, 0) << name << " is not offered";
        box->showPopup();
        QAbstractItemView* list = box->view();
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualRect(box->model()->index(row, 0)).center());
        ASSERT_TRUE(catcher.boxes.empty()) << catcher.texts();
    }
    void tableList(const QString& text) { control<QPlainTextEdit>("TableNames")->setPlainText(text); }
    void obdelaj() { QTest::mouseClick(control("Button1"), Qt::LeftButton); }
    QString status() { return control<QLabel>("lStatus")->text(); }
    int progress() { return control<QProgressBar>("ProgressBar")->value(); }
    // The records of the last failure the product read.
    const std::vector<TErrorRec>& lastFailure()
    {
        static const std::vector<TErrorRec> none;
        return spy.failures.empty() ? none : spy.failures.back();
    }
};

TEST_F(ErrorRun, ARefusedWriteIsShownAndTheNextRunStartsAgainAtTheFirstTable)
{
    table("err_first", {"~", "{"});
    table("err_refusing", {"a^", "b@", "c[", "d]"});
    table("err_flag", {"on"});
    refuse("err_refusing", "NEW.id = 3 AND (SELECT t FROM err_flag) = 'on'", "trigger refuses update of 3");
    open();
    choose(dsn());
    tableList("err_first\nerr_refusing\n");

    bool seen = false;
    catcher.whileOpen = [&](QDialog*) {
        seen = true;
        // The window as the failed handler left it, and the rows written.
        EXPECT_EQ(status(), "err_refusing");
        EXPECT_EQ(progress(), 50);
        EXPECT_EQ(texts("err_first"), (std::vector<std::string>{"\xE8", "\x9A"}));
        EXPECT_EQ(texts("err_refusing"), (std::vector<std::string>{"a\xC8", "b\x8E", "c[", "d]"}));
    };
    obdelaj();
    catcher.whileOpen = nullptr;
    ASSERT_TRUE(seen);
    ASSERT_EQ(catcher.boxes.size(), 1u) << catcher.texts();
    const ShownBox& shown = catcher.boxes[0];
    ASSERT_FALSE(lastFailure().empty());
    EXPECT_EQ(shown.text, shownFor(lastFailure()[0].Message));
    EXPECT_TRUE(shown.text.contains("trigger refuses update of 3")) << shown.text.toStdString();
    EXPECT_EQ(shown.icon, QMessageBox::Critical);
    EXPECT_EQ(shown.title, window::applicationTitle());
    EXPECT_EQ(shown.buttons, QStringList{"OK"});
    EXPECT_EQ(status(), "err_refusing");
    EXPECT_EQ(progress(), 50);

    // A rejected map now: its plain box only, and the status of the failed
    // run stays.
    auto* ffVC = control<QLineEdit>("ffVC");
    ffVC->clear();
    obdelaj();
    ASSERT_EQ(catcher.boxes.size(), 2u) << catcher.texts();
    EXPECT_TRUE(catcher.boxes[1].plain);
    EXPECT_EQ(catcher.boxes[1].text, "Napaka v nastavitvi konverzije !");
    EXPECT_EQ(status(), "err_refusing");
    EXPECT_EQ(progress(), 50);
    ffVC->setText("^");

    // The next run starts at the first table, and the refused row is read
    // and converted again.
    sql.exec("UPDATE err_flag SET t = 'off'");
    const std::size_t preparedBefore = spy.prepared.size();
    obdelaj();
    EXPECT_EQ(catcher.boxes.size(), 2u) << catcher.texts();
    EXPECT_EQ(status(), kDone);
    EXPECT_EQ(progress(), 100);
    ASSERT_GT(spy.prepared.size(), preparedBefore);
    EXPECT_EQ(spy.prepared[preparedBefore].rfind("SELECT * FROM \"err_first\"", 0), 0u) << spy.prepared[preparedBefore];
    EXPECT_EQ(texts("err_refusing"), (std::vector<std::string>{"a\xC8", "b\x8E", "c\x8A", "d\xC6"}));
}

// A message longer than a record holds arrives cut after its 255th
// character and gets the full stop; psqlODBC hands the rest on in further
// records, which are never shown.
TEST_F(ErrorRun, ALongMessageIsCutAt255BeforeTheFullStop)
{
    const std::string reason = "Zavrnjeno: " + std::string(600, 'x');
    table("err_long", {"^"});
    refuse("err_long", "1 = 1", reason);
    open();
    choose(dsn());
    tableList("err_long\n");
    obdelaj();

    ASSERT_EQ(catcher.boxes.size(), 1u) << catcher.texts();
    const QString text = catcher.boxes[0].text;
    const qsizetype start = text.indexOf("Zavrnjeno: ");
    ASSERT_GE(start, 0) << text.toStdString();
    // The driver's own words before the reason, then the reason, cut.
    EXPECT_EQ(text, (text.left(start) + QString::fromStdString(reason)).left(255) + ".");
    const std::vector<TErrorRec>& records = lastFailure();
    ASSERT_FALSE(records.empty());
    EXPECT_EQ(text.left(255), window::fromCp1250(records[0].Message));
    if (bench.pg()) {
        // The message goes on in the next record; only the first is shown.
        ASSERT_GE(records.size(), 2u) << ConnectionSpy::states(records);
        EXPECT_EQ(records[1].Message, std::string(255, 'x'));
    }
    EXPECT_EQ(texts("err_long"), std::vector<std::string>{"^"});
}

// The server process behind the window's connection is ended while a run
// writes its table. Each failure is shown with the driver's message; once a
// box of class 08 has been closed the connection is shut down, and the next
// "Obdelaj" connects again and finishes, with no row lost or half-written.
// (psqlODBC 13 reports this loss at the next write as 08S01 at once; a loss
// it first reports as 57P01 or HY000 leaves the connection open, and the
// next run fails with 08S01 before the one after connects again.)
TEST_F(ErrorRun, ALostConnectionIsShownAndTheNextRunConnectsAgain)
{
    if (!bench.pg())
        GTEST_SKIP() << "SQLite has no server connection to lose";
    table("err_lost", {"Ko~a", "Ko~a", "Ko~a", "Ko~a", "Ko~a"});
    open();
    choose(bench.dsn);
    tableList("err_lost\n");
    ASSERT_EQ(spy.connects, 1);
    const int pid = backendPid(spy.connected);
    bool lost = false;
    spy.beforeUpdate = [&](int n) {
        if (n == 3 && !std::exchange(lost, true))
            endBackend(sql, pid);
    };

    // "Obdelaj" until a run gets through: the click after a box of class 08
    // must be the one.
    std::string states; // of every box, for the record
    bool shutDown = false, done = false;
    for (int click = 1; click <= 3 && !done; ++click) {
        SCOPED_TRACE(click);
        const std::size_t boxes = catcher.boxes.size();
        const int connects = spy.connects;
        const int freed = spy.connectionHandlesFreed;
        catcher.whileOpen = [&](QDialog*) {
            EXPECT_EQ(spy.connectionHandlesFreed, freed); // not before the box is closed
            EXPECT_EQ(status(), "err_lost");
            EXPECT_EQ(texts("err_lost")[1], "Ko\xE8"
                                            "a"); // rows written before stay written
            EXPECT_EQ(texts("err_lost")[4], "Ko~a");
        };
        obdelaj();
        catcher.whileOpen = nullptr;
        if (catcher.boxes.size() == boxes) {
            done = true;
            EXPECT_EQ(connects + (shutDown ? 1 : 0), spy.connects); // connected again, once
            break;
        }
        ASSERT_TRUE(lost);
        ASSERT_FALSE(shutDown) << "the run after the shut-down failed too: " << catcher.texts();
        ASSERT_EQ(catcher.boxes.size(), boxes + 1) << catcher.texts();
        ASSERT_FALSE(lastFailure().empty());
        EXPECT_EQ(catcher.boxes.back().text, shownFor(lastFailure()[0].Message));
        EXPECT_EQ(catcher.boxes.back().icon, QMessageBox::Critical);
        EXPECT_EQ(spy.connects, connects);
        states += "[" + ConnectionSpy::states(lastFailure()) + "] ";
        for (const TErrorRec& r : lastFailure())
            shutDown = shutDown || r.SqlState.rfind("08", 0) == 0;
        EXPECT_EQ(spy.connectionHandlesFreed, freed + (shutDown ? 1 : 0)) << states;
        if (click == 1) {
            EXPECT_EQ(progress(), 40); // two of five rows
        }
    }
    RecordProperty("SQLSTATEs shown", states);
    EXPECT_TRUE(done) << states;
    EXPECT_TRUE(shutDown) << states;
    EXPECT_EQ(status(), kDone);
    EXPECT_EQ(texts("err_lost"), std::vector<std::string>(5, "Ko\xE8"
                                                             "a"));
}

} // namespace
} // namespace cc::test
