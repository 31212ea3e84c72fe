// Classifying one value: a table of real-looking values per class, the case
// rule on its own, and a map other than the default.

#include "classify/value_class.h"
#include "tests/classify/sample.h"

#include <gtest/gtest.h>

namespace cc::classify {
namespace {

struct Case {
    std::string value;
    ValueClass expected;
};

void expectClasses(const Classifier& classifier, const std::vector<Case>& cases)
{
    for (const auto& c : cases)
        EXPECT_EQ(className(classifier.classify(c.value).valueClass), std::string(className(c.expected))) << c.value;
}

TEST(ValueClass, RealLookingValuesOfEachClass)
{
    const Classifier classifier(test::yusciiMap());
    expectClasses(classifier, {
                                  // YUSCII: names, streets, towns, companies, articles, notes.
                                  {"Kova~ d.o.o.", ValueClass::Yuscii},
                                  {"Mesarija ^ampa", ValueClass::Yuscii},
                                  {"@ELEZNINA Novak", ValueClass::Yuscii},
                                  {"\\URO KNE@EVI] s.p.", ValueClass::Yuscii},
                                  {"Pre{ernova 7", ValueClass::Yuscii},
                                  {"Gregor~i~eva 9", ValueClass::Yuscii},
                                  {"[kofja Loka", ValueClass::Yuscii},
                                  {"`ivila Pomurje d.d.", ValueClass::Yuscii},
                                  {"Meso pi{~an~je", ValueClass::Yuscii},
                                  {"Blago prevzel: \\uro Kne`evi}", ValueClass::Yuscii},
                                  {"Ba{i} Ivan", ValueClass::Yuscii},
                                  {"[IMI] ANTE", ValueClass::Yuscii},
                                  {"^. Novak", ValueClass::Yuscii},
                                  {"I` otok", ValueClass::Yuscii},
                                  {"Pla~ilo v 30 dneh.", ValueClass::Yuscii},
                                  // Protected kinds alone.
                                  {"info@kovac.si", ValueClass::Email},
                                  {"Janez Novak <janez.novak@siol.net>", ValueClass::Email},
                                  {"http://www.kovac.si/~ana/cenik.html", ValueClass::Url},
                                  {"C:\\Trelun\\Ra~uni\\2003.xls", ValueClass::Path},
                                  {"\\\\streznik\\skupno\\trelun", ValueClass::Path},
                                  {"izvoz\\partnerji.csv", ValueClass::Path},
                                  {"[1]", ValueClass::Markup},
                                  {"Pozdravljeni {ime} {priimek}", ValueClass::Markup},
                                  {"{\"partner\":12,\"znesek\":89.35}", ValueClass::Markup},
                                  // The kind holding the most source characters names the value.
                                  {"C:\\a\\b\\c.txt, info@kovac.si", ValueClass::Path},
                                  // YUSCII beside a protected kind.
                                  {"Pla~ilo po ra~unu, glej info@kovac.si", ValueClass::Mixed},
                                  {"{\"naziv\":\"Kova~ d.o.o.\"}", ValueClass::Mixed},
                                  {"Opomba [1]: pla~ano z gotovino", ValueClass::Mixed},
                                  // Already converted letters beside a source character.
                                  {"Kova\xE8 d.o.o., Ko~evje", ValueClass::Converted},
                                  {"\x8Au\x9Atar ^evljarstvo", ValueClass::Converted},
                                  // Signs, codes, math.
                                  {"A[1", ValueClass::Other},
                                  {"A-[3", ValueClass::Other},
                                  {"x^2 + y^2", ValueClass::Other},
                                  {"~ 5 kg", ValueClass::Other},
                                  {"Tel.: 01/234-56-78 | Fax: 01/234-56-79", ValueClass::Other},
                                  {"@@@", ValueClass::Other},
                              });
}

TEST(ValueClass, ShapesOfCodeMarkupAndTerminalsAreNoLetters)
{
    const Classifier classifier(test::yusciiMap());
    expectClasses(classifier, {
                                  // `word' quoting of manuals and comments; a backquote that opens
                                  // no quote is ž.
                                  {"`configure' is obsolete, use `make all' instead", ValueClass::Other},
                                  {"Ime: `eljko", ValueClass::Yuscii},
                                  {"ve` in ro`'", ValueClass::Yuscii},
                                  {"`upanija 'Zagreb'", ValueClass::Yuscii},
                                  // "@" of documentation commands and annotations, as an operator
                                  // after ")" or "]" or before "(".
                                  {"@param[in] s  the string to escape", ValueClass::Other},
                                  {"/// @brief create JSON pointer", ValueClass::Other},
                                  {"@Override", ValueClass::Other},
                                  {"x = f(a)@g(b)", ValueClass::Other},
                                  {"m[0]@v", ValueClass::Other},
                                  {"@(posledica)", ValueClass::Other},
                                  {"Izpis v (@alec)", ValueClass::Yuscii},
                                  {"@elezo in @ito", ValueClass::Yuscii},
                                  // "[" "]" of indexes glued to a name and of half-open ranges.
                                  {"elements[i] = array_element_type;", ValueClass::Other},
                                  {"buf_[LEN] = 0", ValueClass::Other},
                                  {"values for [BASE, LIMIT)", ValueClass::Other},
                                  {"MI[I] IVAN", ValueClass::Yuscii},
                                  {"nem{ka ([vica, izlo~i mrtve tipke)", ValueClass::Yuscii},
                                  {"[b]Pozor[/b]", ValueClass::Markup},
                                  // Braces: empty, and blocks of CSS.
                                  {"std::string name{};", ValueClass::Other},
                                  {"pre.format {font-family: inherit}", ValueClass::Markup},
                                  {"span.sansserif {font-family: sans-serif; font-weight: normal}", ValueClass::Markup},
                                  {"Pre{ernova 7 {prvo nadstropje}", ValueClass::Yuscii},
                                  // "|" between tags and in file filters.
                                  {"<option>this</option>|<option>that</option>", ValueClass::Markup},
                                  {"<code>|</code>", ValueClass::Markup},
                                  {"All Files|*.*", ValueClass::Other},
                                  {"Text Files (*.txt)|*.txt|All Files|*.*", ValueClass::Other},
                                  // "^" before a capital: a control character in a sentence.
                                  {"^C za prekinitev", ValueClass::Other},
                                  {"line ends in ^M", ValueClass::Other},
                                  {"^E JE PRAVILNO", ValueClass::Yuscii},
                                  {"Pridobi vrednost KLJU^A", ValueClass::Yuscii},
                                  // Escapes are no Đ and no paths.
                                  {"// and \\n would be annoying", ValueClass::Other},
                                  {"printf(\"hello\\n\");", ValueClass::Other},
                                  {"StrCpy $R0 \"$\\r$\\n\"", ValueClass::Other},
                                  {"must be escaped to \\\\u0014", ValueClass::Other},
                                  {"\\uro \\akovi}", ValueClass::Yuscii},
                                  // A capital alone between words: the letter named in a sentence.
                                  {"srbska (cirilica, Z in @ zamenjana)", ValueClass::Yuscii},
                                  {"Crnogorski (}irilica, Z i @ zamjenjeni)", ValueClass::Yuscii},
                                  {"a ^ b", ValueClass::Other},
                                  {"50 @ 3,20 EUR", ValueClass::Other},
                                  // "@" as a sigil before a name, in code that shows itself.
                                  {"my @files = qw(a b);", ValueClass::Other},
                                  {"return scalar @list;", ValueClass::Other},
                                  {"foreach (@_) { print }", ValueClass::Other},
                                  {"@ISA = ('Exporter');", ValueClass::Other},
                                  {"xsi_body(@modules)", ValueClass::Other},
                                  {"@H = (-2, -1);", ValueClass::Other},
                                  {"@ena in mo` sta doma.", ValueClass::Yuscii},
                                  // LaTeX and Markdown keep their structure as markup.
                                  {"\\RequirePackage{float}", ValueClass::Markup},
                                  {"\\def\\test{#1}", ValueClass::Markup},
                                  {"\\section{Pla~ilo}", ValueClass::Mixed},
                                  // A name in YUSCII is no command: Đurošević.
                                  {"\\uro{evi} Novak", ValueClass::Yuscii},
                                  {"\\uro{ Novak", ValueClass::Yuscii},
                                  {"[Node.js](https://nodejs.org/) [#15034](https://x.org/pull/15034)",
                                   ValueClass::Markup},
                                  {"| Subsystem | @nodejs/gyp |", ValueClass::Markup},
                                  {"| Ra~un | Pla~ilo |", ValueClass::Mixed},
                              });
}

TEST(ValueClass, CapitalsInBracketsAreLetters)
{
    const Classifier classifier(test::yusciiMap());
    expectClasses(classifier, {
                                  // Glued to a capital outside: letters, whatever stands between.
                                  {"POTNI[KI CENTER IN KLJU]AR", ValueClass::Yuscii},
                                  {"AKO OBRI[ETE STAVKU, BITI ]E TRAJNO IZGUBLJENA.", ValueClass::Yuscii},
                                  {"DUGME ZA TO^KI]A MI[A. 0 ZA MOGU]NOSTI.", ValueClass::Yuscii},
                                  // Not glued: brackets of markup, by shapes alone.
                                  {"[SEE ALSO] Kova~", ValueClass::Mixed},
                                  {"Pozor [OK]", ValueClass::Markup},
                              });
}

TEST(ValueClass, CodesGluedToDigitsOrSignsAreLeftToTheColumn)
{
    const Classifier classifier(test::yusciiMap());
    struct Case {
        const char* value;
        bool glued;
    };
    for (const Case& c : {
             // The words fit once the "_", digits and "+" are left out.
             Case{"OB^+1", true},
             Case{"OB^1", true},
             Case{"_Pove`i s _stre`nikom", true},
             Case{"Pomo_~", true},
             Case{"[iroki1 (230%)", true},
             // They do not: code.
             Case{"x^2 + y^2", false},
             Case{"a[1]", false},
             Case{"x]12", false},
             Case{"^1", false},
             Case{"OB^+1 x^2", false},
         }) {
        SCOPED_TRACE(c.value);
        const Classification got = classifier.classify(c.value);
        EXPECT_EQ(className(got.valueClass), std::string("other"));
        EXPECT_EQ(got.glued, c.glued);
    }
}

TEST(ValueClass, TheCaseRule)
{
    const Classifier classifier(test::yusciiMap());
    expectClasses(classifier, {
                                  // Small letters' signs in small words, capitals' signs in
                                  // words of capitals or first in a word.
                                  {"ku}a", ValueClass::Yuscii},
                                  {"Ku}a", ValueClass::Yuscii},
                                  {"KU]A", ValueClass::Yuscii},
                                  {"^EVLJI", ValueClass::Yuscii},
                                  {"\\akovo", ValueClass::Yuscii},
                                  // The wrong case where they stand.
                                  {"KU}A", ValueClass::Other},
                                  {"Kova]", ValueClass::Other},
                                  {"a^b", ValueClass::Other},
                                  {"dir\\file", ValueClass::Path}, // and a path besides
                                                                   // Glued to a digit or "_": a code.
                                  {"Ra~un1001", ValueClass::Other},
                                  {"ID_~", ValueClass::Other},
                                  // A sign alone is a sign, except a capital's before a full stop.
                                  {"a ^ b", ValueClass::Other},
                                  {"^ Novak", ValueClass::Other},
                                  {"^.Novak", ValueClass::Yuscii},
                                  // Irregular words follow the letters beside the sign.
                                  {"McDo~ald", ValueClass::Yuscii},
                                  {"McDo^ald", ValueClass::Other},
                              });
}

TEST(ValueClass, SpansCountOnlyWhenTheyHoldASourceCharacter)
{
    const Classifier classifier(test::yusciiMap());
    const auto tags = classifier.classify("<p>Pla~ilo</p>");
    EXPECT_EQ(tags.valueClass, ValueClass::Yuscii);
    EXPECT_TRUE(tags.spans.empty());
    const auto mixed = classifier.classify("Glej [1], pi{i na info@kovac.si");
    EXPECT_EQ(mixed.valueClass, ValueClass::Mixed);
    EXPECT_EQ(mixed.kinds, (SpanKinds{SpanKind::Email, SpanKind::Markup}));
    ASSERT_EQ(mixed.spans.size(), 3u);
    EXPECT_EQ(mixed.focus, 5u);                                     // the first span
    EXPECT_EQ(classifier.classify("Kova~ d.o.o., x^2").focus, 14u); // the word that fits no rule
}

TEST(ValueClass, TheCaseASignStandsForIsItsTargetLettersCase)
{
    // A map of other signs: "#" for Č and "$" for č; "+" for a sign that is
    // no letter, which fits any word.
    const text::CharMap map("#$+", "\xC8\xE8-");
    const Classifier classifier(map);
    EXPECT_TRUE(classifier.isSource('#'));
    EXPECT_FALSE(classifier.isSource('^'));
    expectClasses(classifier, {
                                  {"#ampa", ValueClass::Yuscii},
                                  {"Kova$", ValueClass::Yuscii},
                                  {"Kova#", ValueClass::Other},
                                  {"KOVA$", ValueClass::Other},
                                  {"Kova+", ValueClass::Yuscii},
                                  {"info#kovac.si", ValueClass::Other}, // not an e-mail address: no "@"
                              });
}

} // namespace
} // namespace cc::classify
