// Keys a conversion would make equal, told apart from keys that are equal
// already, with and without regard to letter case, over one and several
// key columns.

#include "classify/key_collisions.h"

#include <gtest/gtest.h>

namespace cc::classify {
namespace {

// Keys of one text column, converted with the default map's "[" only.
Key one(const std::string& v) { return {v}; }
Key converted(const std::string& v)
{
    std::string out = v;
    for (char& c : out)
        c = c == '[' ? '\x8A' : c == '{' ? '\x9A' : c;
    return {out};
}

TEST(KeyCollisions, WhatCollidesAndWhatDoesNot)
{
    struct Case {
        const char* name;
        std::vector<std::string> keys; // in row order
        long long collisions;
        bool ignoringCase; // of the first one
    };
    const Case cases[] = {
        {"a converted key meets an existing one",
         {"A[1", "A\x8A"
                 "1"},
         1,
         false},
        {"the existing one first",
         {"A\x8A"
          "1",
          "A[1"},
         1,
         false},
        {"two converted keys meet",
         {"A[1",
          "A\x8A"
          "1",
          "a{1"},
         2,
         false},
        {"equal only without regard to case",
         {"a{1", "A\x8A"
                 "1"},
         1,
         true},
        {"different after conversion too", {"A[1", "A[2", "A-1"}, 0, false},
        {"equal without case already, before any conversion", {"abc", "ABC"}, 0, false},
        // Read without trailing blanks, "A[1" and "A[1 " are the same key:
        // the database compares them after the run as it did before.
        {"equal as read, both converted", {"A[1", "A[1"}, 0, false},
        {"equal as read without regard to case, both converted", {"a[1", "A[1"}, 0, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        KeyCollisions k;
        for (const auto& key : c.keys)
            k.add(one(key), converted(key));
        EXPECT_EQ(k.count(), c.collisions);
        ASSERT_EQ(k.kept().size(), static_cast<std::size_t>(c.collisions));
        if (c.collisions > 0) {
            EXPECT_EQ(k.kept()[0].first, one(c.keys[0]));
            EXPECT_EQ(k.kept()[0].second, one(c.keys[1]));
            EXPECT_EQ(k.kept()[0].after, converted(c.keys[1]));
            EXPECT_EQ(k.kept()[0].ignoringCase, c.ignoringCase);
        }
    }
}

TEST(KeyCollisions, SeveralColumnsAndNulls)
{
    KeyCollisions k;
    const Key a{std::string("1"), std::string("A[")}, aAfter{std::string("1"), std::string("A\x8A")};
    const Key b{std::string("2"), std::string("A\x8A")}; // another first column: no collision
    const Key c{std::string("1"), std::string("A\x8A")};
    const Key nullA{std::nullopt, std::string("[")}, nullAAfter{std::nullopt, std::string("\x8A")};
    const Key emptyB{std::string(), std::string("\x8A")}; // empty is not NULL
    k.add(a, aAfter);
    k.add(b, b);
    k.add(nullA, nullAAfter);
    k.add(emptyB, emptyB);
    EXPECT_EQ(k.count(), 0);
    k.add(c, c);
    ASSERT_EQ(k.count(), 1);
    EXPECT_EQ(k.kept()[0].first, a);
    EXPECT_EQ(k.kept()[0].second, c);
}

TEST(KeyCollisions, AllAreCountedAFewAreKept)
{
    KeyCollisions k;
    for (int i = 0; i < 50; ++i) {
        const std::string n = std::to_string(i);
        k.add(one("A[" + n), converted("A[" + n));
        k.add(one("A\x8A" + n), converted("A\x8A" + n));
    }
    EXPECT_EQ(k.count(), 50);
    EXPECT_EQ(k.kept().size(), KeyCollisions::kKept);
    EXPECT_EQ(k.kept().back().first, one("A[19"));
}

} // namespace
} // namespace cc::classify
