#pragma once
// The report's file. It is made at the start of a run, so that a folder
// that cannot take it stops the run before anything is written, as a new
// file beside the report's path that only its owner can read (it holds data
// examples); at the end it is written, flushed to disk and renamed over the
// path. The path so holds the earlier report or the new one, each whole,
// whenever the run is ended.

#include <string>

namespace cc::cli {

class ReportFile {
public:
    // UsageError when the path names a folder or something else than a
    // file, or when the new file cannot be made beside it.
    explicit ReportFile(const std::string& path);
    // Removes the new file when it was never put in place.
    ~ReportFile();
    ReportFile(const ReportFile&) = delete;
    ReportFile& operator=(const ReportFile&) = delete;

    const std::string& path() const noexcept { return path_; }
    // Writes the text and puts the file in place; std::runtime_error saying
    // why when it cannot (the earlier report, if any, then stays).
    void commit(const std::string& text);

private:
    void discard() noexcept;

    std::string path_;
    std::string temporary_; // UTF-8, beside path_
#ifdef _WIN32
    void* handle_ = nullptr;
#else
    int fd_ = -1;
#endif
};

} // namespace cc::cli
