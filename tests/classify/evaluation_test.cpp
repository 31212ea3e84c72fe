// The classifier measured on the labelled sample (sample.txt): per class how
// many values it gets right, printed with every miss, and held above a
// floor per class. The sample was written by the people who wrote the
// rules, so the figures flatter the classifier on unseen data; the floors
// guard against a change that makes it worse, and say how wrong it may be.

#include "classify/value_class.h"
#include "tests/classify/sample.h"
#include "text/cp1250.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <iostream>
#include <map>

namespace cc::test {
namespace {

using classify::ValueClass;

// The least share of each class the classifier must get right, in percent.
// A protected kind taken for YUSCII is converted by a run and spoiled, a
// value of YUSCII taken for anything else only asks for a look; the floors
// follow that cost and how varied each shape is.
const std::map<ValueClass, int> kFloors = {
    // The bulk of any Trelun database: each miss is a review, not a loss.
    // Misses known: a small letter's sign in capitals ("MLE~NI"), a word
    // glued to digits.
    {ValueClass::Yuscii, 95},
    // One fixed shape; a miss turns "@" into "Ž".
    {ValueClass::Email, 95},
    // URLs without a scheme or "www." ("kovac.si/~ana") read as words.
    {ValueClass::Url, 90},
    // A path of capitals without an extension ("DATA\IZVOZ") or a single
    // rooted name ("\izpisi") reads like a word with Đ: the shapes overlap.
    {ValueClass::Path, 85},
    // A single word of capitals in brackets ("[URL]") may be a surname
    // (ŠIMIĆ is "[IMI]"), and is taken for one.
    {ValueClass::Markup, 90},
    {ValueClass::Mixed, 90},
    // A crisp rule: a target letter beside a source character.
    {ValueClass::Converted, 95},
    // Signs beside capitals ("A]B]C", "^C") look like a word of capitals.
    {ValueClass::Other, 85},
};

// Of the values whose signs are no letters (e-mail addresses, URLs, paths,
// markup, mixed), at most this share may be taken for plain YUSCII: those
// are the values a run, following the scan, would spoil without a warning.
constexpr int kMostSpoiledPercent = 5;

bool protectedKind(ValueClass c)
{
    return c != ValueClass::Yuscii && c != ValueClass::Converted && c != ValueClass::Other;
}

TEST(ClassifierEvaluation, EveryClassStaysAboveItsFloor)
{
    const auto sample = readSample();
    const classify::Classifier classifier(yusciiMap());
    std::map<ValueClass, int> right, total;
    int protectedValues = 0, takenForYuscii = 0;
    std::string misses;
    for (const auto& v : sample) {
        ASSERT_TRUE(yusciiMap().changes(v.value)) << "sample line " << v.line << " holds no source character";
        const ValueClass got = classifier.classify(v.value).valueClass;
        ++total[v.label];
        if (got == v.label)
            ++right[v.label];
        else
            misses += "  line " + std::to_string(v.line) + ": " + classify::className(v.label) + " taken for "
                      + classify::className(got) + ": " + text::toUtf8(v.value) + "\n";
        if (protectedKind(v.label)) {
            ++protectedValues;
            takenForYuscii += got == ValueClass::Yuscii;
        }
    }

    std::cout << "class      right   of  share  floor\n";
    for (ValueClass c : classify::kAllClasses) {
        SCOPED_TRACE(classify::className(c));
        ASSERT_GT(total[c], 0) << "the sample has no value of this class";
        const double share = 100.0 * right[c] / total[c];
        char row[80];
        std::snprintf(row, sizeof row, "%-9s %6d %4d %5.1f%%  %3d%%\n", classify::className(c), right[c], total[c],
                      share, kFloors.at(c));
        std::cout << row;
        EXPECT_GE(share, kFloors.at(c));
    }
    const double spoiled = 100.0 * takenForYuscii / protectedValues;
    std::cout << "protected kinds taken for YUSCII: " << takenForYuscii << " of " << protectedValues << "\n"
              << "misses:\n"
              << misses;
    EXPECT_LE(spoiled, kMostSpoiledPercent);
}

} // namespace
} // namespace cc::test
