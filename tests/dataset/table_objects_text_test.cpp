// SQL Server's catalog statements for a table's objects (from Microsoft's
// documentation of sys.triggers, sys.trigger_events, sys.tables,
// sys.change_tracking_tables and sys.columns; no server here) and what the
// run makes of the facts they give.

#include "dataset/table_objects.h"

#include <gtest/gtest.h>

namespace cc::dataset {
namespace {

// True where part occurs anywhere in text.
bool has(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

// The three statements are checked only for fragments they must contain: triggers found by their
// parent table, with their disabled and INSTEAD OF flags and whether they fire on UPDATE; the
// table's kind flags and change tracking; its computed columns.
TEST(TableObjectsText, SqlServerStatementsAskTheCatalogByObjectId)
{
    const std::string triggers = kSqlServerTriggers;
    EXPECT_TRUE(has(triggers, "FROM sys.triggers AS tr WHERE tr.parent_id = OBJECT_ID(?)"));
    EXPECT_TRUE(has(triggers, "tr.is_disabled, tr.is_instead_of_trigger"));
    EXPECT_TRUE(has(triggers, "sys.trigger_events AS e WHERE e.object_id = tr.object_id AND e.type_desc = 'UPDATE'"));
    const std::string kind = kSqlServerTableKind;
    for (const char* column : {"t.temporal_type", "t.is_memory_optimized", "t.is_tracked_by_cdc", "t.is_replicated",
                               "sys.change_tracking_tables", "t.object_id = OBJECT_ID(?)"})
        EXPECT_TRUE(has(kind, column)) << column;
    EXPECT_TRUE(has(kSqlServerComputedColumns, "c.is_computed = 1"));
}

TEST(TableObjectsText, HistoryAndMemoryOptimizedTablesAreRefusedOthersNamed)
{
    struct Case {
        SqlServerTableFacts facts;
        bool refused;
        std::size_t kinds;
        const char* first; // the start of the refusal or of the first kind
    };
    // Per these cases a temporal type of 1 refuses the table as a history table, while 2 only
    // names it system-versioned; memory-optimized is refused, and change data capture, replication
    // and change tracking are each named as a kind. Default facts give neither a refusal nor
    // kinds.
    for (const Case& c : {
             Case{{}, false, 0, ""},
             Case{{1, false, false, false, false}, true, 0, "a temporal history table"},
             Case{{2, false, false, false, false}, false, 1, "system-versioned"},
             Case{{0, true, false, false, false}, true, 0, "a memory-optimized table"},
             Case{{0, false, true, false, false}, false, 1, "change data capture"},
             Case{{0, false, false, true, false}, false, 1, "replicated"},
             Case{{0, false, false, false, true}, false, 1, "change tracking"},
         }) {
        TableObjects o;
        describeSqlServerTable(c.facts, o);
        EXPECT_EQ(o.refusal.has_value(), c.refused) << c.first;
        EXPECT_EQ(o.kinds.size(), c.kinds) << c.first;
        // The refusal is checked if there is one, else the first kind, else empty text; rfind at 0
        // checks that it starts with the expected words.
        const std::string first = o.refusal ? *o.refusal : o.kinds.empty() ? "" : o.kinds.front();
        EXPECT_EQ(first.rfind(c.first, 0), 0u) << first;
    }
    // A trigger with all three flags true is shown with its INSTEAD OF UPDATE note.
    TableTrigger insteadOf{"t_instead", true, true, true};
    EXPECT_EQ(shownTrigger(insteadOf), "t_instead (INSTEAD OF UPDATE: it does the write in the run's place)");
}

} // namespace
} // namespace cc::dataset
