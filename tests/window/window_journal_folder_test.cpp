// Where the window keeps its journals and what it names them: no database.

#include "window/form/window_journal.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

namespace cc::window {
namespace {

using std::chrono::sys_days;
using namespace std::chrono_literals;

// Sets or removes a variable for the scope, and puts the old value back.
class ScopedEnv {
public:
    // Reads the current value first so the destructor can put it back; a variable that was unset
    // leaves old_ empty, and the destructor then removes it again.
    ScopedEnv(const char* name, std::optional<std::string> value) : name_(name)
    {
        if (const char* old = std::getenv(name))
            old_ = old;
        set(value);
    }
    ~ScopedEnv() { set(old_); }

private:
    // An empty optional unsets the variable; otherwise setenv overwrites any value already there.
    void set(const std::optional<std::string>& value)
    {
        if (value)
            setenv(name_, value->c_str(), 1);
        else
            unsetenv(name_);
    }
    // Only the pointer is kept, so the name must outlive the object; the string literals passed in
    // the tests do.
    const char* name_;
    std::optional<std::string> old_;
};

TEST(WindowJournalFolder, StateHomeOrTheDefaultUnderHome)
{
    // An absolute XDG_STATE_HOME wins; an empty or relative one falls back to HOME/.local/state;
    // with neither set the folder is an empty path.
    const struct {
        std::optional<std::string> state, home;
        std::string folder;
    } cases[] = {
        {"/var/state", "/home/ana", "/var/state/codeconvert/journals"},
        {std::nullopt, "/home/ana", "/home/ana/.local/state/codeconvert/journals"},
        {"", "/home/ana", "/home/ana/.local/state/codeconvert/journals"},
        {"relative/state", "/home/ana", "/home/ana/.local/state/codeconvert/journals"}, // only absolute counts
        {"/var/state", std::nullopt, "/var/state/codeconvert/journals"},
        {std::nullopt, std::nullopt, ""},
    };
    for (const auto& c : cases) {
        // Labels any failure with the case's two inputs, showing "(unset)" for an absent variable.
        SCOPED_TRACE(c.state.value_or("(unset)") + " " + c.home.value_or("(unset)"));
        ScopedEnv state("XDG_STATE_HOME", c.state);
        ScopedEnv home("HOME", c.home);
        EXPECT_EQ(windowJournalFolder().string(), c.folder);
    }
}

TEST(WindowJournalName, StartFirstThenTheDataSource)
{
    const auto t = sys_days{std::chrono::year{2026} / 12 / 15} + 6h + 20min + 5s;
    const struct {
        // An empty data source drops the dash before it; each byte that is not a letter or digit
        // becomes one underscore; a 70-character source is cut to 64.
        std::string dataSource, name;
    } cases[] = {
        {"TrelunDemo", "codeconvert-20261215T062005Z-TrelunDemo.journal.jsonl"},
        {"", "codeconvert-20261215T062005Z.journal.jsonl"},
        {"Trelun \xE8rke/a:b", "codeconvert-20261215T062005Z-Trelun__rke_a_b.journal.jsonl"},
        {std::string(70, 'x'), "codeconvert-20261215T062005Z-" + std::string(64, 'x') + ".journal.jsonl"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(windowJournalName(t, c.dataSource), c.name);

    // Sorted by name, the runs come in the order they started, whatever
    // their data sources.
    std::vector<std::string> names{windowJournalName(t + 1s, "A"), windowJournalName(t, "Zeta"),
                                   windowJournalName(t + 24h, "0")};
    // The start time comes before the data source in each name, so plain string order is start
    // order: "Zeta" at t sorts before "A" at t+1s.
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{windowJournalName(t, "Zeta"), windowJournalName(t + 1s, "A"),
                                               windowJournalName(t + 24h, "0")}));
}

} // namespace
} // namespace cc::window
