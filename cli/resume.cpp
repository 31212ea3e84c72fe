/*
 * Prepares a resumed run from a journal. resumeRun reads the journal's end, refuses journals that
 * cannot be resumed, compares each option the user gave with what the header records, then puts
 * the header's choices into the options and finds the table the run stopped in. checkResumedTables
 * applies the same comparison later to a --tables-file list. Every refusal is a UsageError, thrown
 * before any option is changed.
 */
#include "cli/resume.h"

#include "cli/system_text.h"
#include "journal/error.h"
#include "journal/journal_file.h"
#include "text/cp1250.h"

#include <algorithm>

namespace cc::cli {
namespace {

// Example: {"a", "b"} gives "a, b"; an empty list, or one whose names are all empty, gives "none".
std::string joined(const std::vector<std::string>& names)
{
    std::string out;
    for (const auto& n : names)
        out += (out.empty() ? "" : ", ") + text::toUtf8(n);
    return out.empty() ? "none" : out;
}

// Takes its argument by value, so the caller's list keeps its order.
std::vector<std::string> sorted(std::vector<std::string> v)
{
    std::sort(v.begin(), v.end());
    return v;
}

} // namespace

ResumePoint resumeRun(Options& o)
{
    ResumePoint point;
    point.journal = fileName(*o.resumeJournal);
    const std::string name = journal::displayName(point.journal);
    try {
        // A journal that cannot be read becomes a usage error.
        point.end = journal::readJournalEnd(point.journal);
    } catch (const journal::JournalError& e) {
        throw UsageError(std::string(e.what()) + ": nothing to resume");
    }
    const journal::Header& h = point.end.header;
    // Without the recorded run settings nothing below could be restored.
    if (!h.run)
        throw UsageError("the journal " + name
                         + " does not record its run's tables and column options (an older version or the "
                           "window wrote it): it cannot be resumed; run the same command again instead");
    // Damage that is only an incomplete last line is accepted; any other damage is refused.
    if (const auto& d = point.end.damage; d && !d->incomplete)
        throw UsageError(journal::damageWarning(name, *d)
                         + ": a journal is resumed only when at most its last line was cut short (a stopped "
                           "process); nothing was written");

    // Always throws: each check below that finds a difference stops here.
    const auto refuse = [&](const std::string& option, const std::string& given, const std::string& journaled) {
        throw UsageError(option + " " + given + " is not what the journal " + name + " holds (" + journaled
                         + "): --resume goes on with the journal's; leave " + option + " out");
    };
    // Only options the user actually gave are compared; a value left at its default is simply
    // replaced by the journal's.
    if (o.dataSourceGiven && o.dataSource != h.dataSource)
        refuse("--dsn", text::toUtf8(o.dataSource), text::toUtf8(h.dataSource));
    if (o.userGiven && o.userName != h.userName)
        refuse("--user", text::toUtf8(o.userName), text::toUtf8(h.userName));
    // Dereferences o.to whenever o.from is set, so the two are expected to come together.
    if (o.from && (*o.from != h.from || *o.to != h.to))
        refuse("--from/--to", text::toUtf8(*o.from) + " " + text::toUtf8(*o.to),
               text::toUtf8(h.from) + " " + text::toUtf8(h.to));
    // Tables must match in order, since the run converts them in order; exclusions and inclusions
    // are compared sorted, as sets.
    if (!o.tables.empty() && o.tables != h.run->tables)
        refuse("--table", joined(o.tables), joined(h.run->tables));
    if (!o.exclusions.empty() && sorted(o.exclusions) != sorted(h.run->exclusions))
        refuse("--exclude", joined(o.exclusions), joined(h.run->exclusions));
    if (!o.inclusions.empty() && sorted(o.inclusions) != sorted(h.run->inclusions))
        refuse("--include", joined(o.inclusions), joined(h.run->inclusions));
    // Stays empty when the journal records no protection.
    classify::SpanKinds journaledProtect;
    try {
        if (!h.run->protect.empty())
            journaledProtect = classify::parseKinds(h.run->protect);
    } catch (const std::invalid_argument& e) {
        throw UsageError("the journal " + name + " protects what this program does not know (" + e.what() + ")");
    }
    // Compared by their kindList text, so the same kinds written in a different order are equal.
    if (!o.protect.empty() && classify::kindList(o.protect) != classify::kindList(journaledProtect))
        refuse("--protect", classify::kindList(o.protect), h.run->protect.empty() ? "none" : h.run->protect);

    // Rows converted before hold no source character once converted, so the
    // run passes them by, unless the map puts source characters back.
    for (char c : h.to)
        if (h.from.find(c) != std::string::npos)
            throw UsageError("the map of the journal " + name + " writes source characters (" + text::toUtf8(h.to)
                             + "): a resumed run would convert rows converted before again; nothing was written");

    // Reached only after every check has passed, so a refusal leaves the options as they were
    // given.
    o.dataSource = h.dataSource;
    o.userName = h.userName;
    o.from = h.from;
    o.to = h.to;
    o.tables = h.run->tables;
    o.exclusions = h.run->exclusions;
    o.inclusions = h.run->inclusions;
    o.protect = journaledProtect;
    // --read-all can only be added: a journal's run that read everything keeps doing so.
    o.readAll = o.readAll || h.run->readAll;

    // With no row recorded, firstTable stays 0 and the run starts at the first table.
    if (!point.end.lastTable.empty()) {
        const auto& tables = h.run->tables;
        const auto at = std::find(tables.begin(), tables.end(), point.end.lastTable);
        if (at == tables.end())
            throw UsageError("the journal " + name + " records a row of " + text::toUtf8(point.end.lastTable)
                             + ", which is not among its run's tables: it cannot be resumed");
        point.firstTable = static_cast<std::size_t>(at - tables.begin());
    }
    return point;
}

// Equality in order, as for --table; relies on header.run, which resumeRun has already required.
void checkResumedTables(const ResumePoint& point, const std::vector<std::string>& fileTables)
{
    if (fileTables != point.end.header.run->tables)
        throw UsageError("--tables-file lists " + joined(fileTables) + ", not what the journal "
                         + journal::displayName(point.journal) + " holds (" + joined(point.end.header.run->tables)
                         + "): --resume goes on with the journal's; leave --tables-file out");
}

} // namespace cc::cli
