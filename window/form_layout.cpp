// The window's controls with their design settings.

#include "window/character_group.h"
#include "window/controls.h"
#include "window/data_source_box.h"
#include "window/fcodeconvert.h"
#include "window/fonts.h"
#include "window/status_label.h"
#include "window/table_list.h"

#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

#include <vector>

namespace cc::window {

namespace {

// The client area that the window had at 738 × 459 with a 4-pixel frame and
// a 19-pixel caption bar. Qt sizes the client area; the frame is the window
// manager's, so the controls always fit whatever frame it draws.
constexpr QSize kClientSize{730, 432};
constexpr QPoint kPosition{193, 108};

QPushButton* button(QWidget* parent, const char* name, const QString& caption, const QRect& design)
{
    auto* b = new QPushButton(caption, parent);
    b->setObjectName(QString::fromLatin1(name));
    // Enter clicks the button that has the focus, as the space bar does.
    // (Outside a dialog this makes no default button.)
    b->setAutoDefault(true);
    b->setGeometry(design);
    return b;
}

} // namespace

void TForm1::createControls()
{
    setObjectName(QStringLiteral("Form1"));
    setWindowTitle(QStringLiteral("Code converter"));
    setFont(windowFont());
    move(kPosition);
    resize(kClientSize);

    // The controls keep their places; a window smaller than they cover
    // scrolls.
    auto* scroll = new QScrollArea(this);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setFocusPolicy(Qt::NoFocus);
    scroll->setWidgetResizable(true);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(scroll);
    // A child from the start, so that its labels measure their text in the
    // window font.
    auto* canvas = new QWidget(scroll);
    canvas->setBackgroundRole(QPalette::Button);
    canvas->setAutoFillBackground(true);

    // Created in tab order, which is also the order of the focus chain.
    Button1 = button(canvas, "Button1", QStringLiteral("Obdelaj"), QRect(96, 400, 75, 25));
    bKonec = button(canvas, "bKonec", QStringLiteral("Konec"), QRect(232, 400, 75, 25));

    ProgressBar = new QProgressBar(canvas);
    ProgressBar->setObjectName(QStringLiteral("ProgressBar"));
    ProgressBar->setRange(0, 100);
    ProgressBar->setValue(0);
    ProgressBar->setTextVisible(false);
    ProgressBar->setGeometry(8, 368, 409, 16);

    const CharacterGroup from
        = makeCharacterGroup(canvas,
                             {"bConvertFrom",
                              "Konverzija iz",
                              QRect(240, 8, 185, 169),
                              "Label1",
                              "Label14",
                              {"Label3", "Label5", "Label6", "Label7", "Label8", "Label9", "Label10", "Label11",
                               "Label12", "Label13"},
                              {"ffVC", "ffVZ", "ffVS", "ffVMC", "ffVDZ", "ffMC", "ffMZ", "ffMS", "ffMMC", "ffMDZ"},
                              convert::defaultSourceBoxes()});
    bConvertFrom = from.group;
    sourceBoxes_ = from.boxes;
    const CharacterGroup to
        = makeCharacterGroup(canvas,
                             {"GroupBox1",
                              "Konverzija v",
                              QRect(240, 184, 185, 169),
                              "Label15",
                              "Label26",
                              {"Label16", "Label17", "Label18", "Label19", "Label20", "Label21", "Label22", "Label23",
                               "Label24", "Label25"},
                              {"ftVC", "ftVZ", "ftVS", "ftVMC", "ftVDZ", "ftMC", "ftMZ", "ftMS", "ftMMC", "ftMDZ"},
                              convert::defaultTargetBoxes()});
    GroupBox1 = to.group;
    targetBoxes_ = to.boxes;

    Label27 = fixedLabel(canvas, "Label27", QStringLiteral("Podatki Trelun"), QRect(8, 7, 161, 13));
    fDataSource = new DataSourceBox(canvas);
    fDataSource->setObjectName(QStringLiteral("fDataSource"));
    fDataSource->setGeometry(8, 23, 225, 21);

    Label28 = textLabel(canvas, "Label28", QStringLiteral("Ime stre\u017Enika:"), QRect(8, 88, 65, 13));
    fServerName = editBox(canvas, "fServerName", QString(), QRect(8, 104, 225, 21));
    Label29 = textLabel(canvas, "Label29", QStringLiteral("Ime baze podatkov:"), QRect(8, 130, 94, 13));
    fDatabaseName = editBox(canvas, "fDatabaseName", QString(), QRect(8, 146, 225, 21));
    Label30 = textLabel(canvas, "Label30", QStringLiteral("Geslo:"), QRect(8, 234, 30, 13));
    fPassword = editBox(canvas, "fPassword", QString(), QRect(8, 248, 225, 21));
    maskWithStars(*fPassword);
    Label31 = textLabel(canvas, "Label31", QStringLiteral("Uporabnik:"), QRect(8, 192, 52, 13));
    fUserName = editBox(canvas, "fUserName", QStringLiteral("sa"), QRect(8, 208, 225, 21));

    Label2
        = textLabel(canvas, "Label2", QStringLiteral("Tabela:"), QRect(5, 336, 36, 13), std::nullopt, Qt::AlignRight);
    lStatus = new StatusLabel(QStringLiteral("lStatus"), canvas);
    lStatus->setObjectName(QStringLiteral("lStatus"));
    lStatus->setTextFormat(Qt::PlainText);
    lStatus->setFont(sansSerif(11, true));
    QPalette black = lStatus->palette();
    black.setColor(QPalette::WindowText, Qt::black);
    lStatus->setPalette(black);
    lStatus->setGeometry(48, 336, 185, 13);

    Label32 = fixedLabel(canvas, "Label32", QStringLiteral("Tabele"), QRect(432, 7, 161, 13));
    TableNames = new TableList(canvas);
    TableNames->setObjectName(QStringLiteral("TableNames"));
    TableNames->setGeometry(432, 24, 289, 401);

    // The focus chain in tab order; the group boxes take no focus
    // themselves, their boxes follow in their place.
    std::vector<QWidget*> tabOrder{Button1, bKonec};
    tabOrder.insert(tabOrder.end(), sourceBoxes_.begin(), sourceBoxes_.end());
    tabOrder.insert(tabOrder.end(), targetBoxes_.begin(), targetBoxes_.end());
    tabOrder.insert(tabOrder.end(), {fDataSource, fServerName, fDatabaseName, fPassword, fUserName, TableNames});
    for (std::size_t i = 1; i < tabOrder.size(); ++i)
        QWidget::setTabOrder(tabOrder[i - 1], tabOrder[i]);

    // The area the controls cover; a smaller window scrolls.
    const QRect covered = canvas->childrenRect();
    canvas->setMinimumSize(covered.right() + 1, covered.bottom() + 1);
    scroll->setWidget(canvas);
}

} // namespace cc::window
