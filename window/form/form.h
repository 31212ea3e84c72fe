#pragma once
// The main window's behaviour, free of any toolkit: the five event handlers
// over the engine's components. A toolkit's window creates the controls of
// window/form/design.h, implements FormView over them and routes their
// events here; an error leaving a handler goes to showHandlerError.

#include "convert/converter.h"
#include "datasource/administrator.h"
#include "window/form/form_view.h"
#include "window/form/window_journal.h"

#include <exception>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>

namespace cc::window {

class Form {
public:
    explicit Form(FormView& view) : view_(view) {}

    // Fills the data source list with the "SQL Server" sources; lets no
    // error escape.
    void FormCreate();
    // Empties the status and the progress bar.
    void FormActivate();
    // FormActivate at the window's first activation only: coming back from
    // a message box, another program or the task bar leaves the status of
    // the last run standing.
    void activated();
    // Connects with the data source, user name and password of the window
    // and refills the table list.
    void fDataSourceChange();
    // "Obdelaj": the map from the twenty boxes, then the run over the lines
    // of the table list.
    void Button1Click();
    // "Konec".
    void bKonecClick();

    // The window's own two operations: one column of the current row, and
    // one byte through the map in force (FromChars/ToChars).
    void ConvertTableChar(const std::string& name) { engine_.ConvertTableChar(name); }
    static unsigned char ConvertChar(unsigned char c)
    {
        return convert::CharMap(convert::FromChars, convert::ToChars)(c);
    }

    // Shows an error that left one of the handlers: a silent abort shows
    // nothing, anything else goes to the error box with the full-stop rule;
    // when the box has been closed the error is released (a lost connection
    // is shut down then).
    void showHandlerError(std::exception_ptr error) noexcept;

    convert::Converter& engine() noexcept { return engine_; }

    // Where "Obdelaj" makes its journals (windowJournalFolder() unless set),
    // and the journal of the last run that changed a row.
    void setJournalFolder(std::filesystem::path folder) { journalFolder_ = std::move(folder); }
    const std::filesystem::path& journalFolder() const noexcept { return journalFolder_; }
    const std::optional<std::filesystem::path>& lastJournal() const noexcept { return lastJournal_; }

private:
    FormView& view_;
    // The connection Database, the catalog oeCatalog and the table dataset
    // tbTable live in the engine.
    convert::Converter engine_;
    datasource::Administrator oeAdministrator;
    bool activated_ = false;
    std::filesystem::path journalFolder_ = windowJournalFolder();
    std::optional<std::filesystem::path> lastJournal_;
};

// Shows an error that left an event handler through the given error box
// (Windows-1250 text): a silent abort shows nothing, anything else is shown
// with the full-stop rule, then released (a lost connection is shut down).
void showHandlerError(std::exception_ptr error, const std::function<void(const std::string&)>& errorBox) noexcept;

} // namespace cc::window
