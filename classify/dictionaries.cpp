#include "classify/dictionaries.h"

#include "classify/letters.h"
#include "text/cp1250.h"

#include <array>
#include <cstdlib>
#include <filesystem>
#include <set>
#include <stdexcept>
#include <unordered_map>

#ifdef CODECONVERT_HUNSPELL
#include <hunspell.hxx>
#include <iconv.h>
#endif

namespace cc::classify {

namespace {

namespace fs = std::filesystem;

// Paths in UTF-8, as the command line gives them.
fs::path pathOf(const std::string& utf8) { return fs::path(std::u8string(utf8.begin(), utf8.end())); }
std::string utf8Of(const fs::path& p)
{
    const std::u8string s = p.u8string();
    return std::string(s.begin(), s.end());
}

// What a path that exists but is no regular file is, for the message.
std::string notAFile(fs::file_type type)
{
    switch (type) {
    case fs::file_type::directory: return "a folder";
    case fs::file_type::fifo: return "a pipe (FIFO)";
    case fs::file_type::character:
    case fs::file_type::block: return "a device";
    case fs::file_type::socket: return "a socket";
    default: return "something else";
    }
}

#ifdef CODECONVERT_HUNSPELL

bool isFile(const fs::path& p)
{
    std::error_code error;
    return fs::is_regular_file(p, error);
}

// Slovenian, Croatian, Bosnian, Serbo-Croatian, and Serbian in Latin script.
bool ourLanguage(const std::string& name)
{
    for (const char* prefix : {"sl", "hr", "bs", "sh"})
        if (name.starts_with(prefix) && (name.size() == 2 || name[2] == '_' || name[2] == '-'))
            return true;
    return name.starts_with("sr_Latn") || name.starts_with("sr-Latn");
}

std::vector<fs::path> dictionaryFolders()
{
    std::vector<fs::path> folders;
#ifndef _WIN32
    if (const char* dicpath = std::getenv("DICPATH")) {
        std::string list = dicpath;
        for (std::size_t from = 0; from <= list.size();) {
            const std::size_t colon = std::min(list.find(':', from), list.size());
            if (colon > from)
                folders.emplace_back(list.substr(from, colon - from));
            from = colon + 1;
        }
    }
    for (const char* f : {"/usr/share/hunspell", "/usr/share/myspell", "/usr/share/myspell/dicts"})
        folders.emplace_back(f);
#endif
    return folders;
}

#endif

} // namespace

DictionaryFiles dictionaryAt(const std::string& path)
{
    fs::path stem = pathOf(path);
    if (stem.extension() == ".dic" || stem.extension() == ".aff")
        stem.replace_extension();
    DictionaryFiles d{utf8Of(stem.filename()), utf8Of(stem) + ".aff", utf8Of(stem) + ".dic"};
    for (const std::string* file : {&d.aff, &d.dic}) {
        std::error_code error;
        const auto status = fs::status(pathOf(*file), error); // through links
        if (error || !fs::exists(status))
            throw std::invalid_argument("no dictionary file " + *file);
        // A pipe would hold the run until its writer ends: only a regular
        // file is read, and what is there instead is named.
        if (!fs::is_regular_file(status))
            throw std::invalid_argument("the dictionary file " + *file + " is " + notAFile(status.type())
                                        + ", not a regular file");
    }
    return d;
}

#ifdef CODECONVERT_HUNSPELL

bool dictionariesSupported() { return true; }

std::vector<DictionaryFiles> systemDictionaries()
{
    std::vector<DictionaryFiles> found;
    std::set<std::string> names;
    for (const fs::path& folder : dictionaryFolders()) {
        std::error_code error;
        std::set<fs::path> files; // in order, so that the choice is the same on every run
        for (const auto& entry : fs::directory_iterator(folder, error))
            if (entry.path().extension() == ".dic")
                files.insert(entry.path());
        for (const fs::path& dic : files) {
            const std::string name = utf8Of(dic.stem());
            fs::path aff = dic;
            aff.replace_extension(".aff");
            if (ourLanguage(name) && isFile(aff) && isFile(dic) && names.insert(name).second)
                found.push_back({name, utf8Of(aff), utf8Of(dic)});
        }
    }
    return found;
}

namespace {

// One dictionary, and how a Windows-1250 word is written in its encoding
// (the SET of its .aff): as UTF-8 by this program's own conversion, in any
// other encoding through iconv.
struct Loaded {
    std::unique_ptr<Hunspell> hunspell;
    iconv_t toDictionary = reinterpret_cast<iconv_t>(-1); // none for UTF-8

    Loaded() = default;
    Loaded(Loaded&& other) noexcept : hunspell(std::move(other.hunspell)), toDictionary(other.toDictionary)
    {
        other.toDictionary = reinterpret_cast<iconv_t>(-1);
    }
    Loaded(const Loaded&) = delete;
    Loaded& operator=(const Loaded&) = delete;
    Loaded& operator=(Loaded&&) = delete;
    ~Loaded()
    {
        if (toDictionary != reinterpret_cast<iconv_t>(-1))
            iconv_close(toDictionary);
    }

    bool spell(std::string_view word) const
    {
        if (toDictionary == reinterpret_cast<iconv_t>(-1))
            return hunspell->spell(text::toUtf8(word));
        // A word of letters grows at most fourfold in any encoding.
        std::string in(word), written(4 * word.size(), '\0');
        char* from = in.data();
        char* to = written.data();
        std::size_t fromLeft = in.size(), toLeft = written.size();
        iconv(toDictionary, nullptr, nullptr, nullptr, nullptr);
        // A letter the dictionary's encoding cannot write: no word of it.
        if (iconv(toDictionary, &from, &fromLeft, &to, &toLeft) == static_cast<std::size_t>(-1))
            return false;
        written.resize(written.size() - toLeft);
        return hunspell->spell(written);
    }
};

// Hunspell's names of encodings as iconv knows them: "microsoft-cp1250"
// is CP1250; ISO8859-2 and the others are known as they are.
std::string iconvName(std::string name)
{
    const std::string microsoft = "microsoft-";
    if (name.starts_with(microsoft))
        name = name.substr(microsoft.size());
    return name;
}

} // namespace

// Looked up by the word as it stands, without making a string of it.
struct WordHash {
    using is_transparent = void;
    std::size_t operator()(std::string_view s) const noexcept { return std::hash<std::string_view>{}(s); }
};

struct Dictionaries::Impl {
    std::vector<Loaded> loaded;
    mutable std::unordered_map<std::string, bool, WordHash, std::equal_to<>> cache;

    bool spell(std::string_view word) const
    {
        for (const Loaded& d : loaded)
            if (d.spell(word))
                return true;
        return false;
    }
};

Dictionaries::Dictionaries() = default;

Dictionaries::Dictionaries(const std::vector<DictionaryFiles>& files) : impl_(std::make_unique<Impl>())
{
    for (const DictionaryFiles& f : files) {
        for (const std::string* file : {&f.aff, &f.dic})
            if (!isFile(pathOf(*file)))
                throw std::runtime_error("cannot read the dictionary file " + *file);
        Loaded d;
        d.hunspell = std::make_unique<Hunspell>(f.aff.c_str(), f.dic.c_str());
        const std::string encoding = d.hunspell->get_dict_encoding();
        if (encoding != "UTF-8" && encoding != "utf-8") {
            d.toDictionary = iconv_open(iconvName(encoding).c_str(), "CP1250");
            if (d.toDictionary == reinterpret_cast<iconv_t>(-1))
                throw std::runtime_error("dictionary " + f.dic + ": its encoding " + encoding
                                         + " is not one this system can write words in");
        }
        impl_->loaded.push_back(std::move(d));
        names_.push_back(f.name + " (" + f.dic + ")");
    }
}

Dictionaries::~Dictionaries() = default;

bool Dictionaries::known(std::string_view word) const
{
    if (!impl_ || impl_->loaded.empty() || word.empty())
        return false;
    // A scan looks up a few thousand different words; a table that grew
    // past this starts again rather than holding a whole database's words.
    constexpr std::size_t kMostCached = 200000;
    if (const auto it = impl_->cache.find(word); it != impl_->cache.end())
        return it->second;
    std::string key(word);
    bool found = impl_->spell(word);
    if (!found) {
        std::string small = key;
        for (char& c : small)
            c = static_cast<char>(lowerLetter(static_cast<unsigned char>(c)));
        found = small != key && impl_->spell(small);
    }
    if (impl_->cache.size() >= kMostCached)
        impl_->cache.clear();
    impl_->cache.emplace(std::move(key), found);
    return found;
}

#else

bool dictionariesSupported() { return false; }

std::vector<DictionaryFiles> systemDictionaries() { return {}; }

struct Dictionaries::Impl {};

Dictionaries::Dictionaries() = default;

Dictionaries::Dictionaries(const std::vector<DictionaryFiles>& files)
{
    if (!files.empty())
        throw std::runtime_error("this build reads no dictionaries (it was built without Hunspell): it judges by "
                                 "shapes alone");
}

Dictionaries::~Dictionaries() = default;

bool Dictionaries::known(std::string_view) const { return false; }

#endif

} // namespace cc::classify
