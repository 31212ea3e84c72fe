#include "tests/support/temp_folder.h"

#include <stdexcept>
#include <system_error>

#include <stdlib.h> // mkdtemp

namespace cc::test {

TempFolder::TempFolder()
{
    std::string name = (std::filesystem::temp_directory_path() / "codeconvert-test-XXXXXX").string();
    if (!mkdtemp(name.data()))
        throw std::runtime_error("cannot make a temporary folder");
    path_ = name;
}

TempFolder::~TempFolder()
{
    namespace fs = std::filesystem;
    std::error_code ignored;
    // A test may have taken the owner's rights away to make a write fail.
    for (auto it = fs::recursive_directory_iterator(path_, ignored); it != fs::recursive_directory_iterator();
         it.increment(ignored))
        fs::permissions(it->path(), fs::perms::owner_all, fs::perm_options::add, ignored);
    fs::permissions(path_, fs::perms::owner_all, ignored);
    fs::remove_all(path_, ignored);
}

} // namespace cc::test
