// Whole runs through the window against the real drivers, each registered
// as "SQL Server": choose the data source, the table list fills, edit it,
// "Obdelaj", and read back through a second connection what was written.

#include "tests/support/test_bench.h"
#include "tests/support/sql_session.h"
#include "tests/window/window_fixture.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QLabel>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>

#include <functional>

namespace cc::test {
namespace {

const QString kDone = QStringLiteral("Popravljanje zaklju\u010Deno");

// Calls back at every paint of a widget, with the widget as it is drawn.
class OnPaint : public QObject {
public:
    OnPaint(QWidget* w, std::function<void()> call) : call_(std::move(call)) { w->installEventFilter(this); }

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::Paint)
            call_();
        return false;
    }

private:
    std::function<void()> call_;
};

template <class T> std::vector<T> withoutRepeats(const std::vector<T>& values)
{
    std::vector<T> result;
    for (const T& v : values)
        if (result.empty() || result.back() != v)
            result.push_back(v);
    return result;
}

class WindowRun : public WindowDbTest {
protected:
    // Opens the list and clicks the data source, as a user does.
    void choose(const std::string& dsn)
    {
        auto* box = control<QComboBox>("fDataSource");
        const int row = box->findText(QString::fromStdString(dsn), Qt::MatchExactly);
        ASSERT_GE(row, 0) << dsn << " is not offered";
        box->showPopup();
        QAbstractItemView* list = box->view();
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualRect(box->model()->index(row, 0)).center());
        ASSERT_EQ(box->currentText().toStdString(), dsn);
    }
    // Replaces the table list by typing, line by line.
    void typeTableList(const std::vector<const char*>& lines)
    {
        auto* list = control<QPlainTextEdit>("TableNames");
        list->setFocus();
        QTest::keySequence(list, QKeySequence::SelectAll);
        QTest::keyClick(list, Qt::Key_Delete);
        for (const char* line : lines) {
            QTest::keyClicks(list, line);
            QTest::keyClick(list, Qt::Key_Return);
        }
    }
    QStringList tableList() { return control<QPlainTextEdit>("TableNames")->toPlainText().split(u'\n'); }
};

TEST_F(WindowRun, ChooseEditTheListAndConvert)
{
    table("okno_a", {"Kova~", "[kofja Loka"});
    table("okno_b", {"@ar", "\\uro", "brez", "^a"});
    table("okno_skip", {"~"});
    open();

    // SQLite's streaming mode reports the rows fetched so far as the
    // cursor's row count, which makes every row 100 %; its buffered data
    // source counts right.
    choose(bench.pg() ? bench.dsn : bench.bufferedDsn);
    const QStringList listed = tableList();
    for (const char* name : {"okno_a", "okno_b", "okno_skip"})
        EXPECT_TRUE(listed.contains(name)) << name << " not in the table list";
    typeTableList({"okno_b", "okno_a"});
    QApplication::processEvents();

    auto* status = control<QLabel>("lStatus");
    auto* bar = control<QProgressBar>("ProgressBar");
    std::vector<QString> drawnStatus;
    std::vector<int> drawnBar;
    OnPaint statusPaints(status, [&] { drawnStatus.push_back(status->text()); });
    OnPaint barPaints(bar, [&] { drawnBar.push_back(bar->value()); });
    QTest::mouseClick(control("Button1"), Qt::LeftButton);

    EXPECT_TRUE(catcher.boxes.empty()) << catcher.texts();
    EXPECT_EQ(texts("okno_b"), (std::vector<std::string>{"\x8E"
                                                         "ar",
                                                         "\xD0"
                                                         "uro",
                                                         "brez",
                                                         "\xC8"
                                                         "a"}));
    EXPECT_EQ(texts("okno_a"), (std::vector<std::string>{"Kova\xE8", "\x8A"
                                                                     "kofja Loka"}));
    EXPECT_EQ(texts("okno_skip"), std::vector<std::string>{"~"}); // taken off the list
    EXPECT_EQ(status->text(), kDone);
    EXPECT_EQ(bar->value(), 100);
    // Drawn while the run held the thread, each time it was set.
    EXPECT_EQ(withoutRepeats(drawnStatus), (std::vector<QString>{"okno_b", "okno_a", kDone}));
    EXPECT_EQ(withoutRepeats(drawnBar), (std::vector<int>{0, 25, 50, 75, 100, 0, 50, 100}));
}

// A click on "Konec" during a run waits for the run's end: the run never
// lets the event loop act on input.
TEST_F(WindowRun, InputDuringARunWaitsForItsEnd)
{
    table("okno_c", {"^", "@", "["});
    open();
    choose(bench.dsn);
    typeTableList({"okno_c"});

    auto* konec = control<QPushButton>("bKonec");
    auto* status = control<QLabel>("lStatus");
    bool clicked = false;
    OnPaint duringRun(status, [&] {
        if (clicked || status->text() != "okno_c")
            return;
        clicked = true;
        const QPointF at = QRectF(konec->rect()).center();
        const QPointF global = konec->mapToGlobal(at);
        QCoreApplication::postEvent(konec, new QMouseEvent(QEvent::MouseButtonPress, at, global, Qt::LeftButton,
                                                           Qt::LeftButton, Qt::NoModifier));
        QCoreApplication::postEvent(konec, new QMouseEvent(QEvent::MouseButtonRelease, at, global, Qt::LeftButton,
                                                           Qt::NoButton, Qt::NoModifier));
    });
    QTest::mouseClick(control("Button1"), Qt::LeftButton);

    ASSERT_TRUE(clicked);
    EXPECT_TRUE(form->isVisible());
    EXPECT_EQ(status->text(), kDone);
    EXPECT_EQ(texts("okno_c"), (std::vector<std::string>{"\xC8", "\x8E", "\x8A"}));
    QApplication::processEvents();
    EXPECT_FALSE(form->isVisible());
    EXPECT_TRUE(catcher.boxes.empty()) << catcher.texts();
}

} // namespace
} // namespace cc::test
