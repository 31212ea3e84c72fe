/*
 * Adapts the Qt window to the Form behaviour: Form calls back through the FormView overrides,
 * which convert the controls' QString texts to and from Windows-1250 bytes. Status, progress and
 * plain messages go through the WindowObserver rather than straight to the controls. Each control
 * signal reaches its Form handler through runEventHandler.
 */
#include "window/qt/fcodeconvert.h"

#include "window/qt/application.h"
#include "window/qt/cp1250_text.h"
#include "window/qt/data_source_box.h"
#include "window/qt/message_boxes.h"
#include "window/qt/status_label.h"
#include "window/qt/table_list.h"
#include "window/qt/window_observer.h"

#include <QEvent>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>

namespace cc::window {

namespace {

convert::Boxes texts(const std::array<QLineEdit*, 10>& boxes)
{
    convert::Boxes result;
    for (std::size_t k = 0; k < boxes.size(); ++k)
        result[k] = toCp1250(boxes[k]->text());
    return result;
}

} // namespace

TForm1::TForm1(QWidget* parent) : QWidget(parent)
{
    // The controls must exist first: the observer takes lStatus and ProgressBar, and FormCreate
    // fills fDataSource through addDataSource.
    createControls();
    shown_ = std::make_unique<WindowObserver>(*this, *lStatus, *ProgressBar);
    connectEvents();
    FormCreate();
}

TForm1::~TForm1() = default;

void TForm1::connectEvents()
{
    // An error leaving a handler ends it there; the application's dispatch
    // shows it once the event has been delivered.
    auto handle = [this](void (TForm1::*handler)()) {
        // Each handler runs inside runEventHandler, so an error it throws is handed to the
        // application instead of unwinding into the signal's emitter.
        return [this, handler] { runEventHandler([&] { (this->*handler)(); }); };
    };
    connect(fDataSource, &DataSourceBox::changed, this, handle(&TForm1::fDataSourceChange));
    connect(Button1, &QPushButton::clicked, this, handle(&TForm1::Button1Click));
    connect(bKonec, &QPushButton::clicked, this, handle(&TForm1::bKonecClick));
}

void TForm1::FormCreate() { form_.FormCreate(); }
void TForm1::FormActivate() { form_.FormActivate(); }
void TForm1::fDataSourceChange() { form_.fDataSourceChange(); }
void TForm1::Button1Click() { form_.Button1Click(); }
void TForm1::bKonecClick() { form_.bKonecClick(); }

void TForm1::changeEvent(QEvent* event)
{
    // Every activation of the window reaches form_.activated(), not only the first; a deactivation
    // passes straight through to QWidget.
    if (event->type() == QEvent::ActivationChange && isActiveWindow())
        form_.activated();
    QWidget::changeEvent(event);
}

void TForm1::addDataSource(const std::string& name) { fDataSource->addSorted(fromCp1250(name)); }
std::string TForm1::dataSourceText() const { return toCp1250(fDataSource->currentText()); }
std::string TForm1::userName() const { return toCp1250(fUserName->text()); }
std::string TForm1::password() const { return toCp1250(fPassword->text()); }
convert::Boxes TForm1::sourceBoxes() const { return texts(sourceBoxes_); }
convert::Boxes TForm1::targetBoxes() const { return texts(targetBoxes_); }
std::string TForm1::tableText() const { return toCp1250(TableNames->text()); }
void TForm1::setTableLines(const std::vector<std::string>& names) { TableNames->setLines(names); }
void TForm1::setStatus(const std::string& text) { shown_->status(text); }
void TForm1::setProgress(int position) { shown_->progress(position); }
void TForm1::showPlainMessage(const std::string& text) { shown_->message(text); }
void TForm1::showErrorBox(const std::string& text) { window::showErrorBox(fromCp1250(text)); }
void TForm1::closeWindow() { close(); }

} // namespace cc::window
