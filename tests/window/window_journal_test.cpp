// The window's journal against the real drivers: every value "Obdelaj"
// changes is recorded before its row is written, in a file of its own per
// run in the user's state folder, which the built codeconvert-cli undoes;
// a journal that cannot be made stops the run before any write, in the
// error box. ($XDG_STATE_HOME is the test's own folder: qt_main.cpp.)

#include "journal/reader.h"
#include "odbc/api.h"
#include "tests/cli/run_cli.h"
#include "tests/support/connection_spy.h"
#include "tests/support/temp_folder.h"
#include "tests/window/window_fixture.h"
#include "window/qt/cp1250_text.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>

#include <algorithm>
#include <regex>

namespace cc::test {
namespace {

namespace fs = std::filesystem;

class WindowJournal : public WindowDbTest {
protected:
    TempFolder state;
    QByteArray oldState = qgetenv("XDG_STATE_HOME");

    void SetUp() override { qputenv("XDG_STATE_HOME", state.path().string().c_str()); }
    void TearDown() override { qputenv("XDG_STATE_HOME", oldState); }

    fs::path folder() const { return state.path() / "codeconvert" / "journals"; }
    std::vector<fs::path> journals() const
    {
        std::vector<fs::path> found;
        std::error_code ignored;
        for (const auto& entry : fs::directory_iterator(folder(), ignored))
            found.push_back(entry.path());
        std::sort(found.begin(), found.end());
        return found;
    }
    void choose(const std::string& dsn)
    {
        auto* box = control<QComboBox>("fDataSource");
        const int row = box->findText(QString::fromStdString(dsn), Qt::MatchExactly);
        ASSERT_GE(row, 0) << dsn << " is not offered";
        box->showPopup();
        QAbstractItemView* list = box->view();
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualRect(box->model()->index(row, 0)).center());
    }
    void obdelaj(const std::string& tables)
    {
        control<QPlainTextEdit>("TableNames")->setPlainText(QString::fromStdString(tables));
        QTest::mouseClick(control("Button1"), Qt::LeftButton);
    }
};

TEST_F(WindowJournal, EveryChangedValueBeforeItsRowAndTheRunnerUndoesIt)
{
    const std::vector<std::string> before{"Kova~", "brez", "[kofja Loka", "@ar"};
    table("okno_j", before);
    open();
    choose(bench.dsn);
    // Each row's record is in the file before its UPDATE is executed.
    ConnectionSpy spy;
    odbc::ScopedApi seam{spy};
    std::vector<std::size_t> recordedAtUpdate;
    spy.beforeUpdate = [&](int) {
        const auto files = journals();
        recordedAtUpdate.push_back(files.size() == 1 ? journal::readJournal(files[0]).rows.size() : 0);
    };
    obdelaj("okno_j\n");
    EXPECT_EQ(recordedAtUpdate, (std::vector<std::size_t>{1, 2, 3}));
    ASSERT_TRUE(catcher.boxes.empty()) << catcher.texts();
    EXPECT_EQ(texts("okno_j"), (std::vector<std::string>{"Kova\xE8", "brez", "\x8Akofja Loka",
                                                         "\x8E"
                                                         "ar"}));

    const auto files = journals();
    ASSERT_EQ(files.size(), 1u);
    EXPECT_EQ(form->form().lastJournal(), files[0]);
    const std::string name = files[0].filename().string();
    EXPECT_TRUE(
        std::regex_match(name, std::regex("codeconvert-[0-9]{8}T[0-9]{6}Z-" + bench.dsn + "\\.journal\\.jsonl")))
        << name;
    const journal::JournalContents contents = journal::readJournal(files[0]);
    EXPECT_EQ(contents.header.dataSource, bench.dsn);
    EXPECT_EQ(contents.header.userName, "sa");
    EXPECT_EQ(contents.header.program.rfind("codeconvert ", 0), 0u) << contents.header.program;
    EXPECT_FALSE(contents.damage);
    ASSERT_EQ(contents.rows.size(), 3u); // "brez" is not changed
    // The run ended: its end record counts the rows, and the undo below
    // knows the file whole.
    ASSERT_TRUE(contents.end.has_value());
    EXPECT_EQ(contents.end->rows, 3u);
    EXPECT_EQ(contents.end->result, "done");
    std::vector<std::string> recordedBefore;
    for (const auto& row : contents.rows) {
        EXPECT_EQ(row.table, "okno_j");
        ASSERT_EQ(row.changes.size(), 1u);
        recordedBefore.push_back(row.changes[0].before.bytes);
    }
    EXPECT_EQ(recordedBefore, (std::vector<std::string>{"Kova~", "[kofja Loka", "@ar"}));

    const CliResult undo = runCli({"--undo", files[0].string()});
    EXPECT_EQ(undo.exitCode, 0) << undo.out << undo.err;
    EXPECT_EQ(texts("okno_j"), before);
}

// A run that changes nothing, and a rejected map, make no journal; each run
// that changes a row makes its own, and the names sort as the runs came.
TEST_F(WindowJournal, OneFilePerRunThatChangesARowTheLastSortedLast)
{
    table("okno_k", {"^a"});
    table("okno_plain", {"plain"});
    open();
    choose(bench.dsn);
    obdelaj("okno_plain\n");
    EXPECT_TRUE(journals().empty());
    control<QLineEdit>("ffVC")->clear();
    obdelaj("okno_k\n");
    ASSERT_EQ(catcher.boxes.size(), 1u);
    EXPECT_TRUE(catcher.boxes[0].plain);
    EXPECT_TRUE(journals().empty());
    control<QLineEdit>("ffVC")->setText("^");
    catcher.boxes.clear();

    obdelaj("okno_k\n");
    sql.exec("UPDATE okno_k SET t = '@b'");
    obdelaj("okno_k\n"); // at once: within the same second as the first
    ASSERT_TRUE(catcher.boxes.empty()) << catcher.texts();
    const auto files = journals();
    ASSERT_EQ(files.size(), 2u);
    EXPECT_EQ(form->form().lastJournal(), files[1]);
    EXPECT_EQ(journal::readJournal(files[0]).rows.at(0).changes.at(0).before.bytes, "^a");
    EXPECT_EQ(journal::readJournal(files[1]).rows.at(0).changes.at(0).before.bytes, "@b");
}

// The folder cannot be made (a file stands in its way): the error box says
// so, and nothing is written.
TEST_F(WindowJournal, AJournalThatCannotBeMadeStopsTheRunBeforeAnyWrite)
{
    table("okno_n", {"Kova~", "^"});
    writeFile((state.path() / "codeconvert").string(), "not a folder");
    open();
    choose(bench.dsn);
    obdelaj("okno_n\n");
    ASSERT_EQ(catcher.boxes.size(), 1u) << catcher.texts();
    EXPECT_FALSE(catcher.boxes[0].plain);
    EXPECT_EQ(catcher.boxes[0].icon, QMessageBox::Critical);
    EXPECT_TRUE(catcher.boxes[0].text.startsWith(window::fromCp1250("Dnevnika sprememb ni bilo mogo\xE8"
                                                                    "e ustvariti")))
        << catcher.texts();
    EXPECT_EQ(texts("okno_n"), (std::vector<std::string>{"Kova~", "^"}));
    EXPECT_FALSE(form->form().lastJournal());
}

} // namespace
} // namespace cc::test
