#pragma once
// A new empty folder under the system's temporary folder, removed with
// everything in it when the object goes (a file or folder a test made
// read-only included).

#include <filesystem>
#include <string>

namespace cc::test {

class TempFolder {
public:
    TempFolder();
    ~TempFolder();
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;

    const std::filesystem::path& path() const { return path_; }
    // The path of `name` inside the folder.
    std::string file(const std::string& name) const { return (path_ / name).string(); }

private:
    std::filesystem::path path_;
};

} // namespace cc::test
