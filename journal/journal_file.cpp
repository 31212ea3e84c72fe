/*
 * Wraps the journal's file, a Windows HANDLE or a POSIX descriptor, behind one interface. One
 * constructor creates the file exclusively; the other reopens an existing file, cuts it to a known
 * length and flushes the cut. write loops until every byte is taken, sync forces data to storage,
 * discard closes and deletes, and goneFromPath compares the open file's identity with whatever the
 * path names now. Failures become JournalError messages that give the file in UTF-8 and the
 * system's reason; creation errors are translated into an existing file, a missing folder or a
 * denied permission.
 */
#include "journal/journal_file.h"

#include "journal/error.h"

#include <system_error>

#ifdef _WIN32
#include <windows.h>
#else
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace cc::journal {
namespace {

// A bare name such as "j.jsonl" has an empty parent, so "." is used both in messages and for the
// POSIX folder sync.
std::filesystem::path folderOf(const std::filesystem::path& path)
{
    const auto parent = path.parent_path();
    return parent.empty() ? std::filesystem::path(".") : parent;
}

#ifdef _WIN32
// These classifiers map platform codes onto the three reasons failCreate spells out; on Windows an
// invalid name counts as a missing folder.
bool isMissing(int e) { return e == ERROR_PATH_NOT_FOUND || e == ERROR_FILE_NOT_FOUND || e == ERROR_INVALID_NAME; }
bool isExisting(int e) { return e == ERROR_FILE_EXISTS || e == ERROR_ALREADY_EXISTS; }
bool isDenied(int e) { return e == ERROR_ACCESS_DENIED || e == ERROR_WRITE_PROTECT; }
// GetLastError codes are Win32 codes and take system_category; the POSIX branch reads errno values
// through generic_category.
std::string systemMessage(int e) { return std::system_category().message(e); }
#else
bool isMissing(int e) { return e == ENOENT || e == ENOTDIR; }
bool isExisting(int e) { return e == EEXIST; }
bool isDenied(int e) { return e == EACCES || e == EPERM; }
std::string systemMessage(int e) { return std::generic_category().message(e); }
#endif

} // namespace

std::string displayName(const std::filesystem::path& path)
{
    // u8string yields UTF-8 whatever the native path encoding is, and its char8_t units are copied
    // unchanged into a plain string.
    const std::u8string utf8 = path.u8string();
    return std::string(utf8.begin(), utf8.end());
}

// Gives messages such as "cannot write the journal <path>: <system text>", where doing is "open",
// "cut", "write" or "flush".
void JournalFile::fail(const char* doing, int error) const
{
    throw JournalError(std::string("cannot ") + doing + " the journal " + displayName(path_) + ": "
                       + systemMessage(error));
}

void JournalFile::failCreate(int error) const
{
    std::string reason;
    // An existing file is tested first. Example: ENOENT for "out/j.jsonl" gives "cannot create the
    // journal out/j.jsonl: the folder out does not exist".
    if (isExisting(error))
        reason = "the file already exists";
    else if (isMissing(error))
        reason = "the folder " + displayName(folderOf(path_)) + " does not exist";
    else if (isDenied(error))
        reason = "no permission to create a file in " + displayName(folderOf(path_));
    else
        reason = systemMessage(error);
    throw JournalError("cannot create the journal " + displayName(path_) + ": " + reason);
}

#ifdef _WIN32

JournalFile::JournalFile(const std::filesystem::path& path) : path_(path)
{
    // CREATE_NEW fails when the file exists; others may read it meanwhile.
    HANDLE h = CreateFileW(path.c_str(), GENERIC_WRITE, FILE_SHARE_READ, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL,
                           nullptr);
    if (h == INVALID_HANDLE_VALUE)
        failCreate(static_cast<int>(GetLastError()));
    handle_ = h;
}

JournalFile::JournalFile(const std::filesystem::path& path, ContinueAt at) : path_(path)
{
    // OPEN_EXISTING makes a journal that vanished since it was read fail to open, instead of being
    // made anew and empty.
    HANDLE h = CreateFileW(path.c_str(), GENERIC_WRITE, FILE_SHARE_READ, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL,
                           nullptr);
    if (h == INVALID_HANDLE_VALUE)
        fail("open", static_cast<int>(GetLastError()));
    handle_ = h;
    try {
        LARGE_INTEGER size{}, to{};
        to.QuadPart = static_cast<LONGLONG>(at.bytes);
        if (!GetFileSizeEx(h, &size))
            fail("open", static_cast<int>(GetLastError()));
        // A file shorter than the offset found when it was read has changed since then; cutting to
        // that offset would lengthen it rather than cut it.
        if (static_cast<std::uint64_t>(size.QuadPart) < at.bytes)
            throw JournalError("the journal " + displayName(path_) + " is shorter than when it was read");
        // Moving the pointer to at.bytes and ending the file there does the cut and also leaves
        // the pointer at the new end, so the next write follows the last sound record.
        if (!SetFilePointerEx(h, to, nullptr, FILE_BEGIN) || !SetEndOfFile(h))
            fail("cut", static_cast<int>(GetLastError()));
        // The cut reaches storage before any new record is written, so a crash cannot leave the
        // torn tail in front of new lines.
        sync();
    } catch (...) {
        CloseHandle(h); // the destructor does not run for a constructor that throws
        throw;
    }
}

JournalFile::~JournalFile()
{
    if (handle_)
        CloseHandle(static_cast<HANDLE>(handle_));
}

void JournalFile::write(std::string_view data)
{
    while (!data.empty()) {
        // WriteFile takes a DWORD count, so a view larger than 0x40000000 bytes goes in pieces of
        // that size; a fully accepted 3 GiB view takes three calls.
        const DWORD chunk = data.size() > 0x40000000 ? 0x40000000 : static_cast<DWORD>(data.size());
        DWORD written = 0;
        if (!WriteFile(static_cast<HANDLE>(handle_), data.data(), chunk, &written, nullptr))
            fail("write", static_cast<int>(GetLastError()));
        // A call that succeeds yet writes nothing would make the loop spin forever, so it is
        // reported as a full disk.
        if (written == 0)
            fail("write", ERROR_DISK_FULL);
        data.remove_prefix(written);
    }
}

void JournalFile::sync()
{
    if (!FlushFileBuffers(static_cast<HANDLE>(handle_)))
        fail("flush", static_cast<int>(GetLastError()));
}

void JournalFile::discard() noexcept
{
    if (handle_)
        CloseHandle(static_cast<HANDLE>(handle_));
    // Clearing handle_ keeps the destructor from closing the handle a second time; the result of
    // DeleteFileW is not checked, which fits the noexcept.
    handle_ = nullptr;
    DeleteFileW(path_.c_str());
}

namespace {

// The volume serial number together with the file index identifies a file whatever path was used
// to reach it.
bool sameFile(const BY_HANDLE_FILE_INFORMATION& a, const BY_HANDLE_FILE_INFORMATION& b)
{
    return a.dwVolumeSerialNumber == b.dwVolumeSerialNumber && a.nFileIndexHigh == b.nFileIndexHigh
           && a.nFileIndexLow == b.nFileIndexLow;
}

} // namespace

std::optional<std::string> JournalFile::goneFromPath() const
{
    // The journal is opened without FILE_SHARE_DELETE, so Windows keeps it
    // from being removed or renamed while the run writes; its path may
    // still come to name another file (a folder moved above it, a junction).
    BY_HANDLE_FILE_INFORMATION open{}, there{};
    if (!GetFileInformationByHandle(static_cast<HANDLE>(handle_), &open))
        return std::nullopt; // cannot tell: the writes themselves will fail
    // Access 0 asks only for attributes, which the journal handle's sharing mode does not block;
    // backup semantics lets the path open even if it now names a folder.
    HANDLE h = CreateFileW(path_.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                           OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    std::string what;
    if (h == INVALID_HANDLE_VALUE) {
        what = "no file is there any more";
    } else {
        const bool same = GetFileInformationByHandle(h, &there) && sameFile(open, there);
        CloseHandle(h);
        if (same)
            return std::nullopt;
        what = "another file has taken its name";
    }
    // 32768 wide characters is the longest path Windows admits; a result of zero, or one too large
    // for the buffer, leaves the location out of the message.
    wchar_t now[32768];
    const DWORD length = GetFinalPathNameByHandleW(static_cast<HANDLE>(handle_), now, 32768, FILE_NAME_NORMALIZED);
    if (length > 0 && length < 32768) {
        std::wstring name(now, length);
        if (name.starts_with(L"\\\\?\\")) // the long-path prefix the call puts first
            name.erase(0, 4);
        what += "; the file the run wrote is now " + displayName(std::filesystem::path(name));
    }
    return what;
}

#else

JournalFile::JournalFile(const std::filesystem::path& path) : path_(path)
{
    // O_EXCL: never append to or replace another run's journal.
    fd_ = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, S_IRUSR | S_IWUSR);
    // failCreate throws, so the folder sync below runs only for a file that was actually made.
    if (fd_ < 0)
        failCreate(errno);
    // The new name must survive a crash as well as the content. Best effort:
    // a folder that may be written but not read cannot be opened for this,
    // and on the common file systems the file's own fsync carries its name.
    const int folder = ::open(folderOf(path).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    // A folder that cannot be opened is passed over, and the result of fsync on it is ignored.
    if (folder >= 0) {
        ::fsync(folder);
        ::close(folder);
    }
}

JournalFile::JournalFile(const std::filesystem::path& path, ContinueAt at) : path_(path)
{
    // There is no O_CREAT here, so a journal missing since it was read fails to open rather than
    // being created empty.
    fd_ = ::open(path.c_str(), O_WRONLY | O_CLOEXEC);
    if (fd_ < 0)
        fail("open", errno);
    try {
        struct stat st {};
        if (::fstat(fd_, &st) != 0)
            fail("open", errno);
        if (static_cast<std::uint64_t>(st.st_size) < at.bytes)
            throw JournalError("the journal " + displayName(path_) + " is shorter than when it was read");
        // ftruncate leaves the offset at 0, where open put it; seeking to the end, now at.bytes,
        // makes the next write follow the last sound record instead of overwriting the file's
        // start.
        if (::ftruncate(fd_, static_cast<off_t>(at.bytes)) != 0 || ::lseek(fd_, 0, SEEK_END) < 0)
            fail("cut", errno);
        sync();
    } catch (...) {
        ::close(fd_); // the destructor does not run for a constructor that throws
        throw;
    }
}

JournalFile::~JournalFile()
{
    if (fd_ >= 0)
        ::close(fd_);
}

void JournalFile::write(std::string_view data)
{
    while (!data.empty()) {
        // A short write is normal: the loop resumes with the remaining bytes, and a call
        // interrupted by a signal (EINTR) is retried.
        const ssize_t written = ::write(fd_, data.data(), data.size());
        if (written < 0) {
            if (errno == EINTR)
                continue;
            fail("write", errno);
        }
        if (written == 0)
            fail("write", ENOSPC); // a regular file takes at least one byte or says why not
        data.remove_prefix(static_cast<std::size_t>(written));
    }
}

void JournalFile::sync()
{
    // An fsync interrupted by a signal is repeated until it succeeds or fails for another reason.
    while (::fsync(fd_) != 0)
        if (errno != EINTR)
            fail("flush", errno);
}

void JournalFile::discard() noexcept
{
    if (fd_ >= 0)
        ::close(fd_);
    // Setting fd_ to -1 keeps the destructor from closing a descriptor number that may by then
    // belong to another file.
    fd_ = -1;
    ::unlink(path_.c_str());
}

std::optional<std::string> JournalFile::goneFromPath() const
{
    // On POSIX a file's identity is its device and inode pair, compared below between the
    // descriptor and the path.
    struct stat open = {};
    struct stat there = {};
    if (::fstat(fd_, &open) != 0)
        return std::nullopt; // cannot tell: the writes themselves will fail
    std::string what;
    if (::stat(path_.c_str(), &there) != 0)
        what = "no file is there any more";
    else if (open.st_dev == there.st_dev && open.st_ino == there.st_ino)
        return std::nullopt;
    else
        what = "another file has taken its name";
    // A link count of zero means every name of the open file was removed; its data lasts only
    // while the descriptor stays open.
    if (open.st_nlink == 0)
        return what + "; the file the run wrote has no name any more and is gone once the run ends";
#ifdef __linux__
    // Where the open file is now (renamed, or its folder moved).
    char now[4096];
    // On Linux this /proc entry is a symbolic link to the open file's current path; readlink adds
    // no terminator, so the string is built from the returned length.
    const std::string self = "/proc/self/fd/" + std::to_string(fd_);
    const ssize_t length = ::readlink(self.c_str(), now, sizeof now - 1);
    if (length > 0)
        return what + "; the file the run wrote is now " + std::string(now, static_cast<std::size_t>(length));
#endif
    return what + "; the file the run wrote is elsewhere now, under another name";
}

#endif

} // namespace cc::journal
