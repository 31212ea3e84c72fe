// The span finder: which parts of a value are e-mail addresses, URLs, paths
// and markup, each shape in a table of cases, and how overlapping shapes
// are settled.

#include "classify/spans.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace cc::classify {
namespace {

using Found = std::vector<std::pair<std::string, std::string>>; // kind, text

Found found(std::string_view value, SpanKinds kinds = SpanKinds::all())
{
    Found out;
    for (const Span& s : findSpans(value, kinds))
        out.emplace_back(kindName(s.kind), std::string(value.substr(s.begin, s.end - s.begin)));
    return out;
}

// The bytes the default map changes.
ByteSet yusciiSigns()
{
    ByteSet signs{};
    for (unsigned char c : std::string("^@[]\\~`{}|"))
        signs[c] = true;
    return signs;
}

// Asked only for the spans that hold a sign, the finder gives exactly the
// spans it finds otherwise that hold one, boundaries and all (it leaves
// the others out while it looks, so a long value never holds them all).
void expectHoldingTheSame(std::string_view value, SpanKinds kinds = SpanKinds::all())
{
    const ByteSet signs = yusciiSigns();
    Spans expected;
    for (const Span& s : findSpans(value, kinds))
        for (std::size_t k = s.begin; k < s.end; ++k)
            if (signs[static_cast<unsigned char>(value[k])]) {
                expected.push_back(s);
                break;
            }
    EXPECT_EQ(findSpans(value, kinds, signs), expected) << value;
}

struct Case {
    std::string value;
    Found spans;
};

void expectAll(const std::vector<Case>& cases)
{
    for (const auto& c : cases) {
        EXPECT_EQ(found(c.value), c.spans) << c.value;
        expectHoldingTheSame(c.value);
    }
}

TEST(Spans, EmailAddresses)
{
    expectAll({
        {"info@kovac.si", {{"email", "info@kovac.si"}}},
        {"Pi{ite na info@kovac.si.", {{"email", "info@kovac.si"}}},
        {"Janez Novak <janez.novak@siol.net>", {{"email", "janez.novak@siol.net"}}},
        {"prodaja@kovac.si; racuni@kovac.si", {{"email", "prodaja@kovac.si"}, {"email", "racuni@kovac.si"}}},
        {"ana.sustar+trelun@gmail.com", {{"email", "ana.sustar+trelun@gmail.com"}}},
        {"mailto:info@kovac.si", {{"email", "mailto:info@kovac.si"}}},
        {"d.knezevic@zg.t-com.hr", {{"email", "d.knezevic@zg.t-com.hr"}}},
        // "@" as Ž: no local part, no domain, or a domain without a
        // top-level part of letters.
        {"@ELEZNINA Novak", {}},
        {"KNE@EVI] s.p.", {}},
        {"DRU@BA D.O.O.", {}},
        {"x@kovac", {}},
        {"x@kovac.s1", {}},
        {"x@-kovac.si", {}},
        {"50 @ 3,20 EUR", {}},
    });
}

TEST(Spans, Urls)
{
    expectAll({
        {"http://www.kovac.si/~ana/cenik.html", {{"url", "http://www.kovac.si/~ana/cenik.html"}}},
        {"(glej http://x.si/~a)", {{"url", "http://x.si/~a"}}},
        {"https://api.trelun.si/v1/partnerji/{id}", {{"url", "https://api.trelun.si/v1/partnerji/{id}"}}},
        {"www.kovac.si/~ana, hvala", {{"url", "www.kovac.si/~ana"}}},
        {"HTTP://WWW.ZITO.SI/~PRODAJA", {{"url", "HTTP://WWW.ZITO.SI/~PRODAJA"}}},
        {"\"http://x.si/~a\"", {{"url", "http://x.si/~a"}}},
        // An address inside a URL is the URL's; JSON-like text too.
        {"ftp://ana@ftp.kovac.si/izvoz/", {{"url", "ftp://ana@ftp.kovac.si/izvoz/"}}},
        {"http://x.si/?kat[]=mleko", {{"url", "http://x.si/?kat[]=mleko"}}},
        {"www.x", {}},
        {"Kova~ d.o.o. http:", {}},
        // Any scheme "scheme://" is a URL, and an address inside it is the URL's.
        {"git://anongit.example.org/~ana/repo", {{"url", "git://anongit.example.org/~ana/repo"}}},
        {"git+ssh://ana@git.example.org/~ana/repo", {{"url", "git+ssh://ana@git.example.org/~ana/repo"}}},
        {"(ssh://ana@host.si/pot)", {{"url", "ssh://ana@host.si/pot"}}},
        {"svn+ssh://ana@svn.kovac.si/~trunk", {{"url", "svn+ssh://ana@svn.kovac.si/~trunk"}}},
        {"cvs://:pserver:anoncvs@sources.example.com:/cvs/src",
         {{"url", "cvs://:pserver:anoncvs@sources.example.com:/cvs/src"}}},
        // A drive letter is no scheme, nor the tail of a longer name.
        {"C://~temp", {{"path", "C://~temp"}}},
        {"1git://~a", {}},
        {"Kova~ ://", {}},
    });
}

TEST(Spans, CodeWhoseSignsAreStructure)
{
    expectAll({
        // LaTeX: commands, their braces and optional arguments; the text stays open.
        {"\\section{Uvod}", {{"markup", "\\section"}, {"markup", "{"}, {"markup", "}"}}},
        {"\\usepackage[utf8]{inputenc}",
         {{"markup", "\\usepackage"}, {"markup", "["}, {"markup", "]"}, {"markup", "{"}, {"markup", "}"}}},
        {"\\def\\x{\\ref{a}}",
         {{"markup", "\\def"},
          {"markup", "\\x"},
          {"markup", "{"},
          {"markup", "\\ref"},
          {"markup", "{"},
          {"markup", "}"},
          {"markup", "}"}}},
        // A backslash before letters alone is no command: Đ, or a path.
        {"\\uro Novak", {}},
        // Markdown: a link's brackets and target, references, footnotes,
        // escapes, code spans and handles; a table's pipes.
        {"[Uvod](uvod.md)", {{"markup", "["}, {"markup", "](uvod.md)"}}},
        {"glej [Kova~][ref]", {{"markup", "["}, {"markup", "][ref]"}}},
        {"* \\[[`01ba`](https://x.si/c)] - popravek",
         {{"markup", "\\["},
          {"markup", "["},
          {"markup", "`01ba`"},
          {"markup", "]("},
          {"url", "https://x.si/c"},
          {"markup", ")"},
          {"markup", "]"}}},
        {"| a | b |", {{"markup", "|"}, {"markup", "|"}, {"markup", "|"}}},
        {"| `a|b` | @nodejs/gyp |",
         {{"markup", "|"}, {"markup", "`a|b`"}, {"markup", "|"}, {"markup", "@nodejs/gyp"}, {"markup", "|"}}},
        {"| 4.18[^1] | x |", {{"markup", "|"}, {"markup", "[^1]"}, {"markup", "|"}, {"markup", "|"}}},
        // No link, no table: a pipe is đ.
        {"|ak in |uro", {}},
        {"a | b", {}},
    });
}

TEST(Spans, Paths)
{
    expectAll({
        {R"(C:\Trelun\data\partnerji.dbf)", {{"path", R"(C:\Trelun\data\partnerji.dbf)"}}},
        {R"(C:\Program Files\Trelun\trelun.exe)", {{"path", R"(C:\Program Files\Trelun\trelun.exe)"}}},
        {R"(Datoteka: C:\Izvoz\cenik.txt.)", {{"path", R"(C:\Izvoz\cenik.txt)"}}},
        {R"(C:\Trelun\data glej \uro)", {{"path", R"(C:\Trelun\data)"}}},
        {R"(\\streznik\skupno\cenik.xls, hvala)", {{"path", R"(\\streznik\skupno\cenik.xls)"}}},
        {R"(\\192.168.1.10\backup$\trelun)", {{"path", R"(\\192.168.1.10\backup$\trelun)"}}},
        {R"(dir\file.ext)", {{"path", R"(dir\file.ext)"}}},
        {R"(Ra~uni\2003\jan.xls)", {{"path", R"(Ra~uni\2003\jan.xls)"}}},
        {R"(TRELUN\DATA\ARTIKLI.DBF)", {{"path", R"(TRELUN\DATA\ARTIKLI.DBF)"}}},
        {R"(..\data\cenik.xls)", {{"path", R"(..\data\cenik.xls)"}}},
        {R"(%APPDATA%\Trelun\nastavitve.ini)", {{"path", R"(%APPDATA%\Trelun\nastavitve.ini)"}}},
        {R"((izvoz\partnerji.csv))", {{"path", R"(izvoz\partnerji.csv)"}}},
        // "\" as Đ: at the start of a word, or among capitals.
        {R"(\uro Kne`evi})", {}},
        {R"(Pekarna \urovi})", {}},
        {R"(\OR\EVI] MILAN)", {}},
        {R"(KNE\EVI])", {}},
        {R"(DATA\IZVOZ)", {}},
    });
}

TEST(Spans, MarkupKeepsItsStructureAndLeavesItsText)
{
    expectAll({
        {"[1]", {{"markup", "["}, {"markup", "]"}}},
        {"Glej [opomba] spodaj", {{"markup", "["}, {"markup", "]"}}},
        {"[OK]", {{"markup", "["}, {"markup", "]"}}},
        {"{ime}", {{"markup", "{ime}"}}},
        {"{0:N2} EUR", {{"markup", "{0:N2}"}}},
        {"{{naziv}}", {{"markup", "{{"}, {"markup", "}}"}}},
        {R"(<a href="x">Kova~</a>)", {{"markup", R"(<a href="x">)"}, {"markup", "</a>"}}},
        {R"({"naziv":"Kova~","id":1})", {{"markup", R"({"naziv":")"}, {"markup", R"(","id":1})"}}},
        {R"({"p":"a\"b~"})", {{"markup", R"({"p":")"}, {"markup", R"(\")"}, {"markup", R"("})"}}},
        {R"(["Ljubljana","Maribor"])", {{"markup", R"([")"}, {"markup", R"(",")"}, {"markup", R"("])"}}},
        // Brackets and braces as letters: a surname of capitals, Bašić, Škofja.
        {"[IMI] Ante", {}},
        {"MI[I] IVAN", {}},
        {"Ba{i} Ivan", {}},
        {"[kofja Loka", {}},
        {"{kola", {}},
        {"a < b > c", {}},
        {R"({"a":})", {}},
    });
}

TEST(Spans, TheStrongerShapeWinsWhereShapesOverlap)
{
    expectAll({
        {R"(<a href="http://x.si/~a">)", {{"markup", R"(<a href=")"}, {"url", "http://x.si/~a"}, {"markup", R"(">)"}}},
        {"[info@kovac.si]", {{"markup", "["}, {"email", "info@kovac.si"}, {"markup", "]"}}},
        {R"({"pot":"C:\\Trelun","web":"http://a.si/~b"})",
         {{"markup", R"({"pot":")"},
          {"path", R"(C:\\Trelun)"},
          {"markup", R"(","web":")"},
          {"url", "http://a.si/~b"},
          {"markup", R"("})"}}},
    });
}

TEST(Spans, OnlyTheKindsAskedForAreKeptButEveryKindIsLookedFor)
{
    const std::string v = "http://ana@x.si/~a, info@kovac.si, C:\\x\\y.txt";
    EXPECT_EQ(found(v, {SpanKind::Email}), (Found{{"email", "info@kovac.si"}}));
    EXPECT_EQ(found(v, {SpanKind::Url, SpanKind::Path}),
              (Found{{"url", "http://ana@x.si/~a"}, {"path", "C:\\x\\y.txt"}}));
    EXPECT_EQ(found(v, {}), Found{});
}

TEST(Spans, DeepNestingLongRunsOfSignsAndNulBytes)
{
    // Nesting deeper than JSON's limit is not taken for JSON: only the
    // innermost 32 levels are. Long runs of signs find nothing.
    auto nested = [](int levels) {
        std::string s;
        for (int i = 0; i < levels; ++i)
            s += "{\"a\":";
        return s + "1" + std::string(levels, '}');
    };
    EXPECT_EQ(found(nested(10000)), (Found{{"markup", nested(32)}}));
    EXPECT_EQ(found(std::string(40000, '[') + "1" + std::string(40000, ']')),
              (Found{{"markup", "["}, {"markup", "]"}}));
    EXPECT_EQ(found(std::string(40000, '@')), Found{});
    EXPECT_EQ(found(std::string(40000, '\\')), Found{});
    EXPECT_EQ(found(std::string(1, '\0') + "[" + std::string(1, '\0') + "]"),
              (Found{{"markup", "["}, {"markup", "]"}}));
}

TEST(Spans, OnlyThoseHoldingASignWhereTagsJoinOrLieAcrossOtherShapes)
{
    for (const char* v : {
             // A tag without a sign joined to one with it: the joined span.
             R"(Kova~ </p><a title="x~y">)",
             R"(<p></p><b>|</b>)",
             // Markup across a URL or JSON without a sign keeps its parts.
             R"(<a href="http://x.si/a" title="~">)",
             R"(<div data='{"a":"b"}' title="~">)",
             R"(<div data='{"a":"b~"}'>)",
             R"([{"a":"š~"}] {ime~} {{x}} [1~])",
             "",
         }) {
        expectHoldingTheSame(v);
        expectHoldingTheSame(v, {SpanKind::Markup});
        expectHoldingTheSame(v, {SpanKind::Url});
    }
}

} // namespace
} // namespace cc::classify
