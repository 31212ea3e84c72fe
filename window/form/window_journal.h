#pragma once
// The window's undo journal: every value an "Obdelaj" changes is recorded
// before its row is written, as the runner records it, in a file of its own
// per run in the user's state folder, so that `codeconvert-cli --undo FILE`
// puts the values back. The file is made at the run's first changed row: a
// run that changes nothing leaves none, and a journal that cannot be made
// stops the run before that row, the first it would write.

#include "dataset/row_change.h"
#include "journal/writer.h"

#include <chrono>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>

namespace cc::window {

// The folder of the window's journals: on Windows
// %LOCALAPPDATA%\codeconvert\journals, elsewhere
// $XDG_STATE_HOME/codeconvert/journals ($XDG_STATE_HOME is ~/.local/state
// when unset or not absolute). Empty when neither can be found.
std::filesystem::path windowJournalFolder();

// codeconvert-20261215T062000Z-TrelunDemo.journal.jsonl: the run's start
// (UTC) first, so that the names sort in the order of the runs, then the
// data source as the runner's journal names keep it.
std::string windowJournalName(std::chrono::sys_seconds started, const std::string& dataSource);

class WindowJournal {
public:
    // What the header records, asked for once the file is made (the
    // connection is open then).
    using HeaderSource = std::function<journal::Header()>;
    WindowJournal(std::filesystem::path folder, HeaderSource header);

    // Before a row is written: the file is made at the first, then the
    // row's record goes in. A journal that cannot be made or written raises
    // an Exception for the error box.
    void record(const dataset::RowChange& change);
    // Everything recorded is on stable storage (before the row is sent).
    void sync();
    // The end record, once the run has ended (journal/writer.h): an undo
    // then knows the file whole. A journal never made gets none. When the
    // run was done, a journal that cannot be closed raises an Exception
    // for the error box; after a failure the failure is what is told.
    void finish(bool done);

    // The file, once made.
    std::optional<std::filesystem::path> path() const;

private:
    void create();

    std::filesystem::path folder_;
    HeaderSource header_;
    std::optional<journal::JournalWriter> writer_;
};

} // namespace cc::window
