#pragma once
// Word lists of Slovenian, Croatian, Bosnian and Serbian in Latin script:
// Hunspell's dictionaries, looked up to see whether a value, once
// converted, holds real words. Optional: a build without Hunspell (the
// Windows build) and a system without these dictionaries judge by shapes
// alone, and say so.

#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace cc::classify {

struct DictionaryFiles {
    std::string name; // the file name without its extension: "sl_SI"
    std::string aff, dic;
};

// Whether this build reads dictionaries (it was built with Hunspell).
bool dictionariesSupported();

// The dictionaries of the four languages in the system's folders: those of
// $DICPATH, then /usr/share/hunspell, /usr/share/myspell and
// /usr/share/myspell/dicts; one per name. Their names start with sl, hr,
// bs, sh or sr_Latn (sr_RS is Serbian in Cyrillic script). None in a build
// without Hunspell.
std::vector<DictionaryFiles> systemDictionaries();

// The dictionary that --dictionary PATH names: PATH.aff and PATH.dic, or
// PATH ending in .dic or .aff and the file beside it of the other kind;
// std::invalid_argument when one of them is missing.
DictionaryFiles dictionaryAt(const std::string& path);

// Loaded dictionaries and a cache of the words looked up.
class Dictionaries {
public:
    Dictionaries(); // none: shapes alone
    // Loads them; std::runtime_error naming one that cannot be read, whose
    // encoding (the SET of its .aff) this system cannot write words in, or
    // when this build has no Hunspell.
    explicit Dictionaries(const std::vector<DictionaryFiles>& files);
    ~Dictionaries();
    Dictionaries(const Dictionaries&) = delete;
    Dictionaries& operator=(const Dictionaries&) = delete;

    bool empty() const { return names_.empty(); }
    // "sl_SI (/usr/share/hunspell/sl_SI.dic)", one per dictionary.
    const std::vector<std::string>& names() const { return names_; }

    // Whether the word (Windows-1250 letters) is in one of them: as written,
    // or in small letters (a word in capitals or of mixed case: "MLEčNI").
    // Each word is looked up once; the answers are kept.
    bool known(std::string_view word) const;

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
    std::vector<std::string> names_;
};

} // namespace cc::classify
