// The runner's scan without a database: its options, what it shows of a
// column and of colliding keys, the options it suggests, and its part of
// the JSON report.

#include "cli/options.h"
#include "cli/report.h"
#include "cli/scan_report.h"
#include "convert/charmap.h"
#include "tests/cli/json_reader.h"
#include "tests/support/yuscii.h"

#include <gtest/gtest.h>

namespace cc::cli {
namespace {

using Args = std::vector<std::string>;

TEST(ScanOptions, DictionariesAreGivenForAScanOrTurnedOff)
{
    // --dictionary may be repeated; each path is kept as given, in the order given, and turning
    // dictionaries off stays false unless --no-dictionaries is passed.
    const Options o = parseOptions({"--dsn", "D", "--scan", "--dictionary", "/a/sl_SI", "--dictionary", "b.dic"});
    EXPECT_EQ(o.dictionaries, (Args{"/a/sl_SI", "b.dic"}));
    EXPECT_FALSE(o.noDictionaries);
    EXPECT_TRUE(parseOptions({"--dsn", "D", "--scan", "--no-dictionaries"}).noDictionaries);
    // Each entry pairs an argument list with a phrase that parseOptions's UsageError message must
    // contain: dictionary options without --scan, an empty dictionary path, and dictionaries both
    // given and turned off.
    const std::pair<Args, std::string> wrong[] = {
        {{"--dsn", "D", "--dictionary", "x"}, "--dictionary goes only with --scan"},
        {{"--dsn", "D", "--dry-run", "--no-dictionaries"}, "--no-dictionaries goes only with --scan"},
        {{"--dsn", "D", "--scan", "--dictionary", ""}, "--dictionary needs a dictionary's file"},
        {{"--dsn", "D", "--scan", "--dictionary", "x", "--no-dictionaries"}, "do not go together"},
    };
    for (const auto& [args, message] : wrong) {
        // The trace prints the argument list, so a failure names the case that broke.
        SCOPED_TRACE(testing::PrintToString(args));
        try {
            parseOptions(args);
            // Reached only when parseOptions returns, so a combination that parses without error
            // fails here instead of passing silently.
            ADD_FAILURE() << "no usage error";
        } catch (const UsageError& e) {
            // The phrase may appear anywhere in the message, so wording around it can change
            // without breaking the test.
            EXPECT_NE(std::string(e.what()).find(message), std::string::npos) << e.what();
        }
    }
}

TEST(ScanOptions, ScanIsADryRunAndProtectTakesAListOfKinds)
{
    struct Case {
        Args args;
        bool scan, dryRun;
        classify::SpanKinds protect;
    };
    // --scan always sets dryRun, with or without --dry-run, and wherever --protect stands;
    // --protect takes a comma-separated list of span kinds, while --dry-run alone leaves scan off.
    const Case cases[] = {
        {{"--dsn", "D"}, false, false, {}},
        {{"--dsn", "D", "--scan"}, true, true, {}},
        {{"--dsn", "D", "--scan", "--dry-run"}, true, true, {}},
        {{"--dsn", "D", "--protect", "email"}, false, false, {classify::SpanKind::Email}},
        {{"--dsn", "D", "--dry-run", "--protect", "url,path"},
         false,
         true,
         {classify::SpanKind::Url, classify::SpanKind::Path}},
        {{"--dsn", "D", "--protect", "markup", "--scan"}, true, true, {classify::SpanKind::Markup}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.args));
        const Options o = parseOptions(c.args);
        EXPECT_EQ(o.scan, c.scan);
        EXPECT_EQ(o.dryRun, c.dryRun);
        EXPECT_EQ(o.protect, c.protect);
    }
}

// A scanned column of the given values, classified with the default map.
ColumnStats scanned(const std::string& name, const std::vector<std::string>& values, classify::SpanKinds protect = {})
{
    // Both are static, so every call shares one classifier built once from test::yusciiChars and
    // test::windows1250Letters.
    static const convert::CharMap map(test::yusciiChars, test::windows1250Letters);
    static const classify::Classifier classifier(map);
    ColumnStats c;
    c.name = name;
    // Emplacing the optional scan, with the kinds to protect, is what marks the column as scanned;
    // the JSON test resets it to make a column show no scan.
    c.scan.emplace(protect);
    for (const auto& v : values)
        c.scan->add(v, classifier.classify(v));
    return c;
}

// Two tables: one with a column of names, one of email addresses only, and one mixing text with an
// address; the other with a file path column and a column mixing a URL and a name.
RunStats shop()
{
    RunStats s;
    // Scan implies a dry run, as parseOptions sets it.
    s.scan = s.dryRun = true;
    TableStats partners;
    partners.name = "partnerji";
    partners.status = TableStatus::Done;
    partners.columns = {scanned("naziv", {"Kova~ d.o.o.", "Mesarija ^ampa"}),
                        scanned("eposta", {"info@kovac.si", "prodaja@kovac.si"}),
                        scanned("opomba", {"Pla~ilo, glej info@kovac.si", "Ko~evje"})};
    TableStats notes;
    // The name holds a space and a non-ASCII byte, so suggestions must convert it and command
    // lines must quote it.
    notes.name = "zapiski z\xE8"; // a name to quote
    notes.status = TableStatus::Done;
    notes.columns = {scanned("pot do datoteke", {"C:\\x\\y.txt"}), scanned("povezava", {"http://x.si/~a", "Ko~evje"})};
    s.tables = {partners, notes};
    return s;
}

TEST(ScanReport, SuggestedOptionsExcludeAndProtectWhatTheVerdictsSay)
{
    RunStats s = shop();
    // Names passed as the second argument come first as their own --exclude; the email-only and
    // path columns are excluded, and the kinds found in kept columns are to be protected.
    EXPECT_EQ(suggestedOptions(s, {"dnevnik"}),
              (Args{"--exclude", "dnevnik", "--exclude", "partnerji.eposta", "--exclude",
                    "zapiski z\xC4\x8D.pot do datoteke", "--protect", "email,url"}));
    // Kinds already protected stay in the suggestion.
    s.protect = {classify::SpanKind::Markup};
    // Kinds already protected are appended after the kinds the scan found.
    EXPECT_EQ(suggestedOptions(s, {}).back(), "email,url,markup");
    // A column the scan cannot call YUSCII is left out, one that is clearly
    // YUSCII despite an odd value stays in.
    s.tables[0].columns.push_back(scanned("sifra", {"A[1", "X]12", "Kova~"}));
    std::vector<std::string> names(30, "Ko~evje");
    names.push_back("x^2");
    // 30 of 31 values look like YUSCII, about 96.8 %, above the 95 % threshold named in the column
    // lines below, so this column stays in despite "x^2".
    s.tables[0].columns.push_back(scanned("kraj", names));
    EXPECT_EQ(suggestedOptions(s, {}),
              (Args{"--exclude", "partnerji.eposta", "--exclude", "partnerji.sifra", "--exclude",
                    "zapiski z\xC4\x8D.pot do datoteke", "--protect", "email,url,markup"}));
    // Nothing to suggest.
    RunStats clean;
    // A single table with one YUSCII column leaves nothing to exclude or protect, so the
    // suggestion is empty.
    clean.tables = {TableStats{}};
    clean.tables[0].columns = {scanned("naziv", {"Kova~"})};
    EXPECT_EQ(suggestedOptions(clean, {}), Args{});
}

TEST(ScanReport, ACommandLineReadyToPaste)
{
#ifdef _WIN32
    // Quoting follows the platform's shell: double quotes on Windows, single quotes elsewhere, and
    // only for arguments that need them.
    const std::string spaced = "\"zapiski z\xC4\x8D.pot\"";
#else
    const std::string spaced = "'zapiski z\xC4\x8D.pot'";
#endif
    EXPECT_EQ(commandLine(
                  {"--exclude", "partnerji.eposta", "--exclude", "zapiski z\xC4\x8D.pot", "--protect", "email,url"}),
              "--exclude partnerji.eposta --exclude " + spaced + " --protect email,url");
#ifndef _WIN32
    // A single quote inside closes the quoting, is escaped and reopens it; $HOME is quoted so that
    // the shell does not expand it; an empty argument becomes '' so that it is not lost.
    EXPECT_EQ(commandLine({"it's", "$HOME", ""}), "'it'\\''s' '$HOME' ''");
#endif
}

TEST(ScanReport, AColumnShowsItsVerdictCountsAndExamples)
{
    // Four values with a source character: one mixed, two YUSCII duplicates, and one that fits no
    // rule and ends in CR LF.
    ColumnStats c = scanned("opomba", {"Pla~ilo, glej info@kovac.si", "Ko~evje", "Ko~evje", "a[1\r\n"});
    c.protectedSpans = 1;
    // The counts give 2 yuscii plus 1 mixed, which makes the 3 of 4 (75 %) that look like YUSCII,
    // under 95 %, so the column is left out; each class shows its count and one example, with
    // control characters made visible.
    EXPECT_EQ(
        scanColumnLines("dokumenti", c),
        (std::vector<std::string>{
            "  opomba: review: 1 value fits no rule (signs, codes or typing errors?) of 4 values with a source "
            "character: check the examples",
            "    left out (--exclude dokumenti.opomba): only 3 of 4 values (75 %) look like YUSCII, under the 95 % "
            "the scan needs to call it YUSCII; to convert it anyway, drop --exclude dokumenti.opomba from the line",
            "    yuscii (2): \"Ko~evje\"",
            "    mixed (1): \"Pla~ilo, glej info@kovac.si\"",
            "    other (1): \"a[1\xE2\x90\x8D\xE2\x90\x8A\"",
            "    protected spans kept: 1",
        }));
}

TEST(ScanReport, AColumnInTheRunSaysHowToLeaveItOut)
{
#ifdef _WIN32
    const std::string quotedName = "\"zapiski z.naziv\"";
#else
    const std::string quotedName = "'zapiski z.naziv'";
#endif
    // One YUSCII value puts the column in the run, and the second line tells how to leave it out,
    // quoting table.column because of the space.
    const auto lines = scanColumnLines("zapiski z", scanned("naziv", {"Kova~ d.o.o."}));
    ASSERT_GE(lines.size(), 2u);
    EXPECT_EQ(lines[1], "    in the run: it looks like YUSCII; to leave it out, add --exclude " + quotedName);
}

TEST(ScanReport, CollidingKeysAreShownWithAndWithoutCase)
{
    TableStats t;
    t.keyColumns = {"sifra"};
    // Without an emplaced collision set the keys were not scanned, so no lines are shown.
    EXPECT_EQ(collisionLines(t), std::vector<std::string>{}); // not scanned
    t.collisions.emplace();
    // Each add takes a key's values before and after conversion; this pair and the next share a
    // converted key, and the third matches them only when letter case is ignored.
    t.collisions->add({std::string("A[1")}, {std::string("A\x8A"
                                                         "1")});
    t.collisions->add({std::string("A\x8A"
                                   "1")},
                      {std::string("A\x8A"
                                   "1")});
    t.collisions->add({std::string("a{1")}, {std::string("a\x9A"
                                                         "1")});
    const auto lines = collisionLines(t);
    ASSERT_EQ(lines.size(), 3u);
    // Only the header's key columns and count are checked, not the rest of its wording.
    EXPECT_NE(lines[0].find("(sifra): 2;"), std::string::npos) << lines[0];
    EXPECT_EQ(lines[1], "    \"A[1\" and \"A\xC5\xA0"
                        "1\" both become \"A\xC5\xA0"
                        "1\"");
    // The case-insensitive line is checked by prefix only.
    EXPECT_EQ(lines[2].rfind("    \"A[1\" and \"a{1\" are equal once converted if letter case is ignored", 0), 0u)
        << lines[2];
}

TEST(ScanReport, TheJsonReportHoldsTheScan)
{
    RunStats s = shop();
    s.protect = {classify::SpanKind::Path};
    s.suggestedOptions = {"--exclude", "partnerji.eposta"};
    s.tables[0].keyColumns = {"sifra"};
    s.tables[0].collisions.emplace();
    s.tables[0].collisions->add({std::string("A[1")}, {std::string("A\x8A"
                                                                   "1")});
    s.tables[0].collisions->add({std::string("A\x8A"
                                             "1")},
                                {std::string("A\x8A"
                                             "1")});
    // The report is parsed back as JSON, so the test checks fields and does not depend on
    // formatting.
    const auto r = test::parseJson(reportJson(s));
    EXPECT_EQ(r["mode"].get<std::string>(), "scan");
    EXPECT_EQ(r["protect"][0].get<std::string>(), "path");
    EXPECT_NE(r["heuristic"].get<std::string>().find("heuristic"), std::string::npos);
    EXPECT_EQ(r["suggestedOptions"][1].get<std::string>(), "partnerji.eposta");
    const auto& partners = r["tables"][0];
    const auto& email = partners["columns"][1];
    EXPECT_EQ(email["column"].get<std::string>(), "eposta");
    // No value in the email column looks like YUSCII, so its verdict is exclude, and both values
    // count in the email class and as email spans.
    EXPECT_EQ(email["scan"]["verdict"].get<std::string>(), "exclude");
    EXPECT_EQ(email["scan"]["classes"]["email"].get<long long>(), 2);
    EXPECT_EQ(email["scan"]["classes"]["yuscii"].get<long long>(), 0);
    EXPECT_EQ(email["scan"]["examples"]["email"][0].get<std::string>(), "info@kovac.si");
    EXPECT_EQ(email["scan"]["spans"]["email"].get<long long>(), 2);
    const auto& note = partners["columns"][2];
    EXPECT_EQ(note["scan"]["verdict"].get<std::string>(), "review");
    EXPECT_EQ(note["scan"]["protect"][0].get<std::string>(), "email");
    // The review verdict still leaves a column in the run; the excluded column is out, with a
    // reason naming the missing YUSCII.
    EXPECT_TRUE(note["scan"]["inRun"].get<bool>());
    EXPECT_FALSE(email["scan"]["inRun"].get<bool>());
    EXPECT_NE(email["scan"]["runReason"].get<std::string>().find("no YUSCII"), std::string::npos);
    EXPECT_EQ(note["protectedSpans"].get<long long>(), 0);
    EXPECT_EQ(partners["keys"]["keyColumns"][0].get<std::string>(), "sifra");
    // Two adds, one key changed and one unchanged, give a count of 1 here, where the text lines
    // above showed 2 from three adds.
    EXPECT_EQ(partners["keys"]["count"].get<long long>(), 1);
    EXPECT_EQ(partners["keys"]["shown"][0]["first"][0].get<std::string>(), "A[1");
    EXPECT_EQ(partners["keys"]["shown"][0]["after"][0].get<std::string>(), "A\xC5\xA0"
                                                                           "1");
    EXPECT_FALSE(partners["keys"]["shown"][0]["ignoringCase"].get<bool>());

    // A dry run's report has no scan, but counts the protected spans.
    s.scan = false;
    // Dropping the column's scan removes its scan object from the JSON, while protectedSpans is
    // still reported.
    s.tables[0].columns[2].scan.reset();
    s.tables[0].columns[2].protectedSpans = 3;
    const auto dry = test::parseJson(reportJson(s));
    EXPECT_EQ(dry["mode"].get<std::string>(), "dry-run");
    // Scan-only parts are left out of a dry run's report even though suggestedOptions and
    // collisions are still set on s.
    EXPECT_FALSE(dry.contains("heuristic"));
    EXPECT_FALSE(dry.contains("suggestedOptions"));
    EXPECT_FALSE(dry["tables"][0].contains("keys"));
    EXPECT_FALSE(dry["tables"][0]["columns"][2].contains("scan"));
    EXPECT_EQ(dry["tables"][0]["columns"][2]["protectedSpans"].get<long long>(), 3);
}

} // namespace
} // namespace cc::cli
