/*
 * Runs the undo of a journal. main calls prepare to read the journal, the password and the
 * report's file before any connection. It then calls connect and passes this object to the journal
 * undo's run, whose per-row and conflict calls land in rowDone and conflict. stats_ gathers what
 * the output and the report show: the journal's name and start, damage, data source, conflicts,
 * totals and any failure. Every path past the usage checks ends in finish, which prints the totals
 * unless the undo was refused, and commits the report when one was asked for.
 */
#include "cli/undo.h"

#include "cli/files.h"
#include "cli/message_text.h"
#include "cli/password.h"
#include "cli/run.h"
#include "cli/run_stats.h"
#include "cli/stop_request.h"
#include "cli/system_text.h"
#include "journal/error.h"
#include "journal/journal_file.h"
#include "journal/reader.h"
#include "journal/utc_time.h"
#include "odbc/connection.h"
#include "text/cp1250.h"

#include <iostream>

namespace cc::cli {

Undo::Undo(const Options& options) : options_(options) {}

int Undo::main()
{
    if (auto code = prepare())
        return *code;
    if (auto code = connect())
        return *code;
    // Stop requests are caught only from here on. Until this line, Ctrl-C during prepare or
    // connect ends the program at once, as the system does by default.
    catchStopRequests();
    undo::Result result = undo::Result::Done;
    try {
        // An exception out of the run ends in fail, which keeps the totals reached so far for the
        // output and the report.
        result = undo_->run(*this);
    } catch (const std::exception& e) {
        return fail(e);
    }
    stats_.totals = undo_->totals();
    // A result other than Done still prints the totals and writes the report, but exits with
    // kFailed.
    return finish(result == undo::Result::Done ? kDone : kFailed);
}

// The journal, the password and the report's file, before any connection.
std::optional<int> Undo::prepare()
{
    const std::string& path = *options_.undoJournal;
    stats_.dryRun = options_.dryRun;
    try {
        refuseFolder("--undo", path);
        password_ = readPassword(options_.passwordFile);
        // The report's file is checked against the password file and the journal before it is
        // opened.
        refuseSharedFiles({{"--report", options_.reportFile}},
                          {{"--password-file", options_.passwordFile}, {"--undo", path}});
        if (options_.reportFile)
            report_.emplace(*options_.reportFile);
    } catch (const UsageError& e) {
        // Returns without finish, so nothing is reported for an error in the options given.
        return usageError(e.what(), false);
    }
    stats_.journal = journal::displayName(fileName(path));
    try {
        undo_ = std::make_unique<undo::JournalUndo>(fileName(path));
    } catch (const journal::JournalError& e) {
        // A journal refused (joined, no header, CRLF) is told in the report
        // asked for, as a refusal for another data source is.
        stats_.refused = true;
        stats_.failure = e.what();
        usageError(stats_.failure, false);
        // Refused, so finish skips the totals but still commits the report.
        return finish(kUsage);
    }
    stats_.runStarted = journal::isoUtc(undo_->header().started);
    if (const auto& damage = undo_->damage())
        stats_.damage = journal::damageWarning(stats_.journal, *damage);
    if (journal::endMissing(undo_->header(), undo_->end())) {
        const std::string missing
            = "journal " + stats_.journal + " has no end record"
              + (undo_->damage() ? "" : " after line " + std::to_string(undo_->partialAtLine() - 1))
              + ": its run did not finish (it was killed, or its machine stopped), or the file was cut or copied "
                "while the run wrote it";
        // Joined to any damage warning with "; ", so both reach the output and the report.
        stats_.damage = stats_.damage.empty() ? missing : stats_.damage + "; " + missing;
    }
    if (undo_->partial())
        stats_.partialAtLine = undo_->partialAtLine();
    return std::nullopt;
}

std::optional<int> Undo::connect()
{
    const journal::Header& header = undo_->header();
    std::cout << (options_.dryRun ? "Undo (dry run) of " : "Undo of ") << stats_.journal << ": the run on "
              << text::toUtf8(header.dataSource)
              << (header.database.empty() ? "" : " (database " + text::toUtf8(header.database) + ")") << " started "
              << stats_.runStarted << ", " << undo_->rowsRecorded() << (undo_->rowsRecorded() == 1 ? " row" : " rows")
              << " recorded." << std::endl;
    // With no end record in the header's format, endMissing cannot tell a cut file, so the output
    // says so instead.
    if (!undo_->header().endRecord)
        std::cout << "The journal is of an older version, which closes with no end record: whether the file is whole "
                     "cannot be told from it."
                  << std::endl;
    if (!stats_.damage.empty()) {
        // In the output and the report, not only beside the errors: an undo
        // that misses records must not pass for a whole one.
        const std::string warning = "Warning: " + stats_.damage
                                    + (stats_.partialAtLine ? ": rows recorded from there on are not reverted, and "
                                                              "the undo ends as partial."
                                                            : ".");
        std::cout << warning << std::endl;
        std::cerr << "codeconvert-cli: " << warning << std::endl;
    }
    undo::Settings settings;
    settings.dataSource = options_.dataSource;
    // The user name is set only when given; otherwise settings keep their own.
    if (options_.userGiven)
        settings.userName = options_.userName;
    settings.password = password_;
    settings.dryRun = options_.dryRun;
    settings.lockTimeoutSeconds = options_.lockTimeoutSeconds;
    settings.otherSource = options_.undoOnOtherSource;
    try {
        undo_->connect(settings);
    } catch (const undo::OtherSource& e) {
        stats_.dataSource = text::toUtf8(e.connection.dataSource);
        stats_.database = text::toUtf8(e.connection.database);
        stats_.refused = true;
        stats_.failure = text::toUtf8(e.what())
                         + ": nothing was written. To undo the run there all the same, "
                           "add --undo-on-other-source";
        std::cerr << "codeconvert-cli: " << stats_.failure << "." << std::endl;
        return finish(kUsage);
    } catch (const std::exception& e) {
        // With no data source given, the journal's own is recorded as the one that failed.
        stats_.dataSource = text::toUtf8(settings.dataSource.empty() ? header.dataSource : settings.dataSource);
        return fail(e);
    }
    stats_.dataSource = text::toUtf8(undo_->connected().dataSource);
    stats_.database = text::toUtf8(undo_->connected().database);
    if (header.database.empty())
        std::cout << "The journal does not record its run's database (an older journal): only the data source's "
                     "name is compared."
                  << std::endl;
    else if (options_.undoOnOtherSource
             && (stats_.dataSource != text::toUtf8(header.dataSource)
                 || stats_.database != text::toUtf8(header.database)))
        std::cout << "Reverting on " << stats_.dataSource << " (database " << stats_.database
                  << "), not the run's data source, as --undo-on-other-source asks." << std::endl;
    if (!undo_->runSchema().empty())
        std::cout << "The run found its tables named without a schema in schema " << text::toUtf8(undo_->runSchema())
                  << "; this connection's default schema is another: they are reverted in "
                  << text::toUtf8(undo_->runSchema()) << "." << std::endl;
    return std::nullopt;
}

void Undo::conflict(const undo::Conflict& c)
{
    std::cout << "Conflict: table " << c.table << ", row " << c.key << ", column " << c.column << ": "
              << undo::conflictText(c) << "; kept." << std::endl;
    // Kept for the closing count and the report; the row's value stays as it is.
    stats_.conflicts.push_back(c);
}

void Undo::rowDone(const undo::Totals& sofar)
{
    stats_.totals = sofar;
    // Checked after each row, so a stop takes effect between rows; Interrupted then ends the run.
    if (stopRequested())
        throw Interrupted();
}

int Undo::fail(const std::exception& error)
{
    const Failure failure = failureOf(error);
    odbc::releaseError(error);
    if (undo_)
        stats_.totals = undo_->totals();
    stats_.failure = shownMessage(failure.message);
    std::cerr << stats_.failure << std::endl;
    // True of every cause that stops it: the undo only sets back values
    // that still hold what the run wrote, and counts those set back before
    // as already reverted.
    if (stats_.totals.reverted == 0)
        std::cerr << "codeconvert-cli: the undo stopped before it reverted anything. Once the cause is mended, the "
                     "same undo run again reverts the values."
                  << std::endl;
    else
        std::cerr << "codeconvert-cli: the undo stopped; values reverted before stay reverted. Once the cause is "
                     "mended, the same undo run again reverts the rest."
                  << std::endl;
    return finish(kFailed);
}

int Undo::finish(int code)
{
    const std::string would = options_.dryRun ? " would be reverted" : " reverted";
    const auto& t = stats_.totals;
    // A refused undo has no totals to show: it never ran.
    if (!stats_.refused) {
        std::cout << "Total: " << t.rows << (t.rows == 1 ? " row" : " rows") << ", " << t.reverted << " values" << would
                  << ", " << t.alreadyReverted << " already reverted, " << stats_.conflicts.size()
                  << " conflicts (kept)." << std::endl;
        // Told only when nothing else failed, since a failure already ends the output with its own
        // message.
        if (stats_.partialAtLine && stats_.failure.empty())
            std::cout << "Partial: the journal could be read only up to line " << *stats_.partialAtLine
                      << "; what the run recorded after it is not reverted." << std::endl;
        // Only when every value was found already reverted, with no conflicts and no failure.
        // Otherwise a dry run says nothing was written.
        if (stats_.failure.empty() && t.reverted == 0 && stats_.conflicts.empty() && t.alreadyReverted > 0)
            std::cout << "The values are already reverted: nothing was written." << std::endl;
        else if (options_.dryRun)
            std::cout << "Dry run: nothing was written." << std::endl;
    }
    if (report_) {
        try {
            report_->commit(undoReportJson(stats_));
        } catch (const std::exception& e) {
            std::cerr << "codeconvert-cli: " << e.what() << "\n";
            // A report that cannot be written turns a finished undo into kFailed and keeps any
            // other exit code.
            return code == kDone ? kFailed : code;
        }
    }
    return code;
}

} // namespace cc::cli
