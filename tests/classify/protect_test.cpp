// Converting around protected spans: what is kept, what is converted, how
// many spans the protection kept; and, over the whole sample and every
// choice of kinds, that nothing but a kept or mapped byte comes out.

#include "classify/protect.h"
#include "tests/classify/sample.h"

#include <gtest/gtest.h>

namespace cc::classify {
namespace {

using test::yusciiMap;

TEST(ConvertProtected, KeepsTheProtectedKindsAndConvertsTheRest)
{
    struct Case {
        std::string value;
        SpanKinds kinds;
        std::string expected;
        std::size_t kept;
    };
    const SpanKinds none, email{SpanKind::Email}, url{SpanKind::Url}, path{SpanKind::Path}, markup{SpanKind::Markup};
    const Case cases[] = {
        {"Kontakt: info@kovac.si, Kova~ d.o.o.", email, "Kontakt: info@kovac.si, Kova\xE8 d.o.o.", 1},
        {"Kontakt: info@kovac.si, Kova~ d.o.o.", none, "Kontakt: info\x8Ekovac.si, Kova\xE8 d.o.o.", 0},
        {"Kontakt: info@kovac.si, Kova~ d.o.o.", url | path | markup, "Kontakt: info\x8Ekovac.si, Kova\xE8 d.o.o.", 0},
        {"Pla~ilo, glej http://x.si/~a", email,
         "Pla\xE8ilo, glej http://x.si/\xE8"
         "a",
         0},
        {"Pla~ilo, glej http://x.si/~a", url, "Pla\xE8ilo, glej http://x.si/~a", 1},
        {R"(C:\Ra~uni\x.xls za \uro)", path, "C:\\Ra~uni\\x.xls za \xD0uro", 1},
        {R"({"naziv":"Kova~"})", markup, "{\"naziv\":\"Kova\xE8\"}", 2},
        {"[1] Pla~ano", markup,
         "[1] Pla\xE8"
         "ano",
         2},
        {"a@b.si, c@d.si, \\uro", email, "a@b.si, c@d.si, \xD0uro", 2},
        // Bracketed capitals beside tags, signs between tags and CSS stay
        // as they are with markup; the text between tags is converted.
        {"<td>[E]</td><td>Pla~ano</td>", markup,
         "<td>[E]</td><td>Pla\xE8"
         "ano</td>",
         2},
        {"<kbd>[ENTER]</kbd> potrdi", markup, "<kbd>[ENTER]</kbd> potrdi", 2},
        {"<a>Ko~evje</a>|<a>@alec</a>", markup,
         "<a>Ko\xE8"
         "evje</a>|<a>\x8E"
         "alec</a>",
         1},
        {"kbd {font-style: oblique} ~", markup, "kbd {font-style: oblique} \xE8", 1},
        // A span without a source character keeps nothing that would change.
        {"http://x.si Kova~", url, "http://x.si Kova\xE8", 0},
        {"Ljubljana", SpanKinds::all(), "Ljubljana", 0},
        {"", SpanKinds::all(), "", 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.value + " / " + kindList(c.kinds));
        std::string out = "room from before";
        EXPECT_EQ(convertProtected(yusciiMap(), c.value, c.kinds, out), c.kept);
        EXPECT_EQ(out, c.expected);
    }
}

TEST(ConvertProtected, EveryByteIsKeptOrMappedAndProtectionOnlyKeeps)
{
    // Each choice of kinds, from none to all four.
    std::vector<SpanKinds> choices;
    for (unsigned bits = 0; bits < 16; ++bits) {
        SpanKinds k;
        for (std::size_t i = 0; i < kAllKinds.size(); ++i)
            if (bits & (1u << i))
                k.add(kAllKinds[i]);
        choices.push_back(k);
    }
    const auto& map = yusciiMap();
    for (const auto& v : test::readSample()) {
        const std::string all = map.convert(v.value);
        for (const SpanKinds& kinds : choices) {
            std::string out;
            convertProtected(map, v.value, kinds, out);
            ASSERT_EQ(out.size(), v.value.size()) << v.line;
            for (std::size_t k = 0; k < out.size(); ++k)
                ASSERT_TRUE(out[k] == v.value[k] || out[k] == all[k]) << "line " << v.line << " byte " << k;
            // A byte a span of some kind keeps is kept whenever that kind is
            // protected, whatever else is: the kinds do not interfere.
            for (SpanKind kind : kAllKinds) {
                if (!kinds.has(kind))
                    continue;
                std::string alone;
                convertProtected(map, v.value, {kind}, alone);
                for (std::size_t k = 0; k < out.size(); ++k) {
                    if (alone[k] == v.value[k]) {
                        ASSERT_EQ(out[k], v.value[k]) << "line " << v.line << " byte " << k;
                    }
                }
            }
        }
        std::string none;
        convertProtected(map, v.value, {}, none);
        EXPECT_EQ(none, all) << v.line; // nothing protected: the plain map
    }
}

} // namespace
} // namespace cc::classify
