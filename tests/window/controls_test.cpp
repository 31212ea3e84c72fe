// The control behaviour the handlers rely on: the status label's drawing,
// the progress bar's range, the password mask, boxes without a length limit
// that take only what Windows-1250 holds, and the table list's text.

#include "tests/window/window_fixture.h"
#include "window/qt/fonts.h"
#include "window/qt/status_label.h"
#include "window/qt/table_list.h"
#include "window/qt/window_observer.h"

#include <QClipboard>
#include <QComboBox>
#include <QImage>
#include <QLineEdit>
#include <QPainter>
#include <QPlainTextEdit>
#include <QProgressBar>

namespace cc::test {
namespace {

// Counts the paint events a widget gets.
class PaintCounter : public QObject {
public:
    // Counting starts once the filter is installed, so paints the widget had before construction
    // are not included.
    explicit PaintCounter(QWidget* w) { w->installEventFilter(this); }
    int paints = 0;

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::Paint)
            ++paints;
        // Returning false lets the paint event reach the widget, so counting never stops the
        // drawing.
        return false;
    }
};

class StatusLabelDrawing : public testing::Test {
protected:
    // label() and plain() both render at this size, so their pixels line up for comparison.
    static constexpr QSize kSize{185, 13};

    // The label as the window has it, on a white ground.
    QImage label(const QString& text)
    {
        window::StatusLabel label(text);
        label.setFont(window::sansSerif(11, true));
        label.setAutoFillBackground(true);
        // The white ground and black text match plain()'s fill and pen, so any pixel difference
        // comes from how the text itself is drawn.
        label.setPalette(palette());
        label.resize(kSize);
        // Converted to RGB32, the format plain() draws in, so QImage equality compares pixels
        // rather than failing on a format difference.
        return label.grab().toImage().convertToFormat(QImage::Format_RGB32);
    }
    // The same text drawn plainly: "&" is just a character, nothing elided.
    QImage plain(const QString& text)
    {
        QImage image(kSize, QImage::Format_RGB32);
        image.fill(Qt::white);
        QPainter painter(&image);
        painter.setFont(window::sansSerif(11, true));
        painter.setPen(Qt::black);
        // No mnemonic flag is given, so "&" is drawn as a character; text past kSize's width is
        // clipped, not elided.
        painter.drawText(QRect(QPoint(0, 0), kSize), Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine, text);
        return image;
    }
    static QPalette palette()
    {
        QPalette p;
        p.setColor(QPalette::Window, Qt::white);
        p.setColor(QPalette::WindowText, Qt::black);
        return p;
    }
    // The rows in which two images differ.
    static std::vector<int> differingRows(const QImage& a, const QImage& b)
    {
        std::vector<int> rows;
        // Each differing row is recorded once: the break leaves the row at its first differing
        // pixel. Both images are read at a's size.
        for (int y = 0; y < a.height(); ++y)
            for (int x = 0; x < a.width(); ++x)
                if (a.pixel(x, y) != b.pixel(x, y)) {
                    rows.push_back(y);
                    break;
                }
        return rows;
    }
};

// "&&" is the label's escape for one literal "&".
TEST_F(StatusLabelDrawing, DoubleAmpersandDrawsOneAmpersand) { EXPECT_EQ(label("Tom && Jerry"), plain("Tom & Jerry")); }

TEST_F(StatusLabelDrawing, AmpersandUnderlinesTheNextCharacterAndIsNotDrawn)
{
    const QImage underlined = label("&artikli");
    const QImage bare = plain("artikli");
    const std::vector<int> rows = differingRows(underlined, bare);
    ASSERT_FALSE(rows.empty()) << "no underline";
    // Only an underline below the letters differs: nothing above the
    // baseline, where an "&" would show.
    const int baseline = QFontMetrics(window::sansSerif(11, true)).ascent();
    // ascent() counts from the top, where the text is drawn, so a first differing row at or below
    // ascent - 1 places the underline under the letters.
    EXPECT_GE(rows.front(), baseline - 1);
}

TEST_F(StatusLabelDrawing, ALongTextIsCutAtTheEdgeWithoutEllipsis)
{
    const QString name = QString(60, u'W') + QStringLiteral("_end");
    // The text must really be wider than the label, or the equality below would not show cutting.
    ASSERT_GT(QFontMetrics(window::sansSerif(11, true)).horizontalAdvance(name), kSize.width());
    EXPECT_EQ(label(name), plain(name));
}

TEST(WindowObserverTest, ShowsAtOnceAndKeepsTheBarInItsRange)
{
    QWidget window;
    QLabel status(&window);
    QProgressBar bar(&window);
    bar.setRange(0, 100);
    window.show();
    // The window is shown and its first paints are done before the observer exists, so they are
    // not counted below.
    QApplication::processEvents();
    window::WindowObserver observer(window, status, bar);

    PaintCounter statusPaints(&status), barPaints(&bar);
    // The byte is handed over in Windows-1250; the label must show U+0160.
    observer.status("\x8A"
                    "ifrant");
    EXPECT_EQ(status.text(), QStringLiteral("\u0160ifrant"));
    // Exactly one paint while no events are processed means the observer redraws synchronously
    // instead of queuing an update.
    EXPECT_EQ(statusPaints.paints, 1) << "not redrawn at once";

    const struct {
        long long position;
        int shown;
    } positions[] = {{40, 40}, {100, 100}, {0, 0}, {101, 100}, {250, 100}, {12, 12}};
    for (const auto& p : positions) {
        const int before = barPaints.paints;
        observer.progress(p.position);
        EXPECT_EQ(bar.value(), p.shown) << p.position;
        EXPECT_GT(barPaints.paints, before) << "not redrawn at once at " << p.position;
    }
}

class Boxes : public WindowTest {
protected:
    void SetUp() override { open(); }
};

TEST_F(Boxes, PasswordShowsOneStarPerCharacter)
{
    auto* password = control<QLineEdit>("fPassword");
    password->setFocus();
    // Focus must be on the box for the keystrokes to reach it; č is in Windows-1250, so it is
    // kept.
    typeText(password, QStringLiteral("t;1\u010D"));
    EXPECT_EQ(password->text(), QStringLiteral("t;1\u010D"));
    EXPECT_EQ(password->displayText(), QStringLiteral("****"));
}

TEST_F(Boxes, NoLengthLimit)
{
    // 40000 is above QLineEdit's default maxLength of 32767, so a kept default would cut the text.
    const QString longText(40000, u'x');
    for (const char* name : {"fServerName", "fDatabaseName", "fUserName", "fPassword", "ffVC", "ftMDZ"}) {
        auto* box = control<QLineEdit>(name);
        box->setText(longText);
        EXPECT_EQ(box->text().size(), longText.size()) << name;
    }
    auto* source = control<QComboBox>("fDataSource");
    source->lineEdit()->setText(longText);
    EXPECT_EQ(source->currentText().size(), longText.size());
}

// A character Windows-1250 cannot hold is refused at input, typed or
// pasted; every other one is taken.
TEST_F(Boxes, TakeOnlyWhatWindows1250Holds)
{
    auto* tables = control<QPlainTextEdit>("TableNames");
    // The combo box's line edit has no object name of its own, hence the fallback in the trace
    // below.
    std::vector<QWidget*> targets{control<QComboBox>("fDataSource")->lineEdit(), tables};
    for (const char* name : {"fServerName", "fUserName", "fPassword", "ffVC", "ftVC"})
        targets.push_back(control(name));

    for (QWidget* target : targets) {
        SCOPED_TRACE(target->objectName().isEmpty() ? "fDataSource" : target->objectName().toStdString());
        auto text = [target]() -> QString {
            if (auto* edit = qobject_cast<QLineEdit*>(target))
                return edit->text();
            // Every target that is not a QLineEdit is the table list.
            return static_cast<window::TableList*>(target)->text();
        };
        target->setFocus();
        // With the cursor at the end, typed and pasted text is appended, which the expectations
        // built from before rely on.
        QTest::keyClick(target, Qt::Key_End);
        const QString before = text();

        typeText(target, QStringLiteral("\u4E2D\U0001F600"));                     // 中 😀
        QApplication::clipboard()->setText(QStringLiteral("x\u20ACy\U0001F600")); // € is there, 😀 is not
        QTest::keySequence(target, QKeySequence::Paste);
        // Neither typed character is taken, and the paste holding one character Windows-1250 lacks
        // is refused whole, its x, € and y included.
        EXPECT_EQ(text(), before);

        typeText(target, QStringLiteral("\u010D\u00A0"));                   // č and a non-breaking space
        QApplication::clipboard()->setText(QStringLiteral("\u20AC\u0111")); // € đ
        QTest::keySequence(target, QKeySequence::Paste);
        // All four characters are held, so typing and pasting both insert them.
        EXPECT_EQ(text(), before + QStringLiteral("\u010D\u00A0\u20AC\u0111"));
    }
}

TEST_F(Boxes, TableListKeepsItsLinesExactly)
{
    auto* tables = static_cast<window::TableList*>(control<QPlainTextEdit>("TableNames"));
    // The literal is split so that the b is not read as a further hex digit of \xA0.
    const std::vector<std::string> names{"a\xA0"
                                         "b",
                                         " lead and trail ", "", "\xC8rke"};
    tables->setLines(names);
    EXPECT_EQ(tables->lines(), names);

    tables->setFocus();
    // With everything selected, the first typed character replaces all the lines set above.
    tables->selectAll();
    QTest::keyClicks(tables, QStringLiteral("one"));
    QTest::keyClick(tables, Qt::Key_Return);
    // The second Return leaves an empty line between "one" and "two".
    QTest::keyClick(tables, Qt::Key_Return);
    QTest::keyClicks(tables, QStringLiteral("two"));
    EXPECT_EQ(tables->lines(), (std::vector<std::string>{"one", "", "two"}));
}

} // namespace
} // namespace cc::test
