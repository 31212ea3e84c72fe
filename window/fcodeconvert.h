#pragma once
// The main window "Code converter": the data source inputs, the twenty
// character boxes, the editable table list, the status line, the progress
// bar, "Obdelaj" and "Konec". It owns the engine's components and its
// events start every action.

#include "convert/converter.h"
#include "datasource/administrator.h"

#include <QWidget>

#include <array>

class QGroupBox;
class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;

namespace cc::window {

class DataSourceBox;
class StatusLabel;
class TableList;

class TForm1 : public QWidget {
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

    // The run's two steps of its own, carried out by the engine.
    // The window's own two operations: one column of the current row, and
    // one byte, through the map in force (FromChars/ToChars).
    void ConvertTableChar(const std::string& name) { engine_.ConvertTableChar(name); }
    static unsigned char ConvertChar(unsigned char c)
    {
        return convert::CharMap(convert::FromChars, convert::ToChars)(c);
    }

protected:
    void changeEvent(QEvent* event) override;

private:
    void createControls();
    void connectEvents();

    // The connection Database, the catalog oeCatalog and the table dataset
    // tbTable live in the engine.
    convert::Converter engine_;
    datasource::Administrator oeAdministrator;
    bool activated_ = false;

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
