/*
 * Finds the per-user journal folder, names each run's file by UTC start and data source, and makes
 * it through a JournalWriter only at the first recorded row. Journal errors become Exception
 * carrying Windows-1250 text for the error box. create asks the header source once, makes missing
 * folders, then tries names one second apart while a file of that name exists.
 */
#include "window/form/window_journal.h"

#include "errors/errors.h"
#include "journal/error.h"
#include "journal/utc_time.h"
#include "journal_values/record.h"
#include "text/cp1250.h"

#include <cstdlib>
#include <system_error>
#include <vector>

#ifdef _WIN32
#include <windows.h>

#include <knownfolders.h>
#include <shlobj.h>
#endif

namespace cc::window {
namespace {

// The data source adds at most 64 bytes to a file name.
constexpr std::size_t kMaxSourceChars = 64;
// Names taken by runs started within the same second are skipped.
constexpr int kNameAttempts = 100;

// Only ASCII letters, digits, '.', '_' and '-' pass; everything else, separators included, becomes
// '_'.
bool isSafe(char c)
{
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '.' || c == '_'
           || c == '-';
}

// A message of the journal (UTF-8) as the error box's Windows-1250 text;
// a character it cannot hold shows as "?".
std::string boxText(const std::string& utf8)
{
    // The whole message when every character fits Windows-1250.
    if (auto bytes = text::tryFromUtf8(utf8))
        return bytes.bytes;
    std::string ascii;
    // Otherwise ASCII stays and each lead byte gives one "?": "é" (0xC3 0xA9) becomes "?".
    for (char c : utf8)
        if (static_cast<unsigned char>(c) < 0x80)
            ascii.push_back(c);
        else if ((static_cast<unsigned char>(c) & 0xC0) != 0x80)
            ascii.push_back('?');
    return ascii;
}

// The folders of the path that do not exist yet are made; on POSIX only
// their owner may enter them (the journal holds the database's values).
void makeFolder(const std::filesystem::path& folder)
{
    std::vector<std::filesystem::path> missing;
    std::error_code error;
    // Collects the missing paths, deepest first; the root, its own parent, ends the walk.
    for (auto p = folder; !p.empty() && !std::filesystem::exists(p, error); p = p.parent_path()) {
        missing.push_back(p);
        if (p == p.parent_path())
            break;
    }
    std::filesystem::create_directories(folder, error);
#ifndef _WIN32
    // Only folders this call made are restricted; existing ones keep their permissions.
    for (const auto& p : missing)
        std::filesystem::permissions(p, std::filesystem::perms::owner_all, error);
#endif
}

} // namespace

std::filesystem::path windowJournalFolder()
{
    std::filesystem::path base;
#ifdef _WIN32
    // An empty LOCALAPPDATA counts as unset.
    if (const wchar_t* local = _wgetenv(L"LOCALAPPDATA"); local && *local) {
        base = local;
    } else {
        PWSTR known = nullptr;
        if (SUCCEEDED(SHGetKnownFolderPath(FOLDERID_LocalAppData, 0, nullptr, &known)))
            base = known;
        // Freed whether or not the call succeeded.
        CoTaskMemFree(known);
    }
#else
    // A relative XDG_STATE_HOME is ignored in favour of HOME.
    if (const char* state = std::getenv("XDG_STATE_HOME"); state && *state == '/')
        base = state;
    else if (const char* home = std::getenv("HOME"); home && *home)
        base = std::filesystem::path(home) / ".local" / "state";
#endif
    if (base.empty())
        return {};
    return base / "codeconvert" / "journals";
}

std::string windowJournalName(std::chrono::sys_seconds started, const std::string& dataSource)
{
    // A start and the source "My DB" give codeconvert-<start>-My_DB.journal.jsonl; an empty source
    // adds no hyphen.
    std::string name = "codeconvert-" + journal::basicUtc(started);
    if (!dataSource.empty())
        name.push_back('-');
    for (char c : std::string_view(dataSource).substr(0, kMaxSourceChars))
        name.push_back(isSafe(c) ? c : '_');
    return name + ".journal.jsonl";
}

WindowJournal::WindowJournal(std::filesystem::path folder, HeaderSource header)
    : folder_(std::move(folder)),
      header_(std::move(header))
{
}

void WindowJournal::record(const dataset::RowChange& change)
{
    if (!writer_)
        create();
    try {
        writer_->append(journal_values::rowRecord(change));
    } catch (const journal::JournalError& e) {
        throw Exception("Zapis v dnevnik sprememb ni uspel, vrstica ni bila zapisana (" + boxText(e.what()) + ")");
    }
}

void WindowJournal::sync()
{
    if (!writer_)
        return;
    try {
        writer_->sync();
    } catch (const journal::JournalError& e) {
        throw Exception("Zapis v dnevnik sprememb ni uspel, vrstica ni bila zapisana (" + boxText(e.what()) + ")");
    }
}

void WindowJournal::finish(bool done)
{
    // A writer that already failed gets no end record.
    if (!writer_ || writer_->failed())
        return;
    try {
        writer_->finish(done ? "done" : "failed",
                        std::chrono::floor<std::chrono::seconds>(std::chrono::system_clock::now()));
    } catch (const journal::JournalError& e) {
        // After a failed run a close error is dropped: the run's error is what is shown.
        if (done)
            throw Exception("Dnevnika sprememb ni bilo mogo\xE8"
                            "e zaklju\xE8iti ("
                            + boxText(e.what()) + ")");
    }
}

std::optional<std::filesystem::path> WindowJournal::path() const
{
    if (!writer_)
        return std::nullopt;
    return writer_->path();
}

void WindowJournal::create()
{
    const std::string refused = "Dnevnika sprememb ni bilo mogo\xE8"
                                "e ustvariti, zato ni bilo ni\xE8"
                                " zapisano (";
    if (folder_.empty())
        throw Exception(refused + "ni mape za dnevnik: LOCALAPPDATA, XDG_STATE_HOME in HOME niso nastavljeni)");
    // Asked only now; its start time seeds every name.
    const journal::Header header = header_();
    makeFolder(folder_);
    for (int n = 0;; ++n) {
        // Attempt n takes the start plus n seconds, so a name a run of the same second already
        // holds moves on one second.
        const auto path = folder_ / windowJournalName(header.started + std::chrono::seconds(n), header.dataSource);
        try {
            writer_.emplace(path, header);
            return;
        } catch (const journal::JournalError& e) {
            std::error_code ignored;
            // Retries only while that name's file exists and under 100 names were tried.
            if (n + 1 >= kNameAttempts || !std::filesystem::exists(path, ignored))
                throw Exception(refused + boxText(e.what()) + ")");
        }
    }
}

} // namespace cc::window
