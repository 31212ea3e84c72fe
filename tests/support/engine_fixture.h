#pragma once
// What the engine tests against real drivers share: a second connection for
// fixtures and checks, a converter, and an observer that records the run.

#include "convert/converter.h"
#include "errors/errors.h"
#include "tests/support/test_bench.h"
#include "tests/support/quoting.h"
#include "tests/support/recording_observer.h"
#include "tests/support/sql_session.h"

#include <gtest/gtest.h>

namespace cc::test {

class EngineTest : public ::testing::Test {
protected:
    const TestBench& bench = TestBench::get();
    SqlSession sql{bench.dsn};
    convert::Converter converter;
    RecordingObserver observer;

    static std::string quoted(const std::string& name) { return quotedName(name); }
    // A new, empty table (an old one of that name is dropped).
    void table(const std::string& name, const std::string& columns)
    {
        dropTable(sql, name);
        sql.exec("CREATE TABLE " + quoted(name) + " (" + columns + ")");
    }
    // A trigger "<table>_refuse" that refuses the update of the row with id 2,
    // raising the message (plain text without quotes).
    void refuseUpdateOfRowTwo(const std::string& table, const std::string& message)
    {
        if (bench.pg()) {
            sql.exec("CREATE OR REPLACE FUNCTION " + table
                     + "_refuse() RETURNS trigger LANGUAGE plpgsql AS "
                       "'BEGIN IF NEW.id = 2 THEN RAISE EXCEPTION ''"
                     + message + "''; END IF; RETURN NEW; END'");
            sql.exec("CREATE TRIGGER " + table + "_refuse BEFORE UPDATE ON " + table + " FOR EACH ROW EXECUTE FUNCTION "
                     + table + "_refuse()");
        } else {
            sql.exec("CREATE TRIGGER " + table + "_refuse BEFORE UPDATE ON " + table
                     + " WHEN NEW.id = 2 BEGIN SELECT RAISE(ABORT, '" + message + "'); END");
        }
    }
    std::vector<std::string> connect(const std::string& dsn = "")
    {
        return converter.fDataSourceChange(dsn.empty() ? bench.dsn : dsn, "sa", "");
    }
    // "Obdelaj" with the given boxes (defaults when none are given).
    void run(const std::vector<std::string>& tables, const convert::Boxes& source = convert::defaultSourceBoxes(),
             const convert::Boxes& target = convert::defaultTargetBoxes())
    {
        converter.Button1Click(source, target, tables, observer);
    }
    std::string text(const std::string& query) { return sql.scalar(query); }
    // A text column as the run's guards compare it: by its bytes.
    std::string byBytes(const std::string& column) const
    {
        return column + (bench.pg() ? " COLLATE \"C\"" : " COLLATE BINARY");
    }
    // The message of the error a run raises, or "" when it raises none.
    template <class F> static std::string failure(F&& action)
    {
        try {
            action();
        } catch (const Exception& e) {
            return e.message();
        }
        return {};
    }
};

} // namespace cc::test
