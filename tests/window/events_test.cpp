// Which event runs what: the change of the data source box (once per change
// of its text, never for added items), the first activation only,
// "Obdelaj" with the map check and "Konec".

#include "odbc/api.h"
#include "tests/window/window_fixture.h"
#include "window/qt/app_title.h"
#include "window/qt/data_source_box.h"

#include <QAbstractItemView>
#include <QClipboard>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>

#include <functional>

namespace cc::test {
namespace {

// The real driver manager, with every connection string kept.
class ConnectSpy : public odbc::Api {
public:
    std::vector<std::string> strings;
    SQLRETURN DriverConnect(SQLHDBC dbc, SQLHWND window, SQLCHAR* in, SQLSMALLINT inLen, SQLCHAR* out,
                            SQLSMALLINT outMax, SQLSMALLINT* outLen, SQLUSMALLINT completion) override
    {
        strings.emplace_back(reinterpret_cast<const char*>(in));
        return Api::DriverConnect(dbc, window, in, inLen, out, outMax, outLen, completion);
    }
};

const QString kDone = QStringLiteral("Popravljanje zaklju\u010Deno");

// ---- The data source box on its own: when it reports a change.

class DataSourceBoxChanges : public testing::Test {
protected:
    QWidget window;
    window::DataSourceBox* box = new window::DataSourceBox(&window);
    QLineEdit* other = new QLineEdit(&window);
    std::vector<QString> changes; // the box's text at every change

    void SetUp() override
    {
        other->move(0, 40);
        for (const char* name : {"Beta", "alpha", "Gamma"})
            box->addSorted(QString::fromLatin1(name));
        QObject::connect(box, &window::DataSourceBox::changed, [this] { changes.push_back(box->currentText()); });
        window.show();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
        box->setFocus();
    }
    std::vector<QString> take() { return std::exchange(changes, {}); }
    void clickItem(int row)
    {
        box->showPopup();
        QAbstractItemView* list = box->view();
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualRect(box->model()->index(row, 0)).center());
    }
};

TEST_F(DataSourceBoxChanges, AddingItemsIsNoChange)
{
    EXPECT_TRUE(changes.empty());
    EXPECT_EQ(box->currentText(), "");
    EXPECT_EQ(box->currentIndex(), -1);
    EXPECT_EQ(box->itemText(0), "alpha");
    EXPECT_EQ(box->itemText(1), "Beta");
    EXPECT_EQ(box->itemText(2), "Gamma");
}

TEST_F(DataSourceBoxChanges, EveryEditOfTheText)
{
    QTest::keyClicks(box, "abc");
    EXPECT_EQ(take(), (std::vector<QString>{"a", "ab", "abc"}));
    QTest::keyClick(box, Qt::Key_Backspace);
    EXPECT_EQ(take(), std::vector<QString>{"ab"});
    box->lineEdit()->selectAll();
    QTest::keySequence(box->lineEdit(), QKeySequence::Cut);
    EXPECT_EQ(take(), std::vector<QString>{""});
    QTest::keySequence(box->lineEdit(), QKeySequence::Paste);
    EXPECT_EQ(take(), std::vector<QString>{"ab"});
    QTest::keySequence(box->lineEdit(), QKeySequence::Undo);
    EXPECT_EQ(take(), std::vector<QString>{""});
}

TEST_F(DataSourceBoxChanges, TextMatchingAnItemIsNotTurnedIntoIt)
{
    QTest::keyClicks(box, "beta");
    QTest::keyClick(box, Qt::Key_Return);
    other->setFocus();
    QApplication::processEvents();
    EXPECT_EQ(take(), (std::vector<QString>{"b", "be", "bet", "beta"}));
    EXPECT_EQ(box->currentText(), "beta");
}

// The end of an edit (the focus leaves the box, Enter, a box opened over the
// window takes the focus) on a text that names an item, the same item or
// another than the one chosen: only the keystrokes were changes.
TEST_F(DataSourceBoxChanges, TheEndOfAnEditIsNoChange)
{
    const struct {
        const char* what;
        int chosenFirst; // the item chosen before typing (-1: none)
        std::function<void()> end;
    } cases[] = {
        {"Tab, nothing chosen", -1, [this] { QTest::keyClick(box, Qt::Key_Tab); }},
        {"Tab, another item chosen", 2, [this] { QTest::keyClick(box, Qt::Key_Tab); }},
        {"the same item chosen, Tab", 1, [this] { QTest::keyClick(box, Qt::Key_Tab); }},
        {"Enter, nothing chosen", -1, [this] { QTest::keyClick(box, Qt::Key_Return); }},
        {"Enter, another item chosen", 0, [this] { QTest::keyClick(box, Qt::Key_Enter); }},
        {"another control clicked", 2, [this] { QTest::mouseClick(other, Qt::LeftButton); }},
        {"a box takes the focus", 2,
         [this] {
             QMessageBox message(QMessageBox::Critical, "t", "x", QMessageBox::Ok, &window);
             // Closed once it has taken the focus, as a user would close it.
             QTimer::singleShot(0, &message, [&message] {
                 EXPECT_TRUE(QTest::qWaitForWindowActive(&message));
                 message.button(QMessageBox::Ok)->click();
             });
             message.exec();
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        box->setCurrentIndex(c.chosenFirst);
        box->setEditText("");
        box->setFocus();
        QApplication::processEvents();
        take();
        QTest::keyClicks(box, "Beta");
        c.end();
        QApplication::processEvents();
        EXPECT_EQ(take(), (std::vector<QString>{"B", "Be", "Bet", "Beta"}));
        EXPECT_EQ(box->currentText(), "Beta");
        // The focus back, and the same again: still nothing.
        box->setFocus();
        QTest::keyClick(box, Qt::Key_Return);
        other->setFocus();
        QApplication::processEvents();
        EXPECT_TRUE(take().empty());
    }
}

TEST_F(DataSourceBoxChanges, ArrowKeysWithTheListClosed)
{
    QTest::keyClick(box, Qt::Key_Down);
    QTest::keyClick(box, Qt::Key_Down);
    QTest::keyClick(box, Qt::Key_Up);
    EXPECT_EQ(take(), (std::vector<QString>{"alpha", "Beta", "alpha"}));
}

TEST_F(DataSourceBoxChanges, ArrowKeysWithTheListOpenChooseAtOnce)
{
    box->showPopup();
    QTest::keyClick(box->view(), Qt::Key_Down);
    QTest::keyClick(box->view(), Qt::Key_Down);
    EXPECT_EQ(take(), (std::vector<QString>{"alpha", "Beta"}));
    QTest::keyClick(box->view(), Qt::Key_Return); // closing on it changes nothing more
    EXPECT_TRUE(take().empty());
    EXPECT_FALSE(box->view()->isVisible());
    EXPECT_EQ(box->currentText(), "Beta");
}

TEST_F(DataSourceBoxChanges, AClickOnAnItemEvenTheOneShown)
{
    clickItem(2);
    EXPECT_EQ(take(), std::vector<QString>{"Gamma"});
    clickItem(2);
    EXPECT_EQ(take(), std::vector<QString>{"Gamma"});
    QTest::keyClicks(box, "x");
    clickItem(2); // back from the edited text to the item
    EXPECT_EQ(take(), (std::vector<QString>{"Gammax", "Gamma"}));
}

// ---- The window.

class Events : public WindowTest {
protected:
    ConnectSpy spy;
    odbc::ScopedApi scoped{spy};

    void SetUp() override { open(); }
    QString status() { return control<QLabel>("lStatus")->text(); }
    int progress() { return control<QProgressBar>("ProgressBar")->value(); }
};

TEST_F(Events, NothingConnectsAtStartUp)
{
    EXPECT_TRUE(spy.strings.empty());
    EXPECT_EQ(control<QComboBox>("fDataSource")->currentText(), "");
    EXPECT_EQ(control<QPlainTextEdit>("TableNames")->toPlainText(), "");
    EXPECT_TRUE(catcher.boxes.empty());
}

// Every typed character runs the change handler once, with the text of that
// moment and the user name and password of that moment; none of these names
// a data source, so each ends in one error box (the guarded first attempt
// is swallowed, the listing's second attempt is shown).
TEST_F(Events, EveryTypedCharacterConnectsWithTheTextOfThatMoment)
{
    control<QLineEdit>("fUserName")->setText("ivan");
    control<QLineEdit>("fPassword")->setText("x;y");
    auto* box = control<QComboBox>("fDataSource");
    box->setFocus();
    QTest::keyClicks(box, "ab");

    // Every session of the tool carries its name (APP), as the server's
    // list of sessions shows it.
    const std::string a = "DSN=a;UID=ivan;PWD={x;y};DRIVER=SQL Server;APP=codeconvert;";
    const std::string ab = "DSN=ab;UID=ivan;PWD={x;y};DRIVER=SQL Server;APP=codeconvert;";
    EXPECT_EQ(spy.strings, (std::vector<std::string>{a, a, ab, ab}));
    ASSERT_EQ(catcher.boxes.size(), 2u) << catcher.texts();
    for (const ShownBox& shown : catcher.boxes) {
        EXPECT_EQ(shown.title, window::applicationTitle());
        EXPECT_EQ(shown.icon, QMessageBox::Critical);
        EXPECT_TRUE(shown.text.contains("Data source name not found")) << shown.text.toStdString();
        EXPECT_TRUE(shown.text.endsWith(u'.')); // the full-stop rule
        EXPECT_EQ(shown.buttons, QStringList{"OK"});
    }

    // Editing the user name or the password runs nothing.
    QTest::keyClicks(control("fUserName"), "x");
    QTest::keyClicks(control("fPassword"), "x");
    EXPECT_EQ(spy.strings.size(), 4u);
}

TEST_F(Events, TheFirstActivationOnlyEmptiesTheStatus)
{
    EXPECT_EQ(status(), ""); // the design text "lStatus" is gone
    EXPECT_EQ(progress(), 0);

    QTest::mouseClick(control("Button1"), Qt::LeftButton); // a run over the empty table list
    EXPECT_EQ(status(), kDone);
    EXPECT_EQ(progress(), 100);

    QWidget otherProgram;
    otherProgram.show();
    otherProgram.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&otherProgram));
    form->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(form.get()));
    EXPECT_EQ(status(), kDone);
    EXPECT_EQ(progress(), 100);
}

TEST_F(Events, EnterOnObdelajAtStartUpRunsTheEmptyList)
{
    ASSERT_EQ(QApplication::focusWidget(), control("Button1"));
    QTest::keyClick(control("fUserName"), Qt::Key_Return); // Enter in an edit box clicks nothing
    EXPECT_EQ(status(), "");
    QTest::keyClick(control("Button1"), Qt::Key_Return);
    EXPECT_EQ(status(), kDone);
    EXPECT_EQ(progress(), 100);
    EXPECT_TRUE(catcher.boxes.empty()) << catcher.texts();
}

TEST_F(Events, ARejectedMapShowsItsMessageAndChangesNothing)
{
    QTest::mouseClick(control("Button1"), Qt::LeftButton);
    ASSERT_EQ(status(), kDone);

    control<QLineEdit>("ffVC")->clear(); // nine source characters
    control<QPlainTextEdit>("TableNames")->setPlainText("no_such_table");
    QTest::mouseClick(control("Button1"), Qt::LeftButton);
    ASSERT_EQ(catcher.boxes.size(), 1u) << catcher.texts(); // and no error box after it
    const ShownBox& shown = catcher.boxes.front();
    EXPECT_EQ(shown.text, "Napaka v nastavitvi konverzije !");
    EXPECT_EQ(shown.title, window::applicationTitle());
    EXPECT_EQ(shown.icon, QMessageBox::NoIcon);
    EXPECT_EQ(shown.buttons, QStringList{"OK"});
    EXPECT_EQ(status(), kDone);
    EXPECT_EQ(progress(), 100);
    EXPECT_TRUE(spy.strings.empty()); // the table list was never reached
}

TEST_F(Events, OnlyTheJoinedLengthsOfTheBoxesCount)
{
    control<QLineEdit>("ffVC")->clear();
    control<QLineEdit>("ffVZ")->setText("^@");
    QTest::mouseClick(control("Button1"), Qt::LeftButton);
    EXPECT_TRUE(catcher.boxes.empty()) << catcher.texts();
    EXPECT_EQ(status(), kDone);
}

TEST_F(Events, KonecClosesWithoutAQuestion)
{
    QTest::mouseClick(control("bKonec"), Qt::LeftButton);
    EXPECT_FALSE(form->isVisible());
    EXPECT_TRUE(catcher.boxes.empty());
}

} // namespace
} // namespace cc::test
