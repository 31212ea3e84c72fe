// The dictionaries a scan looks words up in: the ones the system holds for
// the four languages, words in each of their encodings, and what real words
// change in a value's class and a column's verdict. Runs against the
// dictionaries installed by testbench/deps.sh (hunspell-sl, -hr, -bs, -sr).

#include "classify/column_summary.h"
#include "classify/dictionaries.h"
#include "tests/classify/sample.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <random>

namespace cc::classify {
namespace {

std::vector<std::string> namesOf(const std::vector<DictionaryFiles>& files)
{
    std::vector<std::string> names;
    for (const auto& f : files)
        names.push_back(f.name);
    return names;
}

TEST(Dictionaries, TheSystemsDictionariesOfTheFourLanguagesInLatinScript)
{
    ASSERT_TRUE(dictionariesSupported());
    const auto names = namesOf(systemDictionaries());
    for (const char* name : {"sl_SI", "hr_HR", "bs_BA", "sr_Latn_RS"})
        EXPECT_NE(std::find(names.begin(), names.end(), name), names.end()) << name;
    // Serbian in Cyrillic script holds no word YUSCII can write.
    for (const char* name : {"sr_RS", "sr_ME"})
        EXPECT_EQ(std::find(names.begin(), names.end(), name), names.end()) << name;
}

// Words of each language with the letters the map writes, looked up in one
// dictionary at a time: sl_SI and bs_BA are in ISO 8859-2, hr_HR and
// sr_Latn_RS in UTF-8, and Windows-1250 differs from ISO 8859-2 in Š, Ž, š
// and ž.
TEST(Dictionaries, WordsInTheDictionarysOwnEncoding)
{
    struct Case {
        const char* dictionary;
        std::vector<std::string> known, unknown;
    };
    const Case cases[] = {
        {"sl_SI",
         {"ra\xE8un", "\x9Aola",
          "\x9E"
          "elezo",
          "\x8Akofja", "RA\xC8UN", "MLE\xE8NI", "\xC8rnomelj"},
         {"\x8Eparam", "elements\x8Ai", "ra~un"}},
        {"hr_HR",
         {"ku\xE6"
          "a",
          "\xF0"
          "ak",
          "\x9Eupanija", "mogu\xE6nost"},
         {"\x8E"
          "brief"}},
        {"bs_BA",
         {"\xE8"
          "a\x9A"
          "a",
          "mona\x9Atvo",
          "\x9A"
          "eta\xE8",
          "insistiraju\xE6i",
          "\xF0"
          "ak"},
         {"\x9A"
          "configure"}},
        {"sr_Latn_RS",
         {"ku\xE6"
          "a",
          "\x9Auma",
          "\x9E"
          "ena",
          "mogu\xE6nost"},
         {"\xC8"
          "M"}},
    };
    const auto all = systemDictionaries();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.dictionary);
        const auto it = std::find_if(all.begin(), all.end(), [&](const auto& f) { return f.name == c.dictionary; });
        ASSERT_NE(it, all.end());
        const Dictionaries d({*it});
        ASSERT_EQ(d.names().size(), 1u);
        EXPECT_NE(d.names()[0].find(it->dic), std::string::npos);
        for (const auto& w : c.known)
            EXPECT_TRUE(d.known(w)) << w;
        for (const auto& w : c.unknown)
            EXPECT_FALSE(d.known(w)) << w;
        // Asked again, the answer comes from the cache, the same.
        for (const auto& w : c.known)
            EXPECT_TRUE(d.known(w)) << w;
    }
}

TEST(Dictionaries, ADictionaryNamedByItsPath)
{
    const auto all = systemDictionaries();
    const auto it = std::find_if(all.begin(), all.end(), [](const auto& f) { return f.name == "sl_SI"; });
    ASSERT_NE(it, all.end());
    const std::string stem = it->dic.substr(0, it->dic.size() - 4);
    for (const std::string& given : {stem, stem + ".dic", stem + ".aff"}) {
        SCOPED_TRACE(given);
        const DictionaryFiles f = dictionaryAt(given);
        EXPECT_EQ(f.name, "sl_SI");
        EXPECT_EQ(f.aff, stem + ".aff");
        EXPECT_EQ(f.dic, stem + ".dic");
    }
    EXPECT_THROW(dictionaryAt("/nonexistent/xx_XX"), std::invalid_argument);
    // A .dic without its .aff.
    const std::filesystem::path lone
        = std::filesystem::temp_directory_path() / ("codeconvert-" + std::to_string(std::random_device()()) + ".dic");
    std::ofstream(lone) << "1\nbeseda\n";
    EXPECT_THROW(dictionaryAt(lone.string()), std::invalid_argument);
    std::filesystem::remove(lone);
    EXPECT_THROW(Dictionaries({DictionaryFiles{"x", "/nonexistent/x.aff", "/nonexistent/x.dic"}}), std::runtime_error);
}

// A dictionary of one's own, in the encoding its SET names, under a name
// no other test process on the machine uses.
DictionaryFiles writeDictionary(const std::string& name, const std::string& set, const std::string& words)
{
    static const std::string unique = std::to_string(std::random_device()());
    const std::filesystem::path dir = std::filesystem::temp_directory_path();
    const std::string stem = (dir / ("codeconvert-" + unique + "-" + name)).string();
    std::ofstream(stem + ".aff", std::ios::binary) << "SET " << set << "\n";
    std::ofstream(stem + ".dic", std::ios::binary) << words;
    return dictionaryAt(stem);
}

TEST(Dictionaries, AWordIsWrittenInTheEncodingItsDictionaryNames)
{
    struct Case {
        const char* set;
        std::string file; // the dictionary's words in that encoding
    };
    // "Kočevje" and "šiška" in each.
    const Case cases[] = {
        {"microsoft-cp1250", "2\nKo\xE8"
                             "evje\n\x9Ai\x9Aka\n"},
        {"ISO8859-2", "2\nKo\xE8"
                      "evje\n\xB9i\xB9ka\n"},
        {"UTF-8", "2\nKo\xC4\x8D"
                  "evje\n\xC5\xA1i\xC5\xA1ka\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.set);
        const DictionaryFiles f = writeDictionary("enc", c.set, c.file);
        const Dictionaries d({f});
        EXPECT_TRUE(d.known("Ko\xE8"
                            "evje"));
        EXPECT_TRUE(d.known("KO\xC8"
                            "EVJE"));
        EXPECT_TRUE(d.known("\x9Ai\x9Aka"));
        EXPECT_FALSE(d.known("Ko~evje"));
        std::filesystem::remove(f.aff);
        std::filesystem::remove(f.dic);
    }
    // A letter the encoding cannot write makes no word of it: ž is not in
    // ISO 8859-5.
    const DictionaryFiles cyrillic = writeDictionary("cyr", "ISO8859-5", "1\nabc\n");
    EXPECT_FALSE(Dictionaries({cyrillic})
                     .known("\x9E"
                            "abc"));
    EXPECT_TRUE(Dictionaries({cyrillic}).known("abc"));
    const DictionaryFiles unknown = writeDictionary("unknown", "X-NO-SUCH-ENCODING", "1\nabc\n");
    try {
        Dictionaries d({unknown});
        ADD_FAILURE() << "an encoding no one knows was taken";
    } catch (const std::runtime_error& e) {
        EXPECT_NE(std::string(e.what()).find("X-NO-SUCH-ENCODING"), std::string::npos) << e.what();
    }
    for (const auto& f : {cyrillic, unknown}) {
        std::filesystem::remove(f.aff);
        std::filesystem::remove(f.dic);
    }
}

TEST(Dictionaries, RealWordsDecideAValueTheShapesCouldNotCallOrCalledWrongly)
{
    const Dictionaries words(systemDictionaries());
    const Classifier shapes(test::yusciiMap());
    const Classifier withWords(test::yusciiMap(), &words);
    struct Case {
        std::string value;
        ValueClass byShapes, withWords;
        int looked, real;
    };
    const Case cases[] = {
        // A small letter's sign in capitals, a typing error of the time.
        {"MLE~NI IZDELKI", ValueClass::Other, ValueClass::Yuscii, 1, 1},
        {"KU}A IN VRT", ValueClass::Other, ValueClass::Yuscii, 1, 1},
        // Code stays code: its "words" are none.
        {"@param[in] s  the string", ValueClass::Other, ValueClass::Other, 1, 0},
        {"x^2 + y^2", ValueClass::Other, ValueClass::Other, 0, 0},
        // Several words with signs, not one real: code after all.
        {"Qx~ zr{ vk}", ValueClass::Yuscii, ValueClass::Other, 3, 0},
        {"Qx~ zr{ in ra~un", ValueClass::Yuscii, ValueClass::Yuscii, 3, 1},
        // YUSCII stays YUSCII with or without a real word.
        {"Pla~ilo v 30 dneh.", ValueClass::Yuscii, ValueClass::Yuscii, 1, 1},
        {"@u`emberk", ValueClass::Yuscii, ValueClass::Yuscii, 1, 1},
        {"Ra~un1001 za Qx~", ValueClass::Other, ValueClass::Other, 1, 0},
        // Words inside protected spans are not looked up.
        {"Pla~ilo, glej info@kovac.si", ValueClass::Mixed, ValueClass::Mixed, 1, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.value);
        EXPECT_EQ(className(shapes.classify(c.value).valueClass), std::string(className(c.byShapes)));
        const Classification w = withWords.classify(c.value);
        EXPECT_EQ(className(w.valueClass), std::string(className(c.withWords)));
        EXPECT_EQ(w.wordsLooked, c.looked);
        EXPECT_EQ(w.wordsReal, c.real);
    }
}

TEST(Dictionaries, RealWordsSupportOrVetoAColumn)
{
    const Dictionaries words(systemDictionaries());
    const Classifier classifier(test::yusciiMap(), &words);
    auto verdictOf = [&](const std::vector<std::string>& values, bool useWords) {
        ColumnSummary s({}, useWords);
        for (const auto& v : values)
            s.add(v, classifier.classify(v));
        return s.verdict();
    };
    // Shapes of YUSCII that are no words: names of a code list.
    std::vector<std::string> codes;
    for (const char* c : {"Qx~", "Zr{", "Vk}", "Pq`", "Wx|"})
        for (int i = 0; i < 5; ++i)
            codes.push_back(c + std::string(i, 'q'));
    const Verdict vetoed = verdictOf(codes, true);
    EXPECT_EQ(verdictName(vetoed.kind), std::string("review"));
    EXPECT_FALSE(vetoed.inRun);
    EXPECT_NE(vetoed.reason.find("0 of 25 values (0 %) hold a real word"), std::string::npos) << vetoed.reason;
    EXPECT_TRUE(verdictOf(codes, false).inRun); // by shapes alone: YUSCII

    // Text with a tenth of odd values: in on the strength of its words,
    // out by shapes alone.
    std::vector<std::string> notes(18, "Pla~ilo po ra~unu");
    notes.push_back("a[1");
    notes.push_back("x]12");
    const Verdict supported = verdictOf(notes, true);
    EXPECT_TRUE(supported.inRun) << supported.runReason;
    EXPECT_NE(supported.runReason.find("real words bear it out"), std::string::npos) << supported.runReason;
    EXPECT_FALSE(verdictOf(notes, false).inRun);
    // Too many odd values for the words to carry it.
    std::vector<std::string> mostlyCodes(notes.begin(), notes.begin() + 6);
    mostlyCodes.insert(mostlyCodes.end(), {"a[1", "x]12", "b[2"});
    const Verdict tooOdd = verdictOf(mostlyCodes, true);
    EXPECT_FALSE(tooOdd.inRun);
    EXPECT_NE(tooOdd.runReason.find("(80 % when at least 50 % of its values hold a real word)"), std::string::npos)
        << tooOdd.runReason;

    // A few values are too few to veto; the evidence it takes grows with
    // the real words found: none in 7 values, one in 11.
    EXPECT_TRUE(verdictOf({"Qx~", "Zr{"}, true).inRun);
    const std::vector<std::string> seven(codes.begin(), codes.begin() + 7);
    EXPECT_TRUE(verdictOf({seven.begin(), seven.end() - 1}, true).inRun);
    const Verdict small = verdictOf(seven, true);
    EXPECT_FALSE(small.inRun);
    EXPECT_NE(small.reason.find("0 of 7 values (0 %) hold a real word"), std::string::npos) << small.reason;
    std::vector<std::string> oneReal(codes.begin(), codes.begin() + 9);
    oneReal.push_back("Pla~ilo po ra~unu");
    EXPECT_TRUE(verdictOf(oneReal, true).inRun);
    oneReal.push_back(codes[9]);
    EXPECT_FALSE(verdictOf(oneReal, true).inRun);
}

TEST(Dictionaries, TheVetoNeedsEvidenceAsTextWouldRarelyShowIt)
{
    struct Case {
        long long real, looked;
        bool tooFew;
    };
    for (const Case& c :
         {Case{0, 6, false}, Case{0, 7, true}, Case{1, 10, false}, Case{1, 11, true}, Case{2, 20, false},
          Case{2, 21, true}, Case{99, 1000, true}, Case{100, 1000, false}, Case{0, 5'000'000, true}}) {
        SCOPED_TRACE(std::to_string(c.real) + " of " + std::to_string(c.looked));
        const bool share = c.real * 100 < c.looked * ColumnSummary::kVetoPercent;
        EXPECT_EQ(share && ColumnSummary::tooFewForText(c.real, c.looked), c.tooFew);
    }
}

TEST(Dictionaries, BracketsThatMakeRealWordsAreLetters)
{
    const Dictionaries words(systemDictionaries());
    const Classifier shapes(test::yusciiMap());
    const Classifier withWords(test::yusciiMap(), &words);
    // ŠIRINU, POMOĆ: real words; "[SEE ALSO]" makes none.
    const std::string capitals = "PRILAGODLJIVU [IRINU I BITI ISCRTANI POMO] OKVIRA";
    EXPECT_EQ(className(shapes.classify(capitals).valueClass), std::string("markup"));
    EXPECT_EQ(className(withWords.classify(capitals).valueClass), std::string("yuscii"));
    EXPECT_EQ(className(withWords.classify("[SEE ALSO] Kova~").valueClass), std::string("mixed"));
}

} // namespace
} // namespace cc::classify
