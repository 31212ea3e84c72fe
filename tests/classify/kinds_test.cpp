// The --protect kinds by name, and lists of them.

#include "classify/kinds.h"

#include <gtest/gtest.h>

#include <stdexcept>

namespace cc::classify {
namespace {

TEST(Kinds, ListsOfNames)
{
    struct Case {
        const char* list;
        SpanKinds kinds;
        const char* normal;
    };
    // Each case gives a list as typed, the set it parses to, and the list kindList writes back.
    // Duplicates fold into one kind, and the order given becomes email, url, path, markup.
    const Case cases[] = {
        {"email", {SpanKind::Email}, "email"},
        {"url,email", {SpanKind::Email, SpanKind::Url}, "email,url"},
        {"path,path", {SpanKind::Path}, "path"},
        {"markup,path,url,email", SpanKinds::all(), "email,url,path,markup"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.list);
        EXPECT_EQ(parseKinds(c.list), c.kinds);
        EXPECT_EQ(kindList(c.kinds), c.normal);
    }
}

TEST(Kinds, AnUnknownOrEmptyNameIsRefusedByName)
{
    // A misspelt, capitalised or empty name is refused, as is a stray comma or a blank after one.
    // The message must say "unknown kind" and list the four names.
    for (const char* bad : {"", "mail", "email,", ",email", "Email", "email, url"}) {
        SCOPED_TRACE(bad);
        try {
            parseKinds(bad);
            // Reached only if parseKinds returned instead of throwing.
            ADD_FAILURE() << "accepted";
        } catch (const std::invalid_argument& e) {
            EXPECT_NE(std::string(e.what()).find("unknown kind"), std::string::npos) << e.what();
            EXPECT_NE(std::string(e.what()).find("email, url, path and markup"), std::string::npos);
        }
    }
}

} // namespace
} // namespace cc::classify
