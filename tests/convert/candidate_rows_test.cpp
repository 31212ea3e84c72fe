// A run that asks the database for only the rows it may change leaves every
// table exactly as a run that reads every row: the same bytes, whatever
// column kind, position or length holds the source byte, while it reads
// only the rows that hold one in a column it converts. Where the database
// or a column has no exact test, the table is read whole.

#include "odbc/api.h"
#include "tests/support/connection_spy.h"
#include "tests/support/engine_fixture.h"
#include "tests/support/scratch_tables.h"
#include "tests/support/table_text.h"

#include <algorithm>
#include <cstring>

namespace cc::test {
namespace {

// A quote, a backslash, the parameter marker, LIKE's and GLOB's signs, and
// two letters outside ASCII: Windows-1250 9A (within the bytes 80-BF that
// follow a UTF-8 lead byte) and C8.
const std::string kFrom = "?'\\%_[]^\x9A\xC8";
const std::string kTo = "abcdefghij";

bool holdsSource(const Value& v) { return v && v->find_first_of(kFrom) != std::string::npos; }

// What a run tells: how each table is read, and the rows done.
struct ReadObserver : RecordingObserver {
    std::vector<bool> filtered;
    std::vector<std::string> because;
    long long rows = 0, changed = 0, lastCount = -1;

    void tableRead(bool f, const std::string& why) override
    {
        filtered.push_back(f);
        because.push_back(why);
    }
    void rowDone(long long, long long v, bool rowChanged) override
    {
        ++rows;
        changed += rowChanged ? 1 : 0;
        lastCount = v;
    }
};

// The rows: id, c char(12), v varchar(200), t long text, x (excluded), b binary.
struct Fixture {
    std::vector<Row> rows;
    long long candidates = 0; // rows with a source byte in c, v or t
};

Fixture fixture()
{
    Fixture f;
    int id = 0;
    auto add = [&](Value c, Value v, Value t, Value x, Value b) {
        f.rows.push_back({std::to_string(++id), c, v, t, x, b});
        if (holdsSource(c) || holdsSource(v) || holdsSource(t))
            ++f.candidates;
    };
    const std::string plain(40000, 'p');
    // Each byte alone, at the start, inside and at the end of each kind.
    for (char byte : kFrom) {
        const std::string s(1, byte);
        add(s + "c", "plain", "plain", "plain", std::nullopt);
        add("ab" + s + "d", std::nullopt, std::nullopt, std::nullopt, std::nullopt);
        add("plain", "xyz" + s, "plain", std::nullopt, std::nullopt);
        add(std::nullopt, s + "v" + s, std::nullopt, std::nullopt, std::nullopt);
        add(std::nullopt, "plain", s + plain, std::nullopt, std::nullopt);
        add(std::nullopt, std::nullopt, plain + s, std::nullopt, std::nullopt);
        // Past the first pieces of a value read in parts.
        add(std::nullopt, std::nullopt, plain + plain + s + plain, std::nullopt, std::nullopt);
        // In the excluded or the binary column only: not a row to read.
        add("plain", "plain", plain, "x" + s, std::nullopt);
        add("plain", std::nullopt, "plain", std::nullopt, "bin" + s);
    }
    // Rows with none, and NULL everywhere.
    for (int n = 0; n < 20; ++n)
        add("c" + std::to_string(n), "plain " + std::to_string(n), n % 3 ? std::optional(plain) : std::nullopt, "x",
            "bin");
    add(std::nullopt, std::nullopt, std::nullopt, std::nullopt, std::nullopt);
    // Over 100 KB, the byte at its very end only.
    add(std::nullopt, std::nullopt, std::string(100001, 'q') + "\x9A", std::nullopt, std::nullopt);
    return f;
}

class CandidateRowsTest : public EngineTest {
protected:
    ScratchTables tables{sql, "cand"};

    std::string columns() const
    {
        return "id int primary key, c char(12), v varchar(200), t text, x varchar(200), b " + bench.blobType();
    }
    std::string make(const std::string& shortName, const Fixture& f)
    {
        const std::string name = tables.name(shortName);
        tables.adopt(name);
        sql.exec("CREATE TABLE " + quoted(name) + " (" + columns() + ")");
        for (const Row& row : f.rows)
            sql.insert("INSERT INTO " + quoted(name) + " VALUES (?, ?, ?, ?, ?, ?)", row,
                       {false, false, false, false, false, true});
        return name;
    }
    // The runner's run of the map over the table: grouped, column x excluded.
    std::string convert(const std::string& name, bool candidatesOnly, ReadObserver& seen)
    {
        converter.Options.batchRows = 50;
        converter.Options.readCandidatesOnly = candidatesOnly;
        converter.Options.excluded = [](const std::string&, const std::string& column) { return column == "x"; };
        connect();
        return failure([&] { converter.convertTable(convert::CharMap(kFrom, kTo), name, seen); });
    }
};

TEST_F(CandidateRowsTest, OnlyTheCandidatesAreReadAndTheTableEndsAsAfterReadingEveryRow)
{
    if (bench.sqlite())
        GTEST_SKIP() << "SQLite is read whole (see the next test)";
    const Fixture f = fixture();
    const std::string whole = make("whole", f), filtered = make("filtered", f);
    ReadObserver all, some;
    ASSERT_EQ(convert(whole, false, all), "");
    ASSERT_EQ(convert(filtered, true, some), "");

    const TableText a = readTableText(sql, bench, whole, "id"), b = readTableText(sql, bench, filtered, "id");
    EXPECT_EQ(differences(a, b), std::vector<std::string>());
    EXPECT_TRUE(all.filtered.empty());
    EXPECT_EQ(some.filtered, std::vector<bool>{true});
    EXPECT_EQ(all.rows, static_cast<long long>(f.rows.size()));
    EXPECT_EQ(some.rows, f.candidates);
    EXPECT_EQ(some.lastCount, 0); // the candidates are not counted beforehand
    EXPECT_EQ(all.lastCount, static_cast<long long>(f.rows.size()));
    EXPECT_EQ(some.changed, f.candidates);
    EXPECT_EQ(all.changed, f.candidates);
    // The run did convert: the source bytes are gone from c, v and t, kept in x and b.
    EXPECT_NE(a.rows, readTableText(sql, bench, make("untouched", f), "id").rows);
}

// The database named otherwise than a known one, as a driver might name it.
struct UnknownDatabase : ConnectionSpy {
    SQLRETURN GetInfo(SQLHDBC dbc, SQLUSMALLINT info, SQLPOINTER value, SQLSMALLINT max, SQLSMALLINT* length) override
    {
        if (info != SQL_DBMS_NAME)
            return ConnectionSpy::GetInfo(dbc, info, value, max, length);
        const char name[] = "Other DBMS";
        std::memcpy(value, name, std::min<std::size_t>(sizeof name, static_cast<std::size_t>(max)));
        if (length)
            *length = static_cast<SQLSMALLINT>(sizeof name - 1);
        return SQL_SUCCESS;
    }
};

TEST_F(CandidateRowsTest, WithoutAnExactTestTheTableIsReadWhole)
{
    struct Case {
        const char* what;
        std::string extraColumn; // besides c, v, t, x, b
        bool unknownDatabase;
        const char* because;
    };
    std::vector<Case> cases = {{"an unknown database", "", true, "\"Other DBMS\""}};
    if (bench.pg())
        cases.push_back({"a json column", ", j json", false, "column \"j\""}); // psqlODBC: type "unknown"
    else
        cases.push_back({"SQLite, in the program's own process", "", false, "own process"});
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        const Fixture f = fixture();
        const std::string name = tables.name("fallback");
        tables.adopt(name);
        sql.exec("CREATE TABLE " + quoted(name) + " (" + columns() + k.extraColumn + ")");
        for (Row row : f.rows) {
            std::vector<bool> binary = {false, false, false, false, false, true};
            std::string marks = "?, ?, ?, ?, ?, ?";
            if (!k.extraColumn.empty()) {
                row.push_back("{\"k\": \"v\"}");
                binary.push_back(false);
                marks += ", ?";
            }
            sql.insert("INSERT INTO " + quoted(name) + " VALUES (" + marks + ")", row, binary);
        }
        UnknownDatabase spy;
        std::optional<odbc::ScopedApi> seam;
        if (k.unknownDatabase)
            seam.emplace(spy);
        ReadObserver seen;
        ASSERT_EQ(convert(name, true, seen), "");
        seam.reset();
        EXPECT_EQ(seen.filtered, std::vector<bool>{false});
        ASSERT_EQ(seen.because.size(), 1u);
        EXPECT_NE(seen.because[0].find(k.because), std::string::npos) << seen.because[0];
        EXPECT_EQ(seen.rows, static_cast<long long>(f.rows.size()));
        EXPECT_EQ(seen.changed, f.candidates);
    }
}

} // namespace
} // namespace cc::test
