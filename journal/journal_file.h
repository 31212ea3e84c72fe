#pragma once
// The journal's file on disk: created new, written without a buffer of our
// own, flushed to stable storage on request. POSIX and Windows.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace cc::journal {

// An existing journal written on from `bytes` on: what lies past them (a
// line torn by a killed run) is cut off first.
struct ContinueAt {
    std::uint64_t bytes = 0;
};

class JournalFile {
public:
    // Creates path; fails (JournalError) when it exists, its folder is
    // missing or may not be written. On POSIX the file is readable and
    // writable by its owner only (0600). On Windows it gets the default ACL
    // of its folder, which for a user's own folders admits that user, the
    // administrators and the system only.
    explicit JournalFile(const std::filesystem::path& path);
    // Opens an existing journal to write on at `at` (the end of its last
    // sound record): the rest is cut off and the cut flushed, so that no
    // torn line stays between the records before and those after.
    JournalFile(const std::filesystem::path& path, ContinueAt at);
    ~JournalFile();
    JournalFile(const JournalFile&) = delete;
    JournalFile& operator=(const JournalFile&) = delete;

    // All of data, or JournalError.
    void write(std::string_view data);
    // What was written is on stable storage when this returns: fsync on
    // POSIX, FlushFileBuffers on Windows.
    void sync();

    // Closes and removes the file (one whose header could not be written).
    void discard() noexcept;

    // Whether the path still names the file this writes: empty when it does;
    // else what became of it ("no file is there any more", "another file has taken its
    // name"), and where the open file is now when the system can tell (a
    // journal renamed or moved), for the message that stops the run.
    std::optional<std::string> goneFromPath() const;

    const std::filesystem::path& path() const noexcept { return path_; }

private:
    [[noreturn]] void fail(const char* doing, int error) const;
    [[noreturn]] void failCreate(int error) const;

    std::filesystem::path path_;
#ifdef _WIN32
    void* handle_ = nullptr;
#else
    int fd_ = -1;
#endif
};

// A path as UTF-8, for messages.
std::string displayName(const std::filesystem::path& path);

} // namespace cc::journal
