#pragma once
// The main window "Code converter" in Qt: the controls of the design
// (window/form/design.h) over the window's behaviour (window/form/form.h),
// which owns the engine's components; the controls' events run its
// handlers.

#include "window/form/form.h"
#include "window/form/form_view.h"

#include <QWidget>

#include <array>
#include <memory>

class QGroupBox;
class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;

namespace cc::window {

class DataSourceBox;
class StatusLabel;
class TableList;

class WindowObserver;

class TForm1 : public QWidget, private FormView {
    Q_OBJECT
public:
    explicit TForm1(QWidget* parent = nullptr);
    ~TForm1() override;

    // The event handlers. An error leaving one is shown by the application's
    // event dispatch (window/application.h); FormCreate lets none escape.
    void FormCreate();        // fills the data source list
    void FormActivate();      // the first activation: empties the status
    void fDataSourceChange(); // connects and lists the tables
    void Button1Click();      // "Obdelaj": the map, then the run
    void bKonecClick();       // "Konec"

    // The window's own two operations: one column of the current row, and
    // one byte, through the map in force (FromChars/ToChars).
    void ConvertTableChar(const std::string& name) { form_.ConvertTableChar(name); }
    static unsigned char ConvertChar(unsigned char c) { return Form::ConvertChar(c); }

    // The behaviour behind the controls (its journal, for tests).
    Form& form() noexcept { return form_; }

protected:
    void changeEvent(QEvent* event) override;

private:
    void createControls();
    void connectEvents();

    // FormView: the controls' contents as Windows-1250 bytes.
    void addDataSource(const std::string& name) override;
    std::string dataSourceText() const override;
    std::string userName() const override;
    std::string password() const override;
    convert::Boxes sourceBoxes() const override;
    convert::Boxes targetBoxes() const override;
    std::string tableText() const override;
    void setTableLines(const std::vector<std::string>& names) override;
    void setStatus(const std::string& text) override;
    void setProgress(int position) override;
    void showPlainMessage(const std::string& text) override;
    void showErrorBox(const std::string& text) override;
    void closeWindow() override;

    Form form_{*this};
    std::unique_ptr<WindowObserver> shown_; // lStatus, ProgressBar, the plain message box

    QLabel* Label27 = nullptr;
    DataSourceBox* fDataSource = nullptr;
    QLabel* Label28 = nullptr;
    QLineEdit* fServerName = nullptr;
    QLabel* Label29 = nullptr;
    QLineEdit* fDatabaseName = nullptr;
    QLabel* Label31 = nullptr;
    QLineEdit* fUserName = nullptr;
    QLabel* Label30 = nullptr;
    QLineEdit* fPassword = nullptr;
    QGroupBox* bConvertFrom = nullptr;
    QGroupBox* GroupBox1 = nullptr;
    std::array<QLineEdit*, 10> sourceBoxes_{}; // ffVC ... ffMDZ
    std::array<QLineEdit*, 10> targetBoxes_{}; // ftVC ... ftMDZ
    QLabel* Label2 = nullptr;
    StatusLabel* lStatus = nullptr;
    QProgressBar* ProgressBar = nullptr;
    QPushButton* Button1 = nullptr;
    QPushButton* bKonec = nullptr;
    QLabel* Label32 = nullptr;
    TableList* TableNames = nullptr;
};

} // namespace cc::window
