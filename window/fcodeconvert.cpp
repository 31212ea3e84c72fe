#include "window/fcodeconvert.h"

#include "datasource/offered_sources.h"
#include "odbc/connection.h"
#include "window/application.h"
#include "window/cp1250_text.h"
#include "window/data_source_box.h"
#include "window/status_label.h"
#include "window/table_list.h"
#include "window/window_observer.h"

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
    createControls();
    connectEvents();
    FormCreate();
}

TForm1::~TForm1() = default;

void TForm1::connectEvents()
{
    // An error leaving a handler ends it there; the application's dispatch
    // shows it once the event has been delivered.
    auto handle = [this](void (TForm1::*handler)()) {
        return [this, handler] { runEventHandler([&] { (this->*handler)(); }); };
    };
    connect(fDataSource, &DataSourceBox::changed, this, handle(&TForm1::fDataSourceChange));
    connect(Button1, &QPushButton::clicked, this, handle(&TForm1::Button1Click));
    connect(bKonec, &QPushButton::clicked, this, handle(&TForm1::bKonecClick));
}

void TForm1::FormCreate()
{
    // Nothing of discovery reaches the user: the names added before a
    // failure stay, and an empty list still lets the user type a name.
    try {
        oeAdministrator.refresh();
        for (const std::string& name : datasource::offeredDataSources(oeAdministrator))
            fDataSource->addSorted(fromCp1250(name));
    } catch (const std::exception& error) {
        odbc::releaseError(error);
    } catch (...) {
    }
}

void TForm1::FormActivate()
{
    lStatus->setText(QString());
    ProgressBar->setValue(0);
}

void TForm1::fDataSourceChange()
{
    TableNames->setLines(engine_.fDataSourceChange(toCp1250(fDataSource->currentText()), toCp1250(fUserName->text()),
                                                   toCp1250(fPassword->text())));
}

void TForm1::Button1Click()
{
    WindowObserver observer(*this, *lStatus, *ProgressBar);
    engine_.Button1Click(texts(sourceBoxes_), texts(targetBoxes_), TableNames->lines(), observer);
}

void TForm1::bKonecClick() { close(); }

void TForm1::changeEvent(QEvent* event)
{
    // Only the first activation: coming back from a message box, another
    // program or the task bar leaves the status of the last run standing.
    if (event->type() == QEvent::ActivationChange && isActiveWindow() && !activated_) {
        activated_ = true;
        FormActivate();
    }
    QWidget::changeEvent(event);
}

} // namespace cc::window
