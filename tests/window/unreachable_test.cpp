// A data source whose server cannot be reached: the FreeTDS driver,
// registered as "SQL Server", pointed at a loopback port where nothing
// listens. Each choice of it shows one error box, from the listing's second
// attempt, with the first of the driver's records; both attempts report
// class 08, so the connection is shut down after each.

#include "tests/support/connection_spy.h"
#include "tests/window/window_fixture.h"
#include "window/qt/app_title.h"
#include "window/qt/cp1250_text.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QPlainTextEdit>

#include <cstring>

namespace cc::test {
namespace {

const char* const kUnreachable = "CodeconvertUnreachable";

// Every connection attempt counted, failed or not.
class AttemptSpy : public ConnectionSpy {
public:
    int attempts = 0;
    SQLRETURN DriverConnect(SQLHDBC dbc, SQLHWND window, SQLCHAR* in, SQLSMALLINT inLen, SQLCHAR* out,
                            SQLSMALLINT outMax, SQLSMALLINT* outLen, SQLUSMALLINT completion) override
    {
        ++attempts;
        return ConnectionSpy::DriverConnect(dbc, window, in, inLen, out, outMax, outLen, completion);
    }
};

class Unreachable : public WindowTest {
protected:
    AttemptSpy spy;
    odbc::ScopedApi seam{spy};

    void choose()
    {
        auto* box = control<QComboBox>("fDataSource");
        const int row = box->findText(kUnreachable, Qt::MatchExactly);
        ASSERT_GE(row, 0) << kUnreachable << " is not offered";
        box->showPopup();
        QAbstractItemView* list = box->view();
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualRect(box->model()->index(row, 0)).center());
    }
};

TEST_F(Unreachable, EveryChoiceShowsOneBoxWithTheDriversFirstRecord)
{
    open();
    auto* list = control<QPlainTextEdit>("TableNames");
    list->setPlainText("earlier\n");
    for (std::size_t choice = 1; choice <= 2; ++choice) {
        SCOPED_TRACE(choice);
        const std::size_t failures = spy.failures.size();
        const int freed = spy.connectionHandlesFreed;
        catcher.whileOpen = [&](QDialog*) {
            // The guarded attempt's connection is already shut down; the
            // shown one's goes once the box is closed.
            EXPECT_EQ(spy.connectionHandlesFreed, freed + 1);
        };
        choose();
        catcher.whileOpen = nullptr;

        ASSERT_EQ(catcher.boxes.size(), choice) << catcher.texts();
        ASSERT_EQ(spy.failures.size(), failures + 2); // the guarded attempt and the listing's
        EXPECT_EQ(spy.connectionHandlesFreed, freed + 2);
        const std::vector<TErrorRec>& records = spy.failures.back();
        ASSERT_GE(records.size(), 2u) << "FreeTDS gives two records";
        EXPECT_EQ(records[0].SqlState.substr(0, 2), "08");
        const ShownBox& shown = catcher.boxes.back();
        EXPECT_EQ(shown.text, window::fromCp1250(records[0].Message + "."));
        EXPECT_TRUE(shown.text.startsWith("[FreeTDS]")) << shown.text.toStdString();
        EXPECT_FALSE(shown.text.contains(window::fromCp1250(records[1].Message)));
        EXPECT_EQ(shown.icon, QMessageBox::Critical);
        EXPECT_EQ(shown.title, window::applicationTitle());
        EXPECT_EQ(list->toPlainText(), "earlier\n");
    }
}

// The name typed key by key: each keystroke is one change, two attempts
// (the guarded one and the listing's) and one error box. The error box takes
// the focus from the data source box after the last keystroke, when the text
// names a listed source; that, Tab and Enter end the edit and change nothing.
TEST_F(Unreachable, TypingTheNameShowsOneBoxPerKeystrokeAndNoMore)
{
    open();
    auto* box = control<QComboBox>("fDataSource");
    ASSERT_GE(box->findText(kUnreachable, Qt::MatchExactly), 0) << kUnreachable << " is not offered";
    box->setFocus();
    const int keys = static_cast<int>(std::strlen(kUnreachable));
    QTest::keyClicks(box, kUnreachable);
    QApplication::processEvents();
    EXPECT_EQ(catcher.boxes.size(), static_cast<std::size_t>(keys)) << catcher.texts();
    EXPECT_EQ(spy.attempts, 2 * keys);
    EXPECT_EQ(box->currentText(), kUnreachable);

    QTest::keyClick(box, Qt::Key_Tab);
    QApplication::processEvents();
    EXPECT_FALSE(box->hasFocus());
    box->setFocus();
    QTest::keyClick(box, Qt::Key_Return);
    QApplication::processEvents();
    EXPECT_EQ(catcher.boxes.size(), static_cast<std::size_t>(keys)) << catcher.texts();
    EXPECT_EQ(spy.attempts, 2 * keys);
}

} // namespace
} // namespace cc::test
