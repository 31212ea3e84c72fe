// The window as designed: every control with its name, kind, place, size,
// text, font and tab order; the window's own settings.

#include "tests/window/window_fixture.h"
#include "window/qt/app_title.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QFontDatabase>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>

namespace cc::test {
namespace {

// How a label takes its size: the design's, or its text's (keeping its
// left edge, or its right edge when it is right-aligned).
enum class Sizing { Design, Text, TextRight };

// One control's expected state. For the Text sizings only the top and one edge of rect are kept;
// pixels and bold are compared with the font Qt actually resolves, not the one requested.
struct Design {
    const char* name;
    const char* kind; // the Qt class it must be
    QRect rect;
    const char* text; // UTF-8; nullptr: the control has none
    // Pixel size of the resolved font: 11 for most controls, 13 for the letter captions in the
    // group boxes.
    int pixels;
    bool bold;
    Sizing sizing = Sizing::Design;
};

// Controls directly on the window; positions in the client area.
const Design kWindow[] = {
    {"Label27", "QLabel", {8, 7, 161, 13}, "Podatki Trelun", 11, false},
    {"fDataSource", "QComboBox", {8, 23, 225, 21}, "", 11, false},
    {"Label28", "QLabel", {8, 88, 65, 13}, "Ime strežnika:", 11, false, Sizing::Text},
    {"fServerName", "QLineEdit", {8, 104, 225, 21}, "", 11, false},
    {"Label29", "QLabel", {8, 130, 94, 13}, "Ime baze podatkov:", 11, false, Sizing::Text},
    {"fDatabaseName", "QLineEdit", {8, 146, 225, 21}, "", 11, false},
    {"Label31", "QLabel", {8, 192, 52, 13}, "Uporabnik:", 11, false, Sizing::Text},
    {"fUserName", "QLineEdit", {8, 208, 225, 21}, "sa", 11, false},
    {"Label30", "QLabel", {8, 234, 30, 13}, "Geslo:", 11, false, Sizing::Text},
    {"fPassword", "QLineEdit", {8, 248, 225, 21}, "", 11, false},
    {"bConvertFrom", "QGroupBox", {240, 8, 185, 169}, "Konverzija iz", 11, true},
    {"GroupBox1", "QGroupBox", {240, 184, 185, 169}, "Konverzija v", 11, true},
    {"Label2", "QLabel", {5, 336, 36, 13}, "Tabela:", 11, false, Sizing::TextRight},
    {"lStatus", "QLabel", {48, 336, 185, 13}, "lStatus", 11, true},
    {"ProgressBar", "QProgressBar", {8, 368, 409, 16}, nullptr, 11, false},
    {"Button1", "QPushButton", {96, 400, 75, 25}, "Obdelaj", 11, false},
    {"bKonec", "QPushButton", {232, 400, 75, 25}, "Konec", 11, false},
    {"Label32", "QLabel", {432, 7, 161, 13}, "Tabele", 11, false},
    {"TableNames", "QPlainTextEdit", {432, 24, 289, 401}, "", 11, false},
};

// The contents of one group box; positions relative to the group box.
std::vector<Design> groupContents(const std::array<const char*, 12>& labels, const std::array<const char*, 10>& boxes,
                                  const std::array<const char*, 10>& defaults)
{
    // Each letter caption sits 8 pixels right of its box, and both step by 32 per column: caption
    // 0 at 24 over box 0 at 16, caption 4 at 152 over box 4 at 144.
    const int captionLeft[] = {24, 56, 88, 120, 152};
    const int boxLeft[] = {16, 48, 80, 112, 144};
    // Indices 0–4 are the upper-case letters and 5–9 their lower-case pairs, so k % 5 puts each
    // pair in the same column.
    const char* letters[] = {"Č", "Ž", "Š", "Ć", "Đ", "č", "ž", "š", "ć", "đ"};
    // The two row headings take labels[0] and labels[11]. labels[1..10] go to the letter captions,
    // paired with boxes[k] and defaults[k] by the same index k.
    std::vector<Design> contents{
        {labels[0], "QLabel", {16, 24, 53, 13}, "Velike črke", 11, false, Sizing::Text},
        {labels[11], "QLabel", {16, 96, 47, 13}, "Male črke", 11, false, Sizing::Text},
    };
    // Example: k = 7 gives caption labels[8] "š" at (88, 112) and box boxes[7] at (80, 136),
    // holding defaults[7].
    for (int k = 0; k < 10; ++k) {
        const bool upper = k < 5;
        // Zero size because Sizing::Text replaces it with the text's measured size, so only the
        // top-left corner comes from here.
        contents.push_back({labels[k + 1],
                            "QLabel",
                            {captionLeft[k % 5], upper ? 40 : 112, 0, 0},
                            letters[k],
                            13,
                            true,
                            Sizing::Text});
        contents.push_back({boxes[k], "QLineEdit", {boxLeft[k % 5], upper ? 64 : 136, 25, 21}, defaults[k], 11, false});
    }
    return contents;
}

// Same order as the letters in groupContents, upper-case first. The tab-order test also expects
// the focus to visit the boxes in exactly this order.
const std::array<const char*, 10> kSourceBoxes{"ffVC", "ffVZ", "ffVS", "ffVMC", "ffVDZ",
                                               "ffMC", "ffMZ", "ffMS", "ffMMC", "ffMDZ"};
const std::array<const char*, 10> kTargetBoxes{"ftVC", "ftVZ", "ftVS", "ftVMC", "ftVDZ",
                                               "ftMC", "ftMZ", "ftMS", "ftMMC", "ftMDZ"};

// Text as each widget kind displays it: the current text for a combo box, the title for a group
// box. Any other kind gives an empty string, which fails a Design whose text is not empty.
QString textOf(QWidget* w)
{
    if (auto* l = qobject_cast<QLabel*>(w))
        return l->text();
    if (auto* e = qobject_cast<QLineEdit*>(w))
        return e->text();
    if (auto* c = qobject_cast<QComboBox*>(w))
        return c->currentText();
    if (auto* b = qobject_cast<QAbstractButton*>(w))
        return b->text();
    if (auto* g = qobject_cast<QGroupBox*>(w))
        return g->title();
    if (auto* t = qobject_cast<QPlainTextEdit*>(w))
        return t->toPlainText();
    return {};
}

// SetUp builds a new TForm1 for each test and does not show it; tests that need focus or scrolling
// show it themselves.
class Layout : public WindowTest {
protected:
    void SetUp() override { form = std::make_unique<window::TForm1>(); }

    // Compares one Design with the live widget: class, direct parent, text, empty tooltip,
    // resolved font and geometry. A failed ASSERT returns only from check, so the caller's loop
    // still checks the remaining controls.
    void check(QWidget* parent, const Design& d)
    {
        SCOPED_TRACE(d.name);
        // findChild searches the whole tree, so each design name must be unique across the form,
        // group boxes included.
        auto* w = form->findChild<QWidget*>(QString::fromLatin1(d.name));
        ASSERT_NE(w, nullptr);
        EXPECT_TRUE(w->inherits(d.kind)) << w->metaObject()->className();
        EXPECT_EQ(w->parentWidget(), parent);
        // A nullptr text skips the comparison, while an empty string requires the control to show
        // no text.
        if (d.text) {
            EXPECT_EQ(textOf(w), QString::fromUtf8(d.text));
        }
        EXPECT_TRUE(w->toolTip().isEmpty());

        const QFontInfo font(w->font());
        EXPECT_EQ(font.pixelSize(), d.pixels);
        EXPECT_EQ(font.bold(), d.bold);
        // The family is checked only where that font is installed. Elsewhere Qt substitutes
        // another font, and only the size and boldness are held.
        if (QFontDatabase::hasFamily(QStringLiteral("MS Sans Serif"))) {
            EXPECT_EQ(font.family(), QStringLiteral("MS Sans Serif"));
        }

        QRect expected = d.rect;
        // Example: Label2 is designed at {5, 336, 36, 13}, so right() is 40. If its text measures
        // 37 wide, moveRight(40) puts the left edge at 4.
        if (d.sizing != Sizing::Design) {
            // Sized to its text in its own font: never cut.
            const QSize text = QFontMetrics(w->font()).size(Qt::TextSingleLine, QString::fromUtf8(d.text));
            // setSize keeps the designed top-left corner; only TextRight moves it afterwards.
            expected.setSize(text);
            if (d.sizing == Sizing::TextRight)
                expected.moveRight(d.rect.right());
        }
        EXPECT_EQ(w->geometry(), expected);
    }
};

TEST_F(Layout, ControlsOfTheWindow)
{
    // The controls' common parent is taken from Button1, so every control in kWindow must share
    // that parent.
    QWidget* clientArea = control("Button1")->parentWidget();
    for (const Design& d : kWindow)
        check(clientArea, d);
}

TEST_F(Layout, TheTwoGroupBoxesAndTheirCharacterBoxes)
{
    auto* from = control<QGroupBox>("bConvertFrom");
    for (const Design& d : groupContents({"Label1", "Label3", "Label5", "Label6", "Label7", "Label8", "Label9",
                                          "Label10", "Label11", "Label12", "Label13", "Label14"},
                                         kSourceBoxes, {"^", "@", "[", "]", "\\", "~", "`", "{", "}", "|"}))
        check(from, d);
    auto* to = control<QGroupBox>("GroupBox1");
    for (const Design& d : groupContents({"Label15", "Label16", "Label17", "Label18", "Label19", "Label20", "Label21",
                                          "Label22", "Label23", "Label24", "Label25", "Label26"},
                                         kTargetBoxes, {"Č", "Ž", "Š", "Ć", "Đ", "č", "ž", "š", "ć", "đ"}))
        check(to, d);
}

TEST_F(Layout, TheWindowItself)
{
    EXPECT_EQ(form->objectName(), "Form1");
    EXPECT_EQ(form->windowTitle(), "Code converter");
    EXPECT_EQ(form->pos(), QPoint(193, 108)); // the frame's corner
    EXPECT_EQ(form->size(), QSize(730, 432)); // the client area of 738 × 459 with the classic frame
    EXPECT_EQ(QFontInfo(form->font()).pixelSize(), 11);
    // Checked on the controls' parent, not on the form: it must paint with the Button role.
    EXPECT_EQ(control("Button1")->parentWidget()->backgroundRole(), QPalette::Button);
    EXPECT_EQ(form->focusWidget(), nullptr); // no control is preset to take the focus
}

TEST_F(Layout, TheWindowShowsTheProgramsIcon)
{
    // The picture of window/codeconvert.svg, drawn at its own size of 256:
    // transparent corners around the blue square, the white "C" and its
    // yellow caron.
    const QIcon icon = form->windowIcon();
    ASSERT_FALSE(icon.isNull());
    for (int size : {16, 32, 48, 256})
        EXPECT_TRUE(icon.availableSizes().contains(QSize(size, size))) << size;
    // Converted to ARGB32 so pixelColor returns straight, not premultiplied, alpha to compare
    // with.
    const QImage image = icon.pixmap(QSize(256, 256)).toImage().convertToFormat(QImage::Format_ARGB32);
    ASSERT_EQ(image.size(), QSize(256, 256));
    const struct {
        QPoint at;
        QColor colour;
    } samples[] = {
        {{3, 3}, QColor(0, 0, 0, 0)},           // outside the rounded square
        {{128, 236}, QColor(0x1c, 0x52, 0x91)}, // the square, near its foot
        {{122, 150}, QColor(Qt::white)},        // the "C"
        {{170, 70}, QColor(0xff, 0xc9, 0x3c)},  // the caron
    };
    for (const auto& s : samples) {
        const QColor actual = image.pixelColor(s.at);
        SCOPED_TRACE(testing::Message() << s.at.x() << "," << s.at.y() << ": "
                                        << actual.name(QColor::HexArgb).toStdString());
        // Tolerances of 8 and 12 allow for antialiasing and scaling differences. A fully
        // transparent sample is checked for alpha only, since its colour channels carry no
        // meaning.
        EXPECT_NEAR(actual.alpha(), s.colour.alpha(), 8);
        if (s.colour.alpha() != 0) {
            EXPECT_NEAR(actual.red(), s.colour.red(), 12);
            EXPECT_NEAR(actual.green(), s.colour.green(), 12);
            EXPECT_NEAR(actual.blue(), s.colour.blue(), 12);
        }
    }
    // On Wayland the icon comes from the desktop entry of this name.
    EXPECT_EQ(QGuiApplication::desktopFileName(), "codeconvert");
}

TEST_F(Layout, ControlSettings)
{
    auto* box = control<QComboBox>("fDataSource");
    EXPECT_TRUE(box->isEditable());
    EXPECT_EQ(box->maxVisibleItems(), 8);
    // Index -1 and no items: the box starts with nothing chosen.
    EXPECT_EQ(box->currentIndex(), -1);
    EXPECT_EQ(box->count(), 0); // this test's configuration has no data sources

    auto* bar = control<QProgressBar>("ProgressBar");
    EXPECT_EQ(bar->minimum(), 0);
    EXPECT_EQ(bar->maximum(), 100);
    EXPECT_EQ(bar->value(), 0);
    EXPECT_EQ(bar->orientation(), Qt::Horizontal);

    auto* tables = control<QPlainTextEdit>("TableNames");
    EXPECT_EQ(tables->lineWrapMode(), QPlainTextEdit::NoWrap);
    EXPECT_EQ(tables->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOn);
    // Tab must move the focus rather than type into the list, or the tab-order walk would stop at
    // TableNames.
    EXPECT_TRUE(tables->tabChangesFocus());

    for (const char* name : {"Button1", "bKonec"})
        EXPECT_FALSE(control<QPushButton>(name)->isDefault()) << name;
    EXPECT_EQ(control<QLineEdit>("fPassword")->echoMode(), QLineEdit::Password);
    EXPECT_EQ(control("lStatus")->palette().color(QPalette::WindowText), QColor(Qt::black));
}

TEST_F(Layout, FocusStartsOnObdelajAndTabFollowsTheTabOrder)
{
    form->show();
    // QApplication::focusWidget stays null until the window is shown and active.
    ASSERT_TRUE(QTest::qWaitForWindowActive(form.get()));
    // The expected walk has 30 names: Button1 and bKonec, the twenty character boxes, and the
    // window's fields in their own order (fPassword before fUserName). The walk then returns to
    // Button1 and bKonec, proving the order wraps.
    std::vector<QString> expected{"Button1", "bKonec"};
    for (const char* name : kSourceBoxes)
        expected.push_back(name);
    for (const char* name : kTargetBoxes)
        expected.push_back(name);
    for (const char* name : {"fDataSource", "fServerName", "fDatabaseName", "fPassword", "fUserName", "TableNames",
                             "Button1", "bKonec"}) // and round again
        expected.push_back(name);

    std::vector<QString> order;
    // One Tab per recorded name, so the loop ends after 30 names even if the focus cycles wrongly.
    while (order.size() < expected.size()) {
        QWidget* focus = QApplication::focusWidget();
        ASSERT_NE(focus, nullptr);
        // The data source box's text part stands for the box.
        if (qobject_cast<QComboBox*>(focus->parentWidget()))
            focus = focus->parentWidget();
        order.push_back(focus->objectName());
        QTest::keyClick(focus, Qt::Key_Tab);
    }
    EXPECT_EQ(order, expected);
}

TEST_F(Layout, ASmallerWindowScrollsAndTheControlsStay)
{
    form->show();
    auto* area = form->findChild<QScrollArea*>();
    ASSERT_NE(area, nullptr);
    // Lets layout and scroll-bar visibility settle before they are read.
    QApplication::processEvents();
    EXPECT_FALSE(area->horizontalScrollBar()->isVisible());
    EXPECT_FALSE(area->verticalScrollBar()->isVisible());

    // 300 × 200 is smaller than the 730 × 432 content in both directions, so both bars must
    // appear.
    form->resize(300, 200);
    QApplication::processEvents();
    EXPECT_TRUE(area->horizontalScrollBar()->isVisible());
    EXPECT_TRUE(area->verticalScrollBar()->isVisible());
    // The controls keep their designed geometry inside the scrolled content instead of being
    // squeezed.
    EXPECT_EQ(control("TableNames")->geometry(), QRect(432, 24, 289, 401));
    EXPECT_EQ(control("TableNames")->size(), QSize(289, 401));

    // The far corner can be reached.
    area->horizontalScrollBar()->setValue(area->horizontalScrollBar()->maximum());
    area->verticalScrollBar()->setValue(area->verticalScrollBar()->maximum());
    // QPoint(289, 401) is one past TableNames' last pixel. With both bars at their maximum it must
    // fall within the viewport, which proves the scroll range covers the whole control.
    const QPoint corner = control("TableNames")->mapTo(area->viewport(), QPoint(289, 401));
    EXPECT_LE(corner.x(), area->viewport()->width());
    EXPECT_LE(corner.y(), area->viewport()->height());
}

} // namespace
} // namespace cc::test
