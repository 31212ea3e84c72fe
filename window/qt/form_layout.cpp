// The window's controls, made from the design (window/form/design.h).

#include "window/form/design.h"
#include "window/qt/controls.h"
#include "window/qt/cp1250_text.h"
#include "window/qt/data_source_box.h"
#include "window/qt/fcodeconvert.h"
#include "window/qt/fonts.h"
#include "window/qt/status_label.h"
#include "window/qt/table_list.h"

#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

#include <map>
#include <string>
#include <vector>

namespace cc::window {

namespace {

using design::Kind;

// The client area that the window had at 738 × 459 with a 4-pixel frame and
// a 19-pixel caption bar. Qt sizes the client area; the frame is the window
// manager's, so the controls always fit whatever frame it draws.
constexpr QSize kClientSize{design::kClientWidth, design::kClientHeight};
constexpr QPoint kPosition{design::kWindow.left, design::kWindow.top};

QRect rectOf(const design::Control& c) { return QRect(c.rect.left, c.rect.top, c.rect.width, c.rect.height); }

QFont fontOf(const design::Control& c) { return sansSerif(c.font.pixels, c.font.bold); }

QPushButton* button(QWidget* parent, const design::Control& c)
{
    auto* b = new QPushButton(QString::fromUtf8(c.text), parent);
    b->setObjectName(QString::fromLatin1(c.name));
    // Enter clicks the button that has the focus, as the space bar does.
    // (Outside a dialog this makes no default button.)
    b->setAutoDefault(true);
    b->setGeometry(rectOf(c));
    return b;
}

QWidget* make(QWidget* parent, const design::Control& c)
{
    const QString text = QString::fromUtf8(c.text);
    // A control in a group box has its font set; one on the window has the
    // window's unless the design gives another.
    const bool ownFont = c.parent || c.font.pixels != design::kWindowFont.pixels || c.font.bold;
    const std::optional<QFont> font = ownFont ? std::optional<QFont>(fontOf(c)) : std::nullopt;
    switch (c.kind) {
    case Kind::Label: return textLabel(parent, c.name, text, rectOf(c), font);
    case Kind::RightLabel: return textLabel(parent, c.name, text, rectOf(c), font, Qt::AlignRight);
    case Kind::CentredLabel: return textLabel(parent, c.name, text, rectOf(c), font, Qt::AlignHCenter);
    case Kind::FixedLabel: return fixedLabel(parent, c.name, text, rectOf(c));
    case Kind::StatusLabel: {
        auto* l = new StatusLabel(text, parent);
        l->setObjectName(QString::fromLatin1(c.name));
        l->setTextFormat(Qt::PlainText);
        l->setFont(fontOf(c));
        QPalette black = l->palette();
        black.setColor(QPalette::WindowText, Qt::black);
        l->setPalette(black);
        l->setGeometry(rectOf(c));
        return l;
    }
    case Kind::DataSourceBox: {
        auto* box = new DataSourceBox(parent);
        box->setObjectName(QString::fromLatin1(c.name));
        box->setGeometry(rectOf(c));
        return box;
    }
    case Kind::Edit:
    case Kind::PasswordEdit: {
        QString initial = text;
        if (c.mapBox >= 0)
            initial = fromCp1250(c.mapBox < 10 ? convert::defaultSourceBoxes()[c.mapBox]
                                               : convert::defaultTargetBoxes()[c.mapBox - 10]);
        QLineEdit* box = editBox(parent, c.name, initial, rectOf(c), font);
        if (c.kind == Kind::PasswordEdit)
            maskWithStars(*box);
        return box;
    }
    case Kind::GroupBox: {
        auto* group = new QGroupBox(text, parent);
        group->setObjectName(QString::fromLatin1(c.name));
        group->setFont(fontOf(c));
        group->setGeometry(rectOf(c));
        return group;
    }
    case Kind::ProgressBar: {
        auto* bar = new QProgressBar(parent);
        bar->setObjectName(QString::fromLatin1(c.name));
        bar->setRange(0, 100);
        bar->setValue(0);
        bar->setTextVisible(false);
        bar->setGeometry(rectOf(c));
        return bar;
    }
    case Kind::Button: return button(parent, c);
    case Kind::TableList: {
        auto* list = new TableList(parent);
        list->setObjectName(QString::fromLatin1(c.name));
        list->setGeometry(rectOf(c));
        return list;
    }
    }
    return nullptr;
}

} // namespace

void TForm1::createControls()
{
    setObjectName(QStringLiteral("Form1"));
    setWindowTitle(QString::fromUtf8(design::kCaption));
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

    // Created in tab order, which is also the order of the focus chain; the
    // group boxes take no focus themselves, their boxes follow in their
    // place.
    std::map<std::string, QWidget*> made;
    std::vector<QWidget*> tabOrder;
    for (const design::Control& c : design::controls()) {
        QWidget* w = make(c.parent ? made.at(c.parent) : canvas, c);
        made[c.name] = w;
        if (c.tabStop)
            tabOrder.push_back(w);
    }
    for (std::size_t i = 1; i < tabOrder.size(); ++i)
        QWidget::setTabOrder(tabOrder[i - 1], tabOrder[i]);

    auto get = [&made](const char* name) { return made.at(name); };
    Label27 = static_cast<QLabel*>(get("Label27"));
    fDataSource = static_cast<DataSourceBox*>(get("fDataSource"));
    Label28 = static_cast<QLabel*>(get("Label28"));
    fServerName = static_cast<QLineEdit*>(get("fServerName"));
    Label29 = static_cast<QLabel*>(get("Label29"));
    fDatabaseName = static_cast<QLineEdit*>(get("fDatabaseName"));
    Label31 = static_cast<QLabel*>(get("Label31"));
    fUserName = static_cast<QLineEdit*>(get("fUserName"));
    Label30 = static_cast<QLabel*>(get("Label30"));
    fPassword = static_cast<QLineEdit*>(get("fPassword"));
    bConvertFrom = static_cast<QGroupBox*>(get("bConvertFrom"));
    GroupBox1 = static_cast<QGroupBox*>(get("GroupBox1"));
    for (std::size_t k = 0; k < 10; ++k) {
        sourceBoxes_[k] = static_cast<QLineEdit*>(get(design::kSourceBoxes[k]));
        targetBoxes_[k] = static_cast<QLineEdit*>(get(design::kTargetBoxes[k]));
    }
    Label2 = static_cast<QLabel*>(get("Label2"));
    lStatus = static_cast<StatusLabel*>(get("lStatus"));
    ProgressBar = static_cast<QProgressBar*>(get("ProgressBar"));
    Button1 = static_cast<QPushButton*>(get("Button1"));
    bKonec = static_cast<QPushButton*>(get("bKonec"));
    Label32 = static_cast<QLabel*>(get("Label32"));
    TableNames = static_cast<TableList*>(get("TableNames"));

    // The area the controls cover; a smaller window scrolls.
    const QRect covered = canvas->childrenRect();
    canvas->setMinimumSize(covered.right() + 1, covered.bottom() + 1);
    scroll->setWidget(canvas);
}

} // namespace cc::window
