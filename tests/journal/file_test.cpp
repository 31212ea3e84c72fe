// The journal's file on a real file system: who may read it, and a file
// that cannot be made or written fails clearly and loses nothing.
#include "journal/error.h"
#include "journal/reader.h"
#include "journal/writer.h"
#include "tests/journal/journal_fixture.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>

#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

using namespace cc::journal;
using cc::test::TempFolder;

// Runs what in a child process and returns what it returned. Used where the
// case changes the process itself: its user, its file size limit.
std::string inChild(const std::function<std::string()>& what)
{
    int channel[2];
    if (pipe(channel) != 0)
        return "no pipe";
    const pid_t child = fork();
    if (child == 0) {
        close(channel[0]);
        std::string result;
        try {
            result = what();
        } catch (const std::exception& e) {
            result = std::string("unexpected: ") + e.what();
        }
        const ssize_t ignored = write(channel[1], result.data(), result.size());
        (void)ignored;
        _exit(0);
    }
    close(channel[1]);
    std::string result;
    char buffer[4096];
    for (ssize_t n; (n = read(channel[0], buffer, sizeof buffer)) > 0;)
        result.append(buffer, static_cast<std::size_t>(n));
    close(channel[0]);
    int status = 0;
    waitpid(child, &status, 0);
    return result;
}

// The message of the JournalError that creating the journal raises.
std::string createError(const std::filesystem::path& path)
{
    try {
        JournalWriter writer(path, cc::test::sampleHeader());
    } catch (const JournalError& e) {
        return e.what();
    }
    return "created";
}

TEST(JournalFile, OnlyItsOwnerMayReadIt)
{
    TempFolder folder;
    const auto path = folder.path() / "mode.jsonl";
    const mode_t saved = umask(0); // the mode is the file's own, not the umask's
    {
        JournalWriter writer(path, cc::test::sampleHeader());
    }
    umask(saved);
    struct stat st {};
    ASSERT_EQ(stat(path.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0600u);
}

TEST(JournalFile, NeverReplacesAFile)
{
    TempFolder folder;
    const auto path = folder.path() / "earlier.jsonl";
    cc::test::writeJournal(path, cc::test::sampleHeader(), cc::test::sampleRows());
    const std::string before = cc::test::fileBytes(path);

    EXPECT_EQ(createError(path), "cannot create the journal " + path.string() + ": the file already exists");
    EXPECT_EQ(cc::test::fileBytes(path), before);
}

TEST(JournalFile, MissingFolderFailsAtCreation)
{
    TempFolder folder;
    const auto missing = folder.path() / "missing";
    {
        std::ofstream(folder.path() / "plain-file") << "x";
    }
    const auto notAFolder = folder.path() / "plain-file";
    EXPECT_EQ(createError(missing / "j.jsonl"), "cannot create the journal " + (missing / "j.jsonl").string()
                                                    + ": the folder " + missing.string() + " does not exist");
    EXPECT_EQ(createError(notAFolder / "j.jsonl"), "cannot create the journal " + (notAFolder / "j.jsonl").string()
                                                       + ": the folder " + notAFolder.string() + " does not exist");
    EXPECT_FALSE(std::filesystem::exists(missing));
}

TEST(JournalFile, ReadOnlyFolderFailsAtCreation)
{
    TempFolder folder;
    const auto readOnly = folder.path() / "read-only";
    std::filesystem::create_directory(readOnly);
    // Readable and passable by all, writable by nobody: root passes any
    // permission, so as root the case runs as the user "nobody".
    std::filesystem::permissions(folder.path(), std::filesystem::perms(0755));
    std::filesystem::permissions(readOnly, std::filesystem::perms(0555));
    const auto path = readOnly / "j.jsonl";

    const std::string message = inChild([&] {
        if (geteuid() == 0 && (setgid(65534) != 0 || setuid(65534) != 0))
            return std::string("cannot become nobody");
        return createError(path);
    });
    EXPECT_EQ(message, "cannot create the journal " + path.string() + ": no permission to create a file in "
                           + readOnly.string());
    EXPECT_FALSE(std::filesystem::exists(path));
}

// A write that fails (here: the file size limit, as a full disk would)
// stops the journal: that row and every later one are refused, and what
// was written before reads back, the torn line ignored.
TEST(JournalFile, FailedWriteStopsTheJournal)
{
    TempFolder folder;
    const auto path = folder.path() / "full.jsonl";
    const auto rows = cc::test::sampleRows();
    RowRecord big = rows[0];
    big.changes[0].after = textValue(std::string(100000, 'x'));

    const std::string result = inChild([&] {
        std::signal(SIGXFSZ, SIG_IGN); // the write fails with EFBIG instead
        const rlimit limit{20000, 20000};
        setrlimit(RLIMIT_FSIZE, &limit);
        JournalWriter writer(path, cc::test::sampleHeader());
        writer.append(rows[0]);
        writer.sync();
        std::string seen;
        try {
            writer.append(big);
            return std::string("the big row was written");
        } catch (const JournalError& e) {
            seen = e.what();
        }
        try {
            writer.append(rows[1]);
            return std::string("a row after the failure was written");
        } catch (const JournalError& e) {
            seen += std::string(" | ") + e.what();
        }
        return seen + (writer.failed() ? " | failed" : "");
    });
    EXPECT_EQ(result, "cannot write the journal " + path.string() + ": File too large | the journal " + path.string()
                          + " failed before: nothing more is written to it | failed");

    const JournalContents read = readJournal(path);
    ASSERT_EQ(read.rows.size(), 1u);
    EXPECT_TRUE(read.rows[0] == rows[0]);
    ASSERT_TRUE(read.damage.has_value());
    EXPECT_TRUE(read.damage->incomplete);
}

// A journal that is no longer at its path (removed with its folder, replaced
// by another file, renamed) stops the writer at its next flush: the records
// would reach no undo. The message says where they went; no later call
// writes, and no end record is written.
TEST(JournalFile, AJournalGoneFromItsPathStopsTheNextFlush)
{
    const auto rows = cc::test::sampleRows();
    const struct {
        const char* what;
        std::function<void(const std::filesystem::path&)> take;
        std::string said; // of the path, in the message
    } cases[] = {
        {"its folder removed", [](const std::filesystem::path& p) { std::filesystem::remove_all(p.parent_path()); },
         "no file is there any more; the file the run wrote has no name any more and is gone once the run ends"},
        {"another file in its place",
         [](const std::filesystem::path& p) {
             std::filesystem::remove(p);
             std::ofstream(p) << "other\n";
         },
         "another file has taken its name; the file the run wrote has no name any more"},
        {"renamed", [](const std::filesystem::path& p) { std::filesystem::rename(p, p.parent_path() / "moved.jsonl"); },
         "no file is there any more; the file the run wrote is now "},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        TempFolder folder;
        std::filesystem::create_directory(folder.path() / "jd");
        const auto path = folder.path() / "jd" / "j.jsonl";
        JournalWriter writer(path, cc::test::sampleHeader());
        writer.append(rows[0]);
        writer.sync();
        writer.append(rows[1]);
        c.take(path);
        try {
            writer.sync();
            ADD_FAILURE() << "flushed to a journal gone from its path";
        } catch (const JournalError& e) {
            const std::string message = e.what();
            EXPECT_NE(message.find("the journal " + path.string() + " is no longer the file the run writes: " + c.said),
                      std::string::npos)
                << message;
            EXPECT_NE(message.find("The records of the 1 row written so far went to that file, and those rows cannot "
                                   "be undone from "
                                   + path.string()),
                      std::string::npos)
                << message;
        }
        EXPECT_TRUE(writer.failed());
        EXPECT_THROW(writer.finish("done", std::chrono::sys_seconds{}), JournalError);
        if (std::string(c.what) == "renamed") {
            const JournalContents read = readJournal(folder.path() / "jd" / "moved.jsonl");
            EXPECT_EQ(read.rows.size(), 1u);
            EXPECT_FALSE(read.end.has_value());
        }
    }
}

// The end record follows every record appended, counts them, and closes the
// journal: an undo knows the file whole.
TEST(JournalFile, TheEndRecordClosesTheJournal)
{
    TempFolder folder;
    const auto path = folder.path() / "ended.jsonl";
    const auto rows = cc::test::sampleRows();
    const std::chrono::sys_seconds ended{std::chrono::seconds(1797337500)};
    {
        JournalWriter writer(path, cc::test::sampleHeader());
        for (const auto& row : rows)
            writer.append(row); // the last not synced: the end record takes it along
        writer.sync();
        writer.append(rows[0]);
        writer.finish("failed", ended);
        EXPECT_THROW(writer.append(rows[1]), JournalError);
    }
    const JournalContents read = readJournal(path);
    EXPECT_EQ(read.rows.size(), rows.size() + 1);
    ASSERT_TRUE(read.end.has_value());
    EXPECT_EQ(read.end->rows, rows.size() + 1);
    EXPECT_EQ(read.end->result, "failed");
    EXPECT_EQ(read.end->ended, ended);
    EXPECT_FALSE(read.damage.has_value());
    const std::string file = cc::test::fileBytes(path);
    EXPECT_NE(file.find(R"({"record":"end","rows":4,"ended":"2026-12-15T12:25:00Z","result":"failed","crc32":")"),
              std::string::npos)
        << file;
}

// A journal whose header cannot be written (the disk is full at once) is
// removed again: its run is refused before any write, and an empty file
// would only be mistaken for a journal to undo.
TEST(JournalFile, AHeaderThatCannotBeWrittenLeavesNoFile)
{
    TempFolder folder;
    const auto path = folder.path() / "no-room.jsonl";
    const std::string result = inChild([&] {
        std::signal(SIGXFSZ, SIG_IGN);
        const rlimit limit{0, 0};
        setrlimit(RLIMIT_FSIZE, &limit);
        try {
            JournalWriter writer(path, cc::test::sampleHeader());
        } catch (const JournalError& e) {
            return std::string(e.what());
        }
        return std::string("the header was written");
    });
    EXPECT_EQ(result, "cannot write the journal " + path.string() + ": File too large");
    EXPECT_FALSE(std::filesystem::exists(path));
}

TEST(JournalFile, MissingJournalCannotBeRead)
{
    TempFolder folder;
    const auto path = folder.path() / "none.jsonl";
    try {
        readJournal(path);
        FAIL() << "read a journal that does not exist";
    } catch (const JournalError& e) {
        EXPECT_EQ(std::string(e.what()), "cannot open the journal " + path.string() + ": it does not exist");
    }
}

// Only a regular file is read as a journal: a pipe would hold the undo
// until its writer ends, /dev/zero would be read without end. Refused
// before anything is read, also through a link.
TEST(JournalFile, WhatIsNoRegularFileIsRefusedBeforeReading)
{
    TempFolder folder;
    const auto fifo = folder.path() / "fifo.jsonl";
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    const auto link = folder.path() / "link.jsonl";
    std::filesystem::create_symlink("/dev/zero", link);
    const struct {
        std::filesystem::path path;
        const char* what;
    } cases[] = {{fifo, "a pipe"}, {"/dev/zero", "a device"}, {link, "a device"}, {folder.path(), "a folder"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path.string());
        try {
            readJournal(c.path);
            ADD_FAILURE() << "read " << c.what;
        } catch (const JournalError& e) {
            EXPECT_EQ(std::string(e.what()), "the journal " + c.path.string() + " is " + c.what
                                                 + ", not a regular file: nothing was read from it");
        }
    }
}

} // namespace
