// The window's behaviour without a toolkit: the shared form over a view that
// records what it is told, as both the Qt and the Win32 window implement it.
// No data source is configured, so discovery finds none and nothing
// connects; whole runs over real databases are the window tests' and the
// Windows build's.

#include "errors/errors.h"
#include "window/form/design.h"
#include "window/form/form.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <set>
#include <string>
#include <vector>

namespace cc::test {
namespace {

// Stands in for the window: each getter returns a field the test sets beforehand, and each output
// call is appended to events as "kind:text", so a test can compare the exact order of what the
// form showed.
struct RecordingView : window::FormView {
    std::vector<std::string> sources;
    std::string dataSource, user = "sa", pass;
    // Both maps start as the defaults, so a run passes the map check unless a test changes one
    // box.
    convert::Boxes from = convert::defaultSourceBoxes(), to = convert::defaultTargetBoxes();
    std::string tables;
    std::vector<std::string> events; // what was shown, in order
    bool closed = false;

    void addDataSource(const std::string& name) override { sources.push_back(name); }
    std::string dataSourceText() const override { return dataSource; }
    std::string userName() const override { return user; }
    std::string password() const override { return pass; }
    convert::Boxes sourceBoxes() const override { return from; }
    convert::Boxes targetBoxes() const override { return to; }
    std::string tableText() const override { return tables; }
    void setTableLines(const std::vector<std::string>& names) override
    {
        // Cleared first so that a second call replaces the list instead of appending to it; each
        // name ends in "\n", the same shape the tests write by hand.
        tables.clear();
        for (const auto& n : names)
            tables += n + "\n";
    }
    void setStatus(const std::string& text) override { events.push_back("status:" + text); }
    void setProgress(int position) override { events.push_back("progress:" + std::to_string(position)); }
    void showPlainMessage(const std::string& text) override { events.push_back("message:" + text); }
    void showErrorBox(const std::string& text) override { events.push_back("error:" + text); }
    void closeWindow() override { closed = true; }
};

class FormTest : public testing::Test {
protected:
    // Members are built in declaration order, so view exists before form is constructed from it.
    RecordingView view;
    window::Form form{view};
};

TEST_F(FormTest, FirstActivationOnlyEmptiesStatusAndBar)
{
    form.FormCreate();
    EXPECT_TRUE(view.sources.empty());
    form.activated();
    // The second activation adds nothing, so events holds only the first one's empty status and
    // zero bar.
    form.activated(); // back from a message box
    EXPECT_EQ(view.events, (std::vector<std::string>{"status:", "progress:0"}));
}

TEST_F(FormTest, ARunOverAnEmptyListEndsAtOnce)
{
    // With no table names the run records the bar at 100 before the final status.
    form.Button1Click();
    EXPECT_EQ(view.events, (std::vector<std::string>{"progress:100", "status:Popravljanje zaklju\xE8"
                                                                     "eno"}));
}

TEST_F(FormTest, AMapOfTheWrongLengthShowsOnlyThePlainMessage)
{
    // Each case puts a wrong text into one box of the source or target map; the only event may be
    // the plain message, so the map check comes before any status, progress or connection.
    const struct {
        std::size_t box;
        const char* text;
        bool source;
    } cases[] = {{0, "", true}, {9, "||", true}, {3, "", false}, {5, "\xE8\xE8", false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        // A fresh view and form for each case, so no case sees another's events or changed boxes.
        RecordingView v;
        window::Form f{v};
        v.tables = "no_such_table\n";
        (c.source ? v.from : v.to)[c.box] = c.text;
        try {
            f.Button1Click();
            ADD_FAILURE() << "accepted";
        } catch (...) {
            // The exception thrown by the click goes through showHandlerError, which decides what,
            // if anything, reaches the view.
            f.showHandlerError(std::current_exception());
        }
        EXPECT_EQ(v.events, (std::vector<std::string>{"message:Napaka v nastavitvi konverzije !"}));
    }
}

TEST_F(FormTest, AnErrorLeavingAHandlerIsShownWithTheFullStopRule)
{
    const struct {
        std::exception_ptr error;
        // Full-stop rule: a stop is added when the last byte is above '.' (0x2E); '?' is 0x3F, so
        // "Is it?" becomes "Is it?.", while '!' (0x21) and '.' itself get none, and an empty text
        // stays empty.
        const char* shown; // nullptr: nothing
    } cases[] = {
        {std::make_exception_ptr(EDatabaseError("Login failed")), "Login failed."},
        {std::make_exception_ptr(Exception("Is it?")), "Is it?."},
        {std::make_exception_ptr(Exception("Done.")), "Done."},
        {std::make_exception_ptr(Exception("Stop!")), "Stop!"},
        {std::make_exception_ptr(Exception("\x8A"
                                           "ifrant \xE8")),
         "\x8A"
         "ifrant \xE8."},
        {std::make_exception_ptr(Exception("")), ""},
        {std::make_exception_ptr(EAbort()), nullptr},
    };
    for (const auto& c : cases) {
        // Cleared so each case is checked against its own events only.
        view.events.clear();
        form.showHandlerError(c.error);
        if (c.shown)
            EXPECT_EQ(view.events, std::vector<std::string>{std::string("error:") + c.shown});
        else
            EXPECT_TRUE(view.events.empty());
    }
}

TEST_F(FormTest, ATableThatCannotBeOpenedEndsTheRunWithItsNameShown)
{
    // With no data source the first table cannot be opened: its name is shown once, the run never
    // reaches "second", and the last event is the error box.
    view.tables = "first\nsecond\n";
    try {
        form.Button1Click();
        ADD_FAILURE() << "ran without a connection";
    } catch (...) {
        form.showHandlerError(std::current_exception());
    }
    ASSERT_GE(view.events.size(), 2u);
    EXPECT_EQ(std::count(view.events.begin(), view.events.end(), "status:first"), 1);
    EXPECT_EQ(std::count(view.events.begin(), view.events.end(), "status:second"), 0);
    EXPECT_EQ(view.events.back().rfind("error:", 0), 0u) << view.events.back();
}

TEST_F(FormTest, KonecClosesTheWindow)
{
    form.bKonecClick();
    EXPECT_TRUE(view.closed);
}

TEST(FormDesign, NamesAreUniqueAndGroupContentsFitTheirGroup)
{
    std::set<std::string> names;
    for (const auto& c : window::design::controls()) {
        // insert reports false for a name already seen, which catches duplicates.
        EXPECT_TRUE(names.insert(c.name).second) << c.name;
        if (!c.parent)
            continue;
        const auto* group = window::design::find(c.parent);
        ASSERT_NE(group, nullptr) << c.name;
        EXPECT_EQ(group->kind, window::design::Kind::GroupBox);
        // A child's rectangle is measured inside its group, so its right and bottom edges must not
        // pass the group's width and height.
        EXPECT_LE(c.rect.left + c.rect.width, group->rect.width) << c.name;
        EXPECT_LE(c.rect.top + c.rect.height, group->rect.height) << c.name;
    }
    // 19 on the window, 22 in each group box.
    EXPECT_EQ(names.size(), 19u + 2 * 22u);
    for (int k = 0; k < 10; ++k) {
        // Source map box k carries index k and target box k carries 10 + k, so the twenty boxes
        // share one index range 0 to 19.
        EXPECT_EQ(window::design::find(window::design::kSourceBoxes[k])->mapBox, k);
        EXPECT_EQ(window::design::find(window::design::kTargetBoxes[k])->mapBox, 10 + k);
    }
}

} // namespace
} // namespace cc::test
