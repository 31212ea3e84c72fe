// Values an administrator's database may hold beside the text a run
// converts, which the drivers' text forms cannot carry: after the run every
// column of every row is what it was, read on the second connection in the
// server's exact form, but for the mapped characters of the converted text.

#include "tests/support/engine_fixture.h"
#include "tests/support/table_text.h"

#include <cstdlib>
#include <optional>

namespace cc::test {
namespace {

using HostileValuesTest = EngineTest;

// The product's session keeps the time of day in a zone with clock changes,
// as a Slovenian server does (libpq reads PGTZ when it connects).
class TimeZone {
public:
    explicit TimeZone(const char* zone)
    {
        if (const char* old = std::getenv("PGTZ"))
            old_ = old;
        setenv("PGTZ", zone, 1);
    }
    ~TimeZone()
    {
        if (old_)
            setenv("PGTZ", old_->c_str(), 1);
        else
            unsetenv("PGTZ");
    }
    TimeZone(const TimeZone&) = delete;
    TimeZone& operator=(const TimeZone&) = delete;

private:
    std::optional<std::string> old_;
};

void put(TableText& table, std::size_t row, const std::string& column, const std::string& value)
{
    for (std::size_t c = 0; c < table.columns.size(); ++c)
        if (table.columns[c] == column)
            table.rows.at(row).at(c) = value;
}

struct DataSet {
    const char* what;
    std::string columns;           // of the table "hostile", the first one its key "id"
    std::string insert;            // the columns each row gives
    std::vector<std::string> rows; // values of those columns
};

// One table per kind of value, each with converted text beside it, so that
// one kind that fails the run hides no other.
std::vector<DataSet> dataSets(const TestBench& bench)
{
    if (bench.pg())
        return {
            {"dates before Christ, infinite and extreme dates and time stamps",
             "id int primary key, txt varchar(40), d date, ts timestamp",
             "id, txt, d, ts",
             {"1, 'Ko~evje', '2020-01-01 BC', 'infinity'", "2, '[kofja Loka', '4713-01-01 BC', '-infinity'",
              "3, '@', 'infinity', '294276-12-31 23:59:59.999999'", "4, '|', '-infinity', '4713-01-01 00:00:00 BC'"}},
            // Both readings of 02:30 on the night the clocks go back, and
            // the hour after the spring gap.
            {"time stamps with time zone at the clock changes",
             "id int primary key, txt varchar(40), tz timestamptz",
             "id, txt, tz",
             {"1, 'Ko~evje', '2023-10-29 00:30:00+00'", "2, '[kofja Loka', '2023-10-29 01:30:00+00'",
              "3, '@', '2023-03-26 01:00:00+00'", "4, '|', '-infinity'"}},
            {"money at its limits",
             "id int primary key, txt varchar(40), cash money",
             "id, txt, cash",
             {"1, 'Ko~evje', '92233720368547758.07'", "2, '[kofja Loka', '-92233720368547758.08'", "3, '@', '0.01'"}},
            {"intervals",
             "id int primary key, txt varchar(40), span interval",
             "id, txt, span",
             {"1, 'Ko~evje', '1 year 2 mons 3 days 04:05:06.789'", "2, '[kofja Loka', '-178000000 years'",
              "3, '@', '1 day -00:00:00.000001'"}},
            // Columns only the database may write.
            {"an identity key and a stored generated column",
             "id int GENERATED ALWAYS AS IDENTITY PRIMARY KEY, txt varchar(40), qty int, "
             "twice int GENERATED ALWAYS AS (qty * 2) STORED",
             "txt, qty",
             {"'Ko~evje', 1", "'[kofja Loka', 2"}},
        };
    // REAL values with 17 significant digits, in columns the driver reports
    // as REAL, as text (a declared decimal, no declared type) and as INTEGER.
    return {
        {"REAL values with 17 significant digits",
         "id integer primary key, txt varchar(40), r real, dec decimal(20,10), untyped, whole int",
         "id, txt, r, dec, untyped, whole",
         {"1, 'Ko~evje', 0.30000000000000004, 0.30000000000000004, 0.30000000000000004, 0.30000000000000004",
          "2, '[kofja Loka', 3.141592653589793, 3.141592653589793, 3.141592653589793, 3.141592653589793",
          "3, '@', 1.7976931348623157e308, 4.9406564584124654e-324, -2.2250738585072014e-308, 0.1"}},
        {"a stored generated column",
         "id integer primary key, txt varchar(40), qty int, twice int GENERATED ALWAYS AS (qty * 2) STORED",
         "id, txt, qty",
         {"1, 'Ko~evje', 1", "2, '[kofja Loka', 2"}},
    };
}

TEST_F(HostileValuesTest, OnlyTheMappedCharactersChange)
{
    TimeZone ljubljana("Europe/Ljubljana");
    for (const DataSet& set : dataSets(bench)) {
        SCOPED_TRACE(set.what);
        table("hostile", set.columns);
        for (const std::string& values : set.rows)
            sql.exec("INSERT INTO hostile (" + set.insert + ") VALUES (" + values + ")");
        const TableText before = readTableText(sql, bench, "hostile", "id");
        // Connected after the table was made: SQLite's driver describes a
        // table from the schema its connection read first.
        connect();
        EXPECT_EQ(failure([&] { run({"hostile"}); }), "");
        // A failed run leaves its cursor open (SQLite keeps its lock with it).
        converter.tbTable.setSql("");
        EXPECT_EQ(differences(mapped(before, {"txt"}), readTableText(sql, bench, "hostile", "id")),
                  std::vector<std::string>{});
    }
}

// A trigger writes another row of the table while the run goes on: what it
// wrote stays, only mapped where the run converts.
TEST_F(HostileValuesTest, WhatATriggerWritesDuringTheRunStays)
{
    table("triggered", "id int primary key, txt varchar(20), qty int, note varchar(20)");
    for (int id = 1; id <= 8; ++id)
        sql.exec("INSERT INTO triggered VALUES (" + std::to_string(id) + ", '[" + std::to_string(id) + "', "
                 + std::to_string(id) + ", 'note')");
    if (bench.pg()) {
        sql.exec("CREATE OR REPLACE FUNCTION triggered_touch() RETURNS trigger LANGUAGE plpgsql AS "
                 "'BEGIN IF NEW.id = 2 THEN UPDATE triggered SET qty = 77, note = ''by trigger'' WHERE id = 7; "
                 "END IF; RETURN NEW; END'");
        sql.exec("CREATE TRIGGER triggered_touch AFTER UPDATE ON triggered FOR EACH ROW "
                 "EXECUTE FUNCTION triggered_touch()");
    } else {
        sql.exec("CREATE TRIGGER triggered_touch AFTER UPDATE ON triggered WHEN NEW.id = 2 "
                 "BEGIN UPDATE triggered SET qty = 77, note = 'by trigger' WHERE id = 7; END");
    }
    const TableText before = readTableText(sql, bench, "triggered", "id");
    TableText expected = mapped(before, {"txt", "note"});
    put(expected, 6, "qty", bench.pg() ? "77" : "integer:77");
    put(expected, 6, "note", bench.pg() ? "by trigger" : "text:'by trigger'");

    for (const std::string& dataSource : {bench.dsn, bench.bufferedDsn}) {
        SCOPED_TRACE(dataSource);
        for (std::size_t r = 0; r < before.rows.size(); ++r)
            sql.insert("UPDATE triggered SET txt = ?, qty = ?, note = 'note' WHERE id = ?",
                       {"[" + std::to_string(r + 1), std::to_string(r + 1), std::to_string(r + 1)});
        connect(dataSource);
        EXPECT_EQ(failure([&] { run({"triggered"}); }), "");
        EXPECT_EQ(differences(expected, readTableText(sql, bench, "triggered", "id")), std::vector<std::string>{});
    }
}

} // namespace
} // namespace cc::test
