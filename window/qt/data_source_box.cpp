#include "window/qt/data_source_box.h"

#include "window/qt/cp1250_text.h"

#include <QAbstractItemView>
#include <QKeyEvent>
#include <QLineEdit>

#include <algorithm>
#include <limits>

namespace cc::window {

DataSourceBox::DataSourceBox(QWidget* parent)
    : QComboBox(parent),
      collator_(QLocale(QLocale::Slovenian, QLocale::Slovenia))
{
    collator_.setCaseSensitivity(Qt::CaseInsensitive);
    // An editable box also reports an activation when its edit finishes
    // (focus lost, Enter) on a text that names another item: that changes no
    // text and chooses nothing, so it is no change. The edit's end is marked
    // by slots on either side of the box's own one (slots run in the order
    // they were connected): before it, given here to the edit the box is
    // then given; after it, once the box has connected its own.
    auto* edit = new QLineEdit(this);
    connect(edit, &QLineEdit::editingFinished, this, [this] { finishingEdit_ = true; });
    setLineEdit(edit);
    connect(edit, &QLineEdit::editingFinished, this, [this] { finishingEdit_ = false; });
    // The text is the user's alone: Enter adds no item and typing completes
    // nothing, so every keystroke reaches the handler as typed.
    setInsertPolicy(QComboBox::NoInsert);
    setCompleter(nullptr);
    setMaxVisibleItems(8);
    lineEdit()->setMaxLength(std::numeric_limits<int>::max());
    setValidator(new Cp1250Validator(this));

    // Edits by the user only: the box's own setting of the text on a choice
    // does not count here, the choice itself does.
    connect(lineEdit(), &QLineEdit::textEdited, this, &DataSourceBox::changed);
    connect(this, &QComboBox::activated, this, [this](int row) {
        if (finishingEdit_)
            return;
        if (row == chosenInList_) {
            chosenInList_ = -1;
            return;
        }
        emit changed();
    });
    view()->installEventFilter(this);
}

void DataSourceBox::addSorted(const QString& name)
{
    const int previousIndex = currentIndex();
    const QString previousText = currentText();
    int row = 0;
    while (row < count() && collator_.compare(itemText(row), name) <= 0)
        ++row;
    insertItem(row, name);
    // The first item of an empty list would become the current one and its
    // text the box's text.
    if (previousIndex < 0 && currentIndex() >= 0) {
        setCurrentIndex(-1);
        setEditText(previousText);
    }
}

void DataSourceBox::showPopup()
{
    chosenInList_ = -1;
    QComboBox::showPopup();
}

bool DataSourceBox::eventFilter(QObject* watched, QEvent* event)
{
    // With the list open the arrow keys choose at once, as they do with the
    // list closed, rather than only moving the highlight.
    if (watched == view() && event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        if (!(key->modifiers() & Qt::AltModifier) && stepInOpenList(key->key()))
            return true;
    }
    return QComboBox::eventFilter(watched, event);
}

bool DataSourceBox::stepInOpenList(int key)
{
    const int last = count() - 1;
    // From the highlighted item (the pointer moves the highlight), or from
    // before the first item while none has been chosen.
    const int highlighted = currentIndex() < 0 ? -1 : view()->currentIndex().row();
    const int page = std::max(1, maxVisibleItems() - 1);
    int row = 0;
    switch (key) {
    case Qt::Key_Up: row = highlighted - 1; break;
    case Qt::Key_Down: row = highlighted + 1; break;
    case Qt::Key_PageUp: row = highlighted - page; break;
    case Qt::Key_PageDown: row = highlighted + page; break;
    case Qt::Key_Home: row = 0; break;
    case Qt::Key_End: row = last; break;
    default: return false;
    }
    if (last < 0)
        return true;
    row = std::clamp(row, 0, last);
    view()->setCurrentIndex(model()->index(row, modelColumn(), rootModelIndex()));
    if (row == currentIndex() && currentText() == itemText(row))
        return true;
    setCurrentIndex(row);
    setEditText(itemText(row));
    chosenInList_ = row;
    emit changed();
    return true;
}

} // namespace cc::window
