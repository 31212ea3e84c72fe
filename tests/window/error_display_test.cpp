// How an error that leaves a handler reaches the user, without a database:
// the application's dispatch shows it in the error box (or nothing, for a
// silent abort), modal for the whole application, after the mouse capture
// is released, and leaves the window as the handler left it; and the plain
// message box of a rejected map.

#include "errors/errors.h"
#include "odbc/api.h"
#include "tests/window/window_fixture.h"
#include "window/qt/app_title.h"
#include "window/qt/application.h"
#include "window/qt/message_boxes.h"

#include <QComboBox>
#include <QLabel>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>
#include <QSignalSpy>

#include <cstring>
#include <functional>
#include <optional>
#include <stdexcept>
#include <utility>

namespace cc::test {
namespace {

const QString kDone = QStringLiteral("Popravljanje zaklju\u010Deno");
const QString kUnknownSource
    = QStringLiteral("[unixODBC][Driver Manager]Data source name not found and no default driver specified.");

// Every connection fails with the scripted diagnostic records, handed out
// as the driver manager does: a message longer than the buffer arrives cut,
// with its whole length and SQL_SUCCESS_WITH_INFO.
class RefusedConnections : public odbc::Api {
public:
    std::vector<TErrorRec> records;

    SQLRETURN DriverConnect(SQLHDBC, SQLHWND, SQLCHAR*, SQLSMALLINT, SQLCHAR*, SQLSMALLINT, SQLSMALLINT*,
                            SQLUSMALLINT) override
    {
        return SQL_ERROR;
    }
    SQLRETURN GetDiagField(SQLSMALLINT, SQLHANDLE, SQLSMALLINT, SQLSMALLINT field, SQLPOINTER value, SQLSMALLINT,
                           SQLSMALLINT*) override
    {
        if (field != SQL_DIAG_NUMBER)
            return SQL_ERROR;
        *static_cast<SQLINTEGER*>(value) = static_cast<SQLINTEGER>(records.size());
        return SQL_SUCCESS;
    }
    SQLRETURN GetDiagRec(SQLSMALLINT, SQLHANDLE, SQLSMALLINT n, SQLCHAR* state, SQLINTEGER* native, SQLCHAR* text,
                         SQLSMALLINT max, SQLSMALLINT* length) override
    {
        if (n < 1 || static_cast<std::size_t>(n) > records.size())
            return SQL_NO_DATA;
        const TErrorRec& r = records[static_cast<std::size_t>(n - 1)];
        std::strcpy(reinterpret_cast<char*>(state), r.SqlState.c_str());
        *native = r.NativeError;
        const std::size_t room = static_cast<std::size_t>(max) - 1;
        const std::size_t copied = std::min(room, r.Message.size());
        std::memcpy(text, r.Message.data(), copied);
        text[copied] = 0;
        *length = static_cast<SQLSMALLINT>(r.Message.size());
        return copied < r.Message.size() ? SQL_SUCCESS_WITH_INFO : SQL_SUCCESS;
    }
};

class ErrorDisplay : public WindowTest {
protected:
    void SetUp() override { open(); }
    QString status() { return control<QLabel>("lStatus")->text(); }
    int progress() { return control<QProgressBar>("ProgressBar")->value(); }
    // One more character typed into the data source box.
    void typeIntoDataSource(const char* characters)
    {
        auto* box = control<QComboBox>("fDataSource");
        box->setFocus();
        QTest::keyClicks(box, characters);
    }
    // A click as the window system delivers it, which a modal box blocks.
    void systemClick(QWidget* target)
    {
        const QPoint at = target->mapTo(form.get(), target->rect().center());
        QTest::mouseClick(form->windowHandle(), Qt::LeftButton, {}, at);
    }
};

// Each typed character of a name that names no data source: the guarded
// first attempt is swallowed, the listing's second attempt is shown.
TEST_F(ErrorDisplay, EveryTypedCharacterOfAnUnknownNameShowsOneBox)
{
    auto* list = control<QPlainTextEdit>("TableNames");
    list->setPlainText("earlier\n");
    const char* typed = "Nep";
    for (std::size_t k = 0; k < std::strlen(typed); ++k) {
        typeIntoDataSource(std::string(1, typed[k]).c_str());
        ASSERT_EQ(catcher.boxes.size(), k + 1) << catcher.texts();
        const ShownBox& shown = catcher.boxes.back();
        EXPECT_FALSE(shown.plain);
        EXPECT_EQ(shown.text, kUnknownSource);
        EXPECT_EQ(shown.icon, QMessageBox::Critical);
        EXPECT_EQ(shown.title, window::applicationTitle());
        EXPECT_EQ(shown.buttons, QStringList{"OK"});
    }
    EXPECT_EQ(list->toPlainText(), "earlier\n"); // the listing failed: the list stays
}

// The box is modal for the whole application, comes after the mouse
// capture is released, and changes nothing in the window; when it closes
// the window is active again, without a second activation of its own.
TEST_F(ErrorDisplay, TheErrorBoxIsModalReleasesTheMouseAndLeavesTheWindowAsItWas)
{
    QTest::mouseClick(control("Button1"), Qt::LeftButton); // a run over the empty list
    ASSERT_EQ(status(), kDone);
    auto* list = control<QPlainTextEdit>("TableNames");
    list->setPlainText("t1\nt2\n");
    auto* obdelaj = control<QPushButton>("Button1");
    QSignalSpy clicks(obdelaj, &QPushButton::clicked);

    list->grabMouse();
    QApplication::setOverrideCursor(Qt::WaitCursor);
    bool seen = false;
    catcher.whileOpen = [&](QDialog* box) {
        if (std::exchange(seen, true))
            return; // a box the blocked click should never have caused
        EXPECT_EQ(QWidget::mouseGrabber(), nullptr);
        EXPECT_EQ(QApplication::overrideCursor(), nullptr);
        EXPECT_EQ(box->windowModality(), Qt::ApplicationModal);
        EXPECT_EQ(QApplication::activeModalWidget(), box);
        systemClick(obdelaj); // the window takes no input
        EXPECT_EQ(clicks.count(), 0);
        EXPECT_EQ(status(), kDone);
        EXPECT_EQ(progress(), 100);
        EXPECT_EQ(list->toPlainText(), "t1\nt2\n");
    };
    typeIntoDataSource("x");
    ASSERT_TRUE(seen);
    ASSERT_EQ(catcher.boxes.size(), 1u) << catcher.texts();
    catcher.whileOpen = nullptr;

    ASSERT_TRUE(QTest::qWaitForWindowActive(form.get()));
    EXPECT_EQ(QApplication::activeWindow(), form.get());
    EXPECT_EQ(status(), kDone);
    EXPECT_EQ(progress(), 100);
    systemClick(obdelaj); // and takes input again
    EXPECT_EQ(clicks.count(), 1);
}

// The message a box shows is the first record's text completed by the
// full-stop rule, turned from Windows-1250 into the screen's characters.
TEST_F(ErrorDisplay, TheBoxShowsTheFirstRecordWithTheFullStop)
{
    struct Case {
        const char* what;
        std::vector<TErrorRec> records;
        QString shown;
    };
    const Case cases[] = {
        {"no record at all", {}, "Unable to Retrieve ODBC Error."},
        {"three records: the first only",
         {{"28000", 18456, "Login failed for user 'sa'"},
          {"01S00", 0, "Invalid connection string attribute"},
          {"HY000", 0, "General error"}},
         "Login failed for user 'sa'"},
        {"ending in a letter above 0x7F",
         {{"28000", 1, "Napa\xE8no geslo za uporabnika Jan\xE8"}},
         QStringLiteral("Napa\u010Dno geslo za uporabnika Jan\u010D.")},
        {"ending in a digit", {{"HY000", 7, "Napaka 42"}}, "Napaka 42."},
        {"ending in \"!\"", {{"HY000", 7, "Prijava zavrnjena!"}}, "Prijava zavrnjena!"},
        {"an empty message", {{"HY000", 7, ""}}, ""},
    };
    RefusedConnections refused;
    odbc::ScopedApi seam(refused);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        refused.records = c.records;
        catcher.boxes.clear();
        typeIntoDataSource("a");
        ASSERT_EQ(catcher.boxes.size(), 1u) << catcher.texts();
        EXPECT_EQ(catcher.boxes[0].text, c.shown);
        EXPECT_EQ(catcher.boxes[0].icon, QMessageBox::Critical);
    }
}

// A widget whose handlers fail in every way an error can.
class Failing : public QPushButton {
public:
    std::function<void()> fail;
    Failing()
    {
        // A signal's handler: its error is handed to the dispatch.
        connect(this, &QPushButton::clicked, this, [this] { window::runEventHandler(fail); });
    }

protected:
    // An event function: its error leaves the event's delivery itself.
    void keyPressEvent(QKeyEvent*) override { fail(); }
};

TEST_F(ErrorDisplay, AnErrorLeavingAnyHandlerIsShownByTheDispatch)
{
    struct Case {
        const char* what;
        std::function<void()> fail;
        std::optional<QString> shown; // none: no box
    };
    const Case cases[] = {
        {"a silent abort", [] { throw EAbort(); }, std::nullopt},
        {"an error of the data-access layer",
         [] { throw EODBCExpress("Unable to determine table name:  set TargetTable property."); },
         "Unable to determine table name:  set TargetTable property."},
        {"a database error in Windows-1250",
         [] {
             throw EDatabaseError("Polje \x8A"
                                  "t. ni najdeno: \xE8");
         },
         QStringLiteral("Polje \u0160t. ni najdeno: \u010D.")},
        {"a runtime failure", [] { throw std::runtime_error("out of room"); }, "out of room."},
        {"something that is no error object", [] { throw 42; }, ""},
    };
    Failing button;
    button.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&button));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        button.fail = c.fail;
        for (const char* way : {"signal", "event function", "signal outside any event"}) {
            SCOPED_TRACE(way);
            catcher.boxes.clear();
            if (std::strcmp(way, "signal") == 0) {
                QTest::mouseClick(&button, Qt::LeftButton);
            } else if (std::strcmp(way, "event function") == 0) {
                QTest::keyClick(&button, Qt::Key_A);
            } else {
                button.click(); // no event is being dispatched: the next dispatch shows it
                EXPECT_TRUE(catcher.boxes.empty());
                QApplication::processEvents();
            }
            if (!c.shown) {
                EXPECT_TRUE(catcher.boxes.empty()) << catcher.texts();
                continue;
            }
            ASSERT_EQ(catcher.boxes.size(), 1u) << catcher.texts();
            EXPECT_EQ(catcher.boxes[0].text, *c.shown);
            EXPECT_EQ(catcher.boxes[0].icon, QMessageBox::Critical);
        }
    }
    // The event loop goes on.
    bool ran = false;
    QMetaObject::invokeMethod(
        &button, [&] { ran = true; }, Qt::QueuedConnection);
    QTRY_VERIFY(ran);
}

// The application's own modal dialog, not the system's message box.
TEST_F(ErrorDisplay, ThePlainMessageBox)
{
    const QString shortText = QStringLiteral("Napaka v nastavitvi konverzije !");
    QString longText;
    for (int i = 0; i < 40; ++i)
        longText += QStringLiteral("beseda%1 ").arg(i);
    const QRect screen = form->screen()->geometry();

    struct Case {
        QString text;
        const char* closedBy;
    };
    const Case cases[] = {{shortText, "Enter"}, {longText, "Esc"}, {shortText, "the close button"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.closedBy);
        catcher.boxes.clear();
        bool okClicked = false;
        catcher.whileOpen = [&](QDialog* box) {
            auto* plain = qobject_cast<window::PlainMessageBox*>(box);
            ASSERT_NE(plain, nullptr);
            EXPECT_EQ(qobject_cast<QMessageBox*>(box), nullptr);
            EXPECT_EQ(box->windowModality(), Qt::ApplicationModal);
            EXPECT_EQ(QApplication::activeModalWidget(), box);
            // A dialog frame: no resizing, no minimise or maximise button.
            EXPECT_EQ(box->minimumSize(), box->maximumSize());
            EXPECT_FALSE(box->windowFlags().testFlag(Qt::WindowMinimizeButtonHint));
            EXPECT_FALSE(box->windowFlags().testFlag(Qt::WindowMaximizeButtonHint));
            // Centred on the screen, frame included.
            EXPECT_LE((box->frameGeometry().center() - screen.center()).manhattanLength(), 1);
            EXPECT_EQ(plain->label()->font(), QApplication::font("QMessageBox"));
            // No icon: the only label is the text.
            EXPECT_EQ(box->findChildren<QLabel*>(), QList<QLabel*>{plain->label()});
            // Wrapped so that no line is wider than half the screen.
            QLabel* label = plain->label();
            const int lineHeight = label->fontMetrics().height();
            EXPECT_TRUE(label->wordWrap());
            EXPECT_LE(label->width(), screen.width() / 2);
            if (c.text == longText)
                EXPECT_GE(label->height(), 2 * lineHeight);
            else
                EXPECT_LT(label->height(), 2 * lineHeight);
            EXPECT_EQ(box->findChildren<QPushButton*>(), QList<QPushButton*>{plain->okButton()});
            EXPECT_TRUE(plain->okButton()->isDefault());
            QObject::connect(plain->okButton(), &QPushButton::clicked, [&] { okClicked = true; });
        };
        catcher.close = [&](QDialog* box) {
            if (std::strcmp(c.closedBy, "Enter") == 0)
                QTest::keyClick(box, Qt::Key_Return);
            else if (std::strcmp(c.closedBy, "Esc") == 0)
                QTest::keyClick(box, Qt::Key_Escape);
            else
                box->close();
        };
        window::showPlainMessage(form.get(), c.text); // returns once closed, however
        ASSERT_EQ(catcher.boxes.size(), 1u);
        const ShownBox& shown = catcher.boxes[0];
        EXPECT_TRUE(shown.plain);
        EXPECT_EQ(shown.text, c.text);
        EXPECT_EQ(shown.title, window::applicationTitle());
        EXPECT_EQ(shown.buttons, QStringList{"OK"});
        EXPECT_EQ(okClicked, std::strcmp(c.closedBy, "Enter") == 0); // Enter is the OK button's
        ASSERT_TRUE(QTest::qWaitForWindowActive(form.get()));
    }
}

} // namespace
} // namespace cc::test
