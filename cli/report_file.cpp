/*
 * Keeps a report file from replacing what stands at its path until the report is whole. The
 * constructor refuses folders, non-regular files and journals, then creates a new temporary file
 * beside the path, so a folder that cannot take it fails before the run begins. commit writes the
 * text, flushes it to disk and renames the temporary over the path; discard, called on every
 * failure and by the destructor, closes and deletes the temporary. A cleared temporary_ marks a
 * committed file. Windows and POSIX each have their own constructor, commit and discard.
 */
#include "cli/report_file.h"

#include "cli/files.h"
#include "cli/options.h"
#include "cli/system_text.h"
#include "journal/detect.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <stdexcept>

#ifdef _WIN32
#include <windows.h>
#else
#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>
#endif

namespace cc::cli {

namespace {

// Errors from status, such as a path that does not exist yet, are ignored, so a new path passes;
// only an existing entry that is not a regular file is refused.
void refuseOtherThanFile(const std::string& path)
{
    refuseFolder("--report", path);
    std::error_code error;
    const auto status = std::filesystem::status(fileName(path), error);
    if (!error && std::filesystem::exists(status) && !std::filesystem::is_regular_file(status))
        throw UsageError("--report " + path + " is not a regular file");
}

// A journal is the only way back from its run: a report never replaces one.
std::string journalThere(const std::string& path)
{
    return "--report " + path + " is the journal of a run; a report never replaces a journal (name another file)";
}

#ifdef _WIN32
// When FormatMessageW finds no text, text stays null and the message is "error N". Trailing
// newlines, carriage returns and periods are cut so that the message can end a sentence.
std::string systemMessage(DWORD code)
{
    wchar_t* text = nullptr;
    FormatMessageW(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr,
                   code, 0, reinterpret_cast<wchar_t*>(&text), 0, nullptr);
    std::string message = text ? utf8Of(text) : "error " + std::to_string(code);
    LocalFree(text);
    while (!message.empty() && (message.back() == '\n' || message.back() == '\r' || message.back() == '.'))
        message.pop_back();
    return message;
}
#endif

} // namespace

#ifdef _WIN32

ReportFile::ReportFile(const std::string& path) : path_(path)
{
    refuseOtherThanFile(path);
    if (journal::isJournal(fileName(path)))
        throw UsageError(journalThere(path));
    // The default security of the folder: on Windows a user's files are not
    // readable by other users unless the folder says so.
    for (unsigned attempt = 0;; ++attempt) {
        // Example: report.json.tmp-4242-0, then report.json.tmp-4242-1 if that name is taken.
        temporary_ = path + ".tmp-" + std::to_string(GetCurrentProcessId()) + "-" + std::to_string(attempt);
        // CREATE_NEW fails rather than open a file already there, and share mode 0 keeps others
        // out while it is open.
        HANDLE h = CreateFileW(fileName(temporary_).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                               FILE_ATTRIBUTE_NORMAL, nullptr);
        if (h != INVALID_HANDLE_VALUE) {
            handle_ = h;
            return;
        }
        const DWORD code = GetLastError();
        // Only a taken name is retried; after attempt 101 fails too, 102 names have been tried and
        // the run is refused.
        if (code != ERROR_FILE_EXISTS || attempt > 100)
            throw UsageError("cannot write the report file " + path + ": " + systemMessage(code));
    }
}

void ReportFile::commit(const std::string& text)
{
    // A journal made at that name since the start (the run's own, by its
    // default name) stays.
    if (journal::isJournal(fileName(path_))) {
        discard();
        throw std::runtime_error("the report was not written: " + journalThere(path_));
    }
    HANDLE h = static_cast<HANDLE>(handle_);
    DWORD written = 0;
    // A short write counts as failure, and the buffers are flushed only after a full write.
    const bool ok = WriteFile(h, text.data(), static_cast<DWORD>(text.size()), &written, nullptr)
                    && written == text.size() && FlushFileBuffers(h);
    // The error code is taken before CloseHandle can change the last error.
    const DWORD code = ok ? 0 : GetLastError();
    CloseHandle(h);
    handle_ = nullptr;
    if (!ok
        || !MoveFileExW(fileName(temporary_).c_str(), fileName(path_).c_str(),
                        MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
        // When the write succeeded, the failure is the move's, so the current last error is used;
        // otherwise the code saved before closing.
        const std::string why = systemMessage(ok ? GetLastError() : code);
        discard();
        throw std::runtime_error("the report could not be written to " + path_ + ": " + why);
    }
    // Clearing the name marks success, so that the destructor's discard deletes nothing.
    temporary_.clear();
}

// Safe to call more than once: each step checks, then clears, what it releases.
void ReportFile::discard() noexcept
{
    if (handle_)
        CloseHandle(static_cast<HANDLE>(handle_));
    handle_ = nullptr;
    if (!temporary_.empty())
        DeleteFileW(fileName(temporary_).c_str());
    temporary_.clear();
}

#else

ReportFile::ReportFile(const std::string& path) : path_(path)
{
    refuseOtherThanFile(path);
    if (journal::isJournal(fileName(path)))
        throw UsageError(journalThere(path));
    // mkstemp makes the file new, with mode 0600.
    std::string pattern = path + ".tmp-XXXXXX";
    // mkstemp fills in the XXXXXX of the pattern in place, which is why the pattern's own name
    // becomes temporary_.
    fd_ = mkstemp(pattern.data());
    if (fd_ < 0)
        throw UsageError("cannot write the report file " + path + ": " + std::strerror(errno));
    temporary_ = pattern;
}

void ReportFile::commit(const std::string& text)
{
    // A journal made at that name since the start (the run's own, by its
    // default name) stays.
    if (journal::isJournal(fileName(path_))) {
        discard();
        throw std::runtime_error("the report was not written: " + journalThere(path_));
    }
    std::size_t done = 0;
    int error = 0;
    // Loops over partial writes and retries calls cut off by a signal (EINTR).
    while (done < text.size()) {
        const ssize_t n = ::write(fd_, text.data() + done, text.size() - done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0) {
            error = errno;
            break;
        }
        done += static_cast<std::size_t>(n);
    }
    // The first error is kept: fsync runs only after a full write, and close always runs, but its
    // error counts only if none came before.
    if (!error && ::fsync(fd_) != 0)
        error = errno;
    if (::close(fd_) != 0 && !error)
        error = errno;
    // Set to -1 at once so that discard does not close the descriptor a second time.
    fd_ = -1;
    // The rename replaces any earlier report in one step; it is skipped after any earlier error.
    if (!error && std::rename(temporary_.c_str(), path_.c_str()) != 0)
        error = errno;
    if (error) {
        discard();
        throw std::runtime_error("the report could not be written to " + path_ + ": " + std::strerror(error));
    }
    temporary_.clear();
}

void ReportFile::discard() noexcept
{
    if (fd_ >= 0)
        ::close(fd_);
    fd_ = -1;
    if (!temporary_.empty())
        ::unlink(temporary_.c_str());
    temporary_.clear();
}

#endif

// A file never committed is closed and deleted here.
ReportFile::~ReportFile() { discard(); }

} // namespace cc::cli
