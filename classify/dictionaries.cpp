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

bool isFile(const fs::path& p)
{
    std::error_code error;
    return fs::is_regular_file(p, error);
}

#ifdef CODECONVERT_HUNSPELL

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
    for (const std::string* file : {&d.aff, &d.dic})
        if (!isFile(pathOf(*file)))
            throw std::invalid_argument("no dictionary file " + *file);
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

// ISO 8859-2 from 0xA0 on, as Unicode.
constexpr std::array<char16_t, 96> kIso88592 = {
    0x00A0, 0x0104, 0x02D8, 0x0141, 0x00A4, 0x013D, 0x015A, 0x00A7, 0x00A8, 0x0160, 0x015E, 0x0164, 0x0179, 0x00AD,
    0x017D, 0x017B, 0x00B0, 0x0105, 0x02DB, 0x0142, 0x00B4, 0x013E, 0x015B, 0x02C7, 0x00B8, 0x0161, 0x015F, 0x0165,
    0x017A, 0x02DD, 0x017E, 0x017C, 0x0154, 0x00C1, 0x00C2, 0x0102, 0x00C4, 0x0139, 0x0106, 0x00C7, 0x010C, 0x00C9,
    0x0118, 0x00CB, 0x011A, 0x00CD, 0x00CE, 0x010E, 0x0110, 0x0143, 0x0147, 0x00D3, 0x00D4, 0x0150, 0x00D6, 0x00D7,
    0x0158, 0x016E, 0x00DA, 0x0170, 0x00DC, 0x00DD, 0x0162, 0x00DF, 0x0155, 0x00E1, 0x00E2, 0x0103, 0x00E4, 0x013A,
    0x0107, 0x00E7, 0x010D, 0x00E9, 0x0119, 0x00EB, 0x011B, 0x00ED, 0x00EE, 0x010F, 0x0111, 0x0144, 0x0148, 0x00F3,
    0x00F4, 0x0151, 0x00F6, 0x00F7, 0x0159, 0x016F, 0x00FA, 0x0171, 0x00FC, 0x00FD, 0x0163, 0x02D9,
};

enum class Encoding { Utf8, Iso88592, Cp1250 };

// One dictionary, and how a Windows-1250 word is written in its encoding:
// each byte through a table (0 where that encoding has no such letter).
struct Loaded {
    std::unique_ptr<Hunspell> hunspell;
    Encoding encoding = Encoding::Utf8;
    std::array<unsigned char, 256> single{};

    bool spell(std::string_view word) const
    {
        std::string written;
        if (encoding == Encoding::Utf8) {
            written = text::toUtf8(word);
        } else {
            for (unsigned char b : word) {
                const unsigned char c = encoding == Encoding::Cp1250 ? b : single[b];
                if (c == 0)
                    return false;
                written += static_cast<char>(c);
            }
        }
        return hunspell->spell(written);
    }
};

Encoding encodingNamed(const std::string& name, const std::string& dictionary)
{
    std::string upper;
    for (char c : name)
        upper += static_cast<char>(c >= 'a' && c <= 'z' ? c - 32 : c);
    if (upper == "UTF-8")
        return Encoding::Utf8;
    if (upper == "ISO8859-2" || upper == "ISO-8859-2")
        return Encoding::Iso88592;
    if (upper == "MICROSOFT-CP1250" || upper == "CP1250" || upper == "WINDOWS-1250")
        return Encoding::Cp1250;
    throw std::runtime_error("dictionary " + dictionary + ": its encoding " + name
                             + " is not one of UTF-8, ISO8859-2 and cp1250");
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
        d.encoding = encodingNamed(d.hunspell->get_dict_encoding(), f.dic);
        for (int b = 0; b < 0x80; ++b)
            d.single[b] = static_cast<unsigned char>(b);
        for (int b = 0x80; b < 0x100; ++b)
            for (std::size_t i = 0; i < kIso88592.size(); ++i)
                if (kIso88592[i] == text::toUnicode(static_cast<unsigned char>(b)))
                    d.single[b] = static_cast<unsigned char>(0xA0 + i);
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
