// The engine tells a front end of each row right before its UPDATE is sent
// (a journal records it there): the table, the key as read, each changed
// column before and after; the database does not hold the row's change yet,
// and a failure there stops the run with the row unwritten.

#include "tests/support/engine_fixture.h"

#include <stdexcept>

namespace cc::test {
namespace {

using BeforeWriteTest = EngineTest;

struct Told {
    std::string table;
    std::vector<std::pair<std::string, std::string>> key;                   // column, value as read
    std::vector<std::tuple<std::string, std::string, std::string>> changes; // column, before, after
    std::vector<Row> database;                                              // the table at that moment
    bool operator==(const Told&) const = default;
};

TEST_F(BeforeWriteTest, EachRowIsToldBeforeItsUpdateWithItsKeyAndValuesBeforeAndAfter)
{
    table("hooked", "code varchar(10) primary key, name varchar(20), n int");
    sql.exec("INSERT INTO hooked VALUES ('A[1', 'Ko~evje', 1)");
    sql.exec("INSERT INTO hooked VALUES ('B2', 'plain', 2)");
    sql.exec("INSERT INTO hooked VALUES ('C3', '^', 3)");
    const std::string query = "SELECT code, name FROM hooked ORDER BY n";
    const auto original = sql.query(query);
    std::vector<Told> told;
    converter.Options.beforeWrite = [&](const dataset::RowChange& c) {
        Told t{c.table, {}, {}, sql.query(query)};
        for (std::size_t i : c.keys)
            t.key.emplace_back(c.fields[i].name, c.fields[i].value);
        for (std::size_t i : c.columns)
            t.changes.emplace_back(c.fields[i].name, c.fields[i].value, c.fields[i].newValue);
        told.push_back(std::move(t));
    };
    connect();
    run({"hooked"});

    auto afterFirst = original;
    afterFirst[0] = {std::string("A\x8A"
                                 "1"),
                     std::string("Ko\xE8"
                                 "evje")};
    const std::vector<Told> expected{
        {"hooked",
         {{"code", "A[1"}},
         {{"code", "A[1",
           "A\x8A"
           "1"},
          {"name", "Ko~evje",
           "Ko\xE8"
           "evje"}},
         original},
        {"hooked", {{"code", "C3"}}, {{"name", "^", "\xC8"}}, afterFirst},
    };
    EXPECT_EQ(told, expected);
}

TEST_F(BeforeWriteTest, AFailureWhenToldStopsTheRunWithThatRowUnwritten)
{
    table("hooked", "id int primary key, name varchar(20)");
    sql.exec("INSERT INTO hooked VALUES (1, 'Ko~evje')");
    sql.exec("INSERT INTO hooked VALUES (2, '^ampa')");
    int calls = 0;
    converter.Options.beforeWrite = [&](const dataset::RowChange&) {
        if (++calls == 2)
            throw std::runtime_error("the journal cannot be written");
    };
    connect();
    EXPECT_THROW(run({"hooked"}), std::runtime_error);
    EXPECT_EQ(text("SELECT name FROM hooked WHERE id = 1"), "Ko\xE8"
                                                            "evje");
    EXPECT_EQ(text("SELECT name FROM hooked WHERE id = 2"), "^ampa");
}

} // namespace
} // namespace cc::test
