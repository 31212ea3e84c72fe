#pragma once
// The data source box: an editable text over a sorted drop-down list that
// reports every change the user makes to its text, and nothing else.

#include <QCollator>
#include <QComboBox>

namespace cc::window {

class DataSourceBox : public QComboBox {
    Q_OBJECT
public:
    explicit DataSourceBox(QWidget* parent = nullptr);

    // Puts a name at its place in the list: Slovenian alphabetical order,
    // letter case ignored, equal names in the order added. The text stays as
    // it is and no change is reported.
    void addSorted(const QString& name);

    void showPopup() override;

signals:
    // Once per change of the text by the user: each typed or deleted
    // character, cut, paste or undo, and each item chosen (by a click, by
    // the arrow keys with the list open or closed, or by the wheel), then
    // after the text has become that item. Choosing the item already shown
    // counts as a change. Never for the end of an edit (focus lost, Enter).
    void changed();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    bool stepInOpenList(int key);

    QCollator collator_;
    // The item the arrow keys chose in the open list; closing the list on it
    // is not another change.
    int chosenInList_ = -1;
    // While the edit's end is handled: its activation is no change.
    bool finishingEdit_ = false;
};

} // namespace cc::window
