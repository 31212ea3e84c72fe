// A column's summary: counts and examples per class, and the verdict with
// its reason for the column shapes a Trelun database has.

#include "classify/column_summary.h"
#include "tests/classify/sample.h"

#include <gtest/gtest.h>

namespace cc::classify {
namespace {

// Classifies each value with the test's YUSCII map and adds it with its class, in the given order.
// protect is the set of span kinds treated as protected, none by default.
ColumnSummary summaryOf(const std::vector<std::string>& values, SpanKinds protect = {})
{
    const Classifier classifier(test::yusciiMap());
    ColumnSummary summary(protect);
    for (const auto& v : values)
        summary.add(v, classifier.classify(v));
    return summary;
}

TEST(ColumnSummary, VerdictsForTheShapesOfColumns)
{
    // One column shape: its values, the kinds protected while summing, the expected verdict, a
    // part its reason must contain, and the span kinds the verdict must suggest protecting.
    struct Case {
        const char* column;
        std::vector<std::string> values;
        SpanKinds protect;
        VerdictKind verdict;
        std::string reasonHas;
        SpanKinds suggested;
    };
    const SpanKinds email{SpanKind::Email};
    // The two notes cases are one shape. Unprotected, the addresses inside text make it Review
    // with email suggested; protected as suggested, it converts. A value with source characters
    // beside a byte outside ASCII counts as partly converted, and a column with no values
    // converts.
    const Case cases[] = {
        {"names",
         {"Kova~ d.o.o.", "Mesarija ^ampa", "@ELEZNINA Novak"},
         {},
         VerdictKind::Convert,
         "look like YUSCII",
         {}},
        {"e-mail addresses",
         {"info@kovac.si", "prodaja@zeleznina-novak.si"},
         {},
         VerdictKind::Exclude,
         "are e-mail addresses",
         {}},
        {"links and paths",
         {"http://x.si/~a", "C:\\Trelun\\x.dbf"},
         {},
         VerdictKind::Exclude,
         "are URLs or file or network paths",
         {}},
        {"notes with addresses",
         {"Pla~ilo po ra~unu, glej info@kovac.si", "Inventura skladi{~a"},
         {},
         VerdictKind::Review,
         "--protect email",
         email},
        {"notes with addresses, protected",
         {"Pla~ilo po ra~unu, glej info@kovac.si", "Inventura skladi{~a", "info@kovac.si"},
         email,
         VerdictKind::Convert,
         "2 more keep their protected spans",
         {}},
        {"names and a lone address",
         {"Kova~ d.o.o.", "info@kovac.si"},
         {},
         VerdictKind::Review,
         "1 value holds only e-mail addresses",
         email},
        {"codes", {"A[1", "Kova~ d.o.o."}, {}, VerdictKind::Review, "1 value fits no rule", {}},
        {"partly converted", {"Kova\xE8 d.o.o., Ko~evje"}, {}, VerdictKind::Review, "already holds converted", {}},
        {"empty", {}, {}, VerdictKind::Convert, "no value holds a source character", {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.column);
        const Verdict v = summaryOf(c.values, c.protect).verdict();
        // Comparing names rather than enum values makes a failure print readable verdicts.
        EXPECT_EQ(verdictName(v.kind), std::string(verdictName(c.verdict)));
        EXPECT_NE(v.reason.find(c.reasonHas), std::string::npos) << v.reason;
        EXPECT_EQ(v.protect, c.suggested);
    }
}

TEST(ColumnSummary, OnlyAColumnTheScanCanCallYusciiGoesInTheRun)
{
    struct Case {
        const char* column;
        std::vector<std::string> values;
        bool inRun;
        std::string reasonHas;
        SpanKinds protect;
    };
    // Forty names make one odd value in 41 come to 40/41, about 97.6 %, which the reason shows as
    // 97 %, above the 95 % mark the header lines fall under.
    const std::vector<std::string> names(40, "Kova~ d.o.o.");
    // Takes the values by copy, so each case extends its own copy of names.
    auto with = [](std::vector<std::string> values, const std::vector<std::string>& more) {
        values.insert(values.end(), more.begin(), more.end());
        return values;
    };
    const SpanKinds email{SpanKind::Email};
    // The expected counts leave addresses out. An address and a code give "only 0 of 1 values",
    // and the three values of the code case give "1 of 3".
    const Case cases[] = {
        {"names", names, true, "it looks like YUSCII", {}},
        {"addresses", {"info@kovac.si"}, false, "it holds no YUSCII", {}},
        {"notes with addresses", {"Pla~ilo, glej info@kovac.si", "Ko~evje"}, true, "around the protected", email},
        // One odd value in 41: clearly YUSCII, the odd one converted too.
        {"names and a code", with(names, {"a[1"}), true, "40 of 41 values (97 %) look like YUSCII", {}},
        {"names, a code and an address", with(names, {"a[1", "info@kovac.si"}), true,
         "around the protected e-mail addresses", email},
        {"partly converted names", with(names, {"Kova\xE8 d.o.o., Ko~evje"}), true, "look like YUSCII", {}},
        // Code with a few words that happen to fit the case rule.
        {"header lines",
         {"int a[i];", "#define X ~0", "`foo' is obsolete", "Kova~", "x^2", "f(@p)", "a | b"},
         false,
         "under the 95 %",
         {}},
        {"codes", {"A[1", "X]12"}, false, "only 0 of 2 values", {}},
        // Codes glued to digits or signs go with the column's other values.
        {"names and glued codes", with(names, {"OB^+1", "OB^1", "_Pove`i"}), true, "it looks like YUSCII", {}},
        {"a code beside code", {"OB^+1", "a[1", "Kova~"}, false, "only 1 of 3 values", {}},
        {"addresses and a code", {"info@kovac.si", "A[1"}, false, "only 0 of 1 values", {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.column);
        const Verdict v = summaryOf(c.values).verdict();
        EXPECT_EQ(v.inRun, c.inRun);
        EXPECT_NE(v.runReason.find(c.reasonHas), std::string::npos) << v.runReason;
        EXPECT_EQ(v.protect, c.protect);
    }
}

TEST(ColumnSummary, CountsAndAFewExamplesPerClass)
{
    const std::string longNote = std::string(500, 'x') + " Kova~ " + std::string(500, 'y');
    // Eight values: five YUSCII (the long note among them), two e-mail values and one code.
    // Examples keep the first three YUSCII values in order. Spans are counted per address, so the
    // value with two addresses brings the email spans to three.
    const auto s = summaryOf({"Kova~", "^ampa", "@elezo", "\\uro", longNote, "info@kovac.si", "a@b.si, c@d.si", "A[1"});
    EXPECT_EQ(s.values(), 8);
    EXPECT_EQ(s.count(ValueClass::Yuscii), 5);
    EXPECT_EQ(s.count(ValueClass::Email), 2);
    EXPECT_EQ(s.count(ValueClass::Other), 1);
    EXPECT_EQ(s.count(ValueClass::Mixed), 0);
    EXPECT_EQ(s.examples(ValueClass::Yuscii), (std::vector<std::string>{"Kova~", "^ampa", "@elezo"}));
    EXPECT_EQ(s.examples(ValueClass::Other), (std::vector<std::string>{"A[1"}));
    EXPECT_EQ(s.spans(SpanKind::Email), 3);
    EXPECT_EQ(s.spans(SpanKind::Url), 0);
}

TEST(ColumnSummary, ExamplesAreDifferentValues)
{
    // Seven values are counted, but only the three distinct ones first seen are kept as examples;
    // Pre{ernova comes after the third and is not shown.
    const auto s = summaryOf({"Ra~un", "Ra~un", "Ko~evje", "Ra~un", "\\uro", "Ko~evje", "Pre{ernova"});
    EXPECT_EQ(s.count(ValueClass::Yuscii), 7);
    EXPECT_EQ(s.examples(ValueClass::Yuscii), (std::vector<std::string>{"Ra~un", "Ko~evje", "\\uro"}));
}

TEST(ColumnSummary, ALongExampleIsCutAroundWhatDecidedItsClass)
{
    // A long note of YUSCII with a sign at its end: the sign shows.
    const std::string note = "Dostava ~evljev " + std::string(200, '.') + " Konec @";
    // The note classes as Other. Its expected example is its last 60 bytes behind one \x85 byte,
    // so the cut is taken near the @ rather than near the first source character.
    const auto s = summaryOf({note});
    ASSERT_EQ(s.examples(ValueClass::Other).size(), 1u);
    EXPECT_EQ(s.examples(ValueClass::Other)[0], "\x85" + std::string(52, '.') + " Konec @");
}

TEST(ColumnSummary, ALongExampleIsCutAroundItsFirstSourceCharacter)
{
    const std::string value = std::string(500, 'x') + " Kova~ " + std::string(500, 'y');
    // The '~' is at 505 (500 x, a space, then Kova). The 20 kept bytes start at 500, five before
    // it, giving " Kova~ " and 13 y, with \x85 at each cut end.
    const std::string cut = exampleOf(value, value.find('~'), 20);
    EXPECT_EQ(cut, "\x85 Kova~ " + std::string(13, 'y') + "\x85");
    // A value no longer than 20 comes back whole, with no marker. A character at 0 keeps the first
    // 20 bytes and marks only the end that was cut.
    EXPECT_EQ(exampleOf("Kova~", 4, 20), "Kova~");
    EXPECT_EQ(exampleOf("~" + std::string(30, 'a'), 0, 20), "~" + std::string(19, 'a') + "\x85");
}

} // namespace
} // namespace cc::classify
