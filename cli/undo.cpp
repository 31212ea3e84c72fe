#include "cli/undo.h"

#include "cli/connect.h"
#include "cli/files.h"
#include "cli/message_text.h"
#include "cli/password.h"
#include "cli/run.h"
#include "cli/run_stats.h"
#include "cli/stop_request.h"
#include "cli/system_text.h"
#include "convert/journal_values.h"
#include "errors/errors.h"
#include "journal/error.h"
#include "journal/hex.h"
#include "journal/readable.h"
#include "journal/utc_time.h"
#include "odbc/connection.h"
#include "text/ascii.h"
#include "text/cp1250.h"

#include <algorithm>
#include <iostream>

namespace cc::cli {

namespace {

// A value for people: its characters, or its bytes in hex.
std::string shown(const journal::Value& value)
{
    if (value.isNull)
        return "NULL";
    if (auto text = journal::readable(value))
        return *text;
    return "0x" + journal::toHex(value.bytes);
}

std::string keyText(const journal::RowRecord& row)
{
    std::string out;
    for (const auto& k : row.key)
        out += (out.empty() ? "" : ", ") + text::toUtf8(k.column) + "=" + shown(k.value);
    return out;
}

std::size_t fieldIndex(const std::vector<convert::Field>& fields, const std::string& table, const std::string& column)
{
    // The exact name first: a table may hold both "ID" and "id".
    auto it = std::find_if(fields.begin(), fields.end(), [&](const convert::Field& f) { return f.name == column; });
    if (it == fields.end())
        it = std::find_if(fields.begin(), fields.end(),
                          [&](const convert::Field& f) { return text::equalsIgnoringAsciiCase(f.name, column); });
    if (it == fields.end())
        throw EODBCExpress("Table \"" + table + "\" has no column \"" + column + "\" any more.");
    return static_cast<std::size_t>(it - fields.begin());
}

std::string bytesOf(const convert::Field& field, const std::string& table, const journal::Value& value)
{
    auto bytes = convert::fieldBytes(field, value);
    if (!bytes)
        throw EODBCExpress("Table \"" + table + "\", column \"" + field.name
                           + "\": its type is not the one the run read (the journal holds a "
                           + journal::kindName(value.kind) + " value).");
    return *bytes;
}

} // namespace

Undo::Undo(const Options& options) : options_(options) {}

int Undo::main()
{
    if (auto code = prepare())
        return *code;
    if (auto code = connect())
        return *code;
    catchStopRequests();
    const auto& rows = journal_.rows;
    try {
        for (auto row = rows.rbegin(); row != rows.rend(); ++row) {
            if (stopRequested())
                throw Interrupted();
            revertRow(*row);
            ++stats_.rows;
        }
    } catch (const std::exception& e) {
        return fail(e);
    }
    converter_.tbTable.close();
    return finish(stats_.conflicts.empty() ? kDone : kFailed);
}

// The journal, the password and the report's file, before any connection.
std::optional<int> Undo::prepare()
{
    const std::string& path = *options_.undoJournal;
    stats_.dryRun = options_.dryRun;
    try {
        refuseFolder("--undo", path);
        journal_ = journal::readJournal(fileName(path));
        password_ = readPassword(options_.passwordFile);
        if (options_.reportFile) {
            const std::string& report = *options_.reportFile;
            for (const auto& [option, input] : {std::pair{"--password-file", options_.passwordFile},
                                                std::pair{"--undo", std::optional<std::string>(path)}})
                if (input && sameFile(report, *input))
                    throw UsageError("--report " + report + " is the file of " + option
                                     + ": the report would overwrite it");
            report_.emplace(report);
        }
    } catch (const UsageError& e) {
        return usageError(e.what(), false);
    } catch (const journal::JournalError& e) {
        return usageError(e.what(), false);
    }
    stats_.journal = journal::displayName(fileName(path));
    stats_.runStarted = journal::isoUtc(journal_.header.started);
    if (journal_.damage) {
        stats_.damage = journal::damageWarning(stats_.journal, *journal_.damage);
        std::cerr << "codeconvert-cli: " << stats_.damage << std::endl;
    }
    return std::nullopt;
}

std::optional<int> Undo::connect()
{
    const std::string dataSource = options_.dataSource.empty() ? journal_.header.dataSource : options_.dataSource;
    const std::string user = options_.userGiven ? options_.userName : journal_.header.userName;
    stats_.dataSource = text::toUtf8(dataSource);
    std::cout << (options_.dryRun ? "Undo (dry run) of " : "Undo of ") << stats_.journal << ": the run on "
              << stats_.dataSource << " started " << stats_.runStarted << ", " << journal_.rows.size()
              << (journal_.rows.size() == 1 ? " row" : " rows") << " recorded." << std::endl;
    try {
        connectOnce(converter_, dataSource, user, password_);
    } catch (const std::exception& e) {
        return fail(e);
    }
    return std::nullopt;
}

convert::RowReverter& Undo::reverterOf(const std::string& table)
{
    auto& reverter = reverters_[table];
    if (!reverter) {
        auto fields = converter_.describeTable(table);
        auto& db = converter_.Database;
        reverter = std::make_unique<convert::RowReverter>(db, table, std::move(fields),
                                                          db.infoText(SQL_DBMS_NAME).value_or(std::string()),
                                                          db.needLongDataLength(), options_.lockTimeoutSeconds);
    }
    return *reverter;
}

namespace {

// The key as read, as one byte string: every part with its length, so
// that no two keys give the same string.
std::string keyBytes(const journal::RowRecord& row)
{
    std::string out;
    auto part = [&out](const void* data, std::size_t size) {
        out += std::to_string(size) + ':';
        out.append(static_cast<const char*>(data), size);
    };
    for (const auto& k : row.key) {
        const journal::Value& v = k.value;
        part(k.column.data(), k.column.size());
        out += v.isNull ? 'N' : journal::kindName(v.kind)[0];
        part(v.bytes.data(), v.bytes.size());
        part(v.units.data(), v.units.size() * sizeof(char16_t));
        part(&v.number, sizeof v.number);
    }
    return out;
}

} // namespace

void Undo::revertRow(const journal::RowRecord& row)
{
    // A run writes a row once; an older record of a row met already is an
    // attempt that was never written (the row had changed; the run read it
    // again), so there is nothing of it to put back.
    if (!rowsMet_.insert({row.table, keyBytes(row)}).second) {
        stats_.attemptsNotWritten += 1;
        return;
    }
    convert::RowReverter& reverter = reverterOf(row.table);
    const auto& fields = reverter.fields();
    std::vector<convert::RevertKey> key;
    for (const auto& k : row.key) {
        convert::RevertKey rk;
        rk.field = fieldIndex(fields, row.table, k.column);
        rk.isNull = k.value.isNull;
        rk.asRead = bytesOf(fields[rk.field], row.table, k.value);
        rk.asWritten = rk.asRead;
        key.push_back(std::move(rk));
    }
    std::vector<convert::RevertColumn> columns;
    for (const auto& c : row.changes) {
        convert::RevertColumn rc;
        rc.field = fieldIndex(fields, row.table, c.column);
        rc.before = bytesOf(fields[rc.field], row.table, c.before);
        rc.after = bytesOf(fields[rc.field], row.table, c.after);
        // A key column the run converted locates the row by its converted value.
        for (auto& k : key)
            if (k.field == rc.field)
                k.asWritten = rc.after;
        columns.push_back(std::move(rc));
    }
    const auto results = reverter.revert(key, columns, options_.dryRun);
    for (std::size_t n = 0; n < results.size(); ++n) {
        const auto& r = results[n];
        switch (r.outcome) {
        case convert::RevertOutcome::Reverted: ++stats_.reverted; continue;
        case convert::RevertOutcome::AlreadyReverted: ++stats_.alreadyReverted; continue;
        case convert::RevertOutcome::Changed:
        case convert::RevertOutcome::RowGone: break;
        }
        Conflict c;
        c.table = text::toUtf8(row.table);
        c.key = keyText(row);
        c.column = text::toUtf8(row.changes[n].column);
        c.rowGone = r.outcome == convert::RevertOutcome::RowGone;
        if (!c.rowGone)
            c.now = r.nowKnown ? shown(convert::journalValue(fields[r.field], r.now, r.nowNull))
                               : "(changed during the undo)";
        std::cout << "Conflict: table " << c.table << ", row " << c.key << ", column " << c.column << ": "
                  << (c.rowGone ? std::string("the row is gone") : "changed since the run, holds " + c.now) << "; kept."
                  << std::endl;
        stats_.conflicts.push_back(std::move(c));
    }
}

int Undo::fail(const std::exception& error)
{
    const Failure failure = failureOf(error);
    odbc::releaseError(error);
    stats_.failure = shownMessage(failure.message);
    std::cerr << stats_.failure << std::endl;
    std::cerr << "codeconvert-cli: the undo stopped; values reverted before stay reverted, and the same undo run "
                 "again goes on."
              << std::endl;
    return finish(kFailed);
}

int Undo::finish(int code)
{
    const std::string would = options_.dryRun ? " would be reverted" : " reverted";
    std::cout << "Total: " << stats_.rows << (stats_.rows == 1 ? " row" : " rows") << ", " << stats_.reverted
              << " values" << would << ", " << stats_.alreadyReverted << " already reverted, "
              << stats_.conflicts.size() << " conflicts (kept)." << std::endl;
    if (stats_.failure.empty() && stats_.reverted == 0 && stats_.conflicts.empty() && stats_.alreadyReverted > 0)
        std::cout << "The values are already reverted: nothing was written." << std::endl;
    else if (options_.dryRun)
        std::cout << "Dry run: nothing was written." << std::endl;
    if (report_) {
        try {
            report_->commit(undoReportJson(stats_));
        } catch (const std::exception& e) {
            std::cerr << "codeconvert-cli: " << e.what() << "\n";
            return code == kDone ? kFailed : code;
        }
    }
    return code;
}

} // namespace cc::cli
