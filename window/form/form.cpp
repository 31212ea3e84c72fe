#include "window/form/form.h"

#include "datasource/offered_sources.h"
#include "errors/errors.h"
#include "errors/fullstop.h"
#include "journal/records.h"
#include "odbc/connection.h"
#include "version/version.h"
#include "window/form/form_observer.h"
#include "window/form/table_lines.h"
#include "window/form/window_journal.h"

#include <chrono>

namespace cc::window {

void Form::FormCreate()
{
    // Nothing of discovery reaches the user: the names added before a
    // failure stay, and an empty list still lets the user type a name.
    try {
        oeAdministrator.refresh();
        for (const std::string& name : datasource::offeredDataSources(oeAdministrator))
            view_.addDataSource(name);
    } catch (const std::exception& error) {
        odbc::releaseError(error);
    } catch (...) {
    }
}

void Form::FormActivate()
{
    view_.setStatus(std::string());
    view_.setProgress(0);
}

void Form::activated()
{
    if (activated_)
        return;
    activated_ = true;
    FormActivate();
}

void Form::fDataSourceChange()
{
    view_.setTableLines(engine_.fDataSourceChange(view_.dataSourceText(), view_.userName(), view_.password()));
}

void Form::Button1Click()
{
    FormObserver observer(view_);
    const auto started = std::chrono::time_point_cast<std::chrono::seconds>(std::chrono::system_clock::now());
    // Asked once the first changed row is about to be written: the map has
    // been accepted and the connection is open then.
    WindowJournal journal(journalFolder_, [this, started] {
        journal::Header header;
        header.dataSource = engine_.Database.DataSource;
        header.database = engine_.connection().infoText(SQL_DATABASE_NAME).value_or(std::string());
        header.userName = engine_.Database.UserName;
        header.from = convert::FromChars;
        header.to = convert::ToChars;
        header.started = started;
        header.program = std::string("codeconvert ") + programVersion();
        return header;
    });
    // The window writes each row at once: its record is on disk first.
    engine_.Options.beforeWrite = [&journal](const dataset::RowChange& change) { journal.record(change); };
    engine_.Options.beforeGroupSent = [&journal] { journal.sync(); };
    // However the run ends: the hooks go with the journal, and a run that
    // made one (a failed one too) names it.
    struct Unhook {
        Form& form;
        const WindowJournal& journal;
        ~Unhook()
        {
            form.engine_.Options.beforeWrite = nullptr;
            form.engine_.Options.beforeGroupSent = nullptr;
            if (auto path = journal.path())
                form.lastJournal_ = std::move(path);
        }
    } unhook{*this, journal};
    try {
        engine_.Button1Click(view_.sourceBoxes(), view_.targetBoxes(), tableLines(view_.tableText()), observer);
    } catch (...) {
        journal.finish(false);
        throw;
    }
    journal.finish(true);
}

void Form::bKonecClick() { view_.closeWindow(); }

void Form::showHandlerError(std::exception_ptr error) noexcept
{
    window::showHandlerError(std::move(error), [this](const std::string& text) { view_.showErrorBox(text); });
}

void showHandlerError(std::exception_ptr error, const std::function<void(const std::string&)>& errorBox) noexcept
{
    // The box may fail to show (out of memory): the error is still released.
    auto show = [&](const std::string& text) {
        try {
            errorBox(withFullStop(text));
        } catch (...) {
        }
    };
    try {
        std::rethrow_exception(error);
    } catch (const EAbort&) {
        // Abandoned on purpose: whatever had to be said has been said.
    } catch (const Exception& e) {
        show(e.message());
        odbc::releaseError(e);
    } catch (const std::exception& e) {
        show(e.what());
        odbc::releaseError(e);
    } catch (...) {
        show(std::string());
    }
}

} // namespace cc::window
