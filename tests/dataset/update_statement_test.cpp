// How a guarded UPDATE compares a changed column with its value as read,
// per DBMS and type (the SQL Server cases cannot be reached on this bench).
#include "dataset/update_statement.h"

#include <gtest/gtest.h>

namespace {

using cc::dataset::Field;
using cc::dataset::GuardForm;

TEST(GuardForm, CastsOnlyWhereTheTypeHasNoUsableEquals)
{
    struct Case {
        const char* dbms;
        const char* typeName;
        GuardForm form;
    };
    const Case cases[] = {
        {"Microsoft SQL Server", "varchar", GuardForm::Equals},
        {"Microsoft SQL Server", "nvarchar", GuardForm::Equals},
        {"Microsoft SQL Server", "text", GuardForm::CastToVarchar},
        {"Microsoft SQL Server", "ntext", GuardForm::CastToNvarchar},
        {"Microsoft SQL Server", "NTEXT", GuardForm::CastToNvarchar},
        {"PostgreSQL", "varchar", GuardForm::Equals},
        {"PostgreSQL", "text", GuardForm::Equals},
        {"PostgreSQL", "bpchar", GuardForm::Equals},
        {"PostgreSQL", "unknown", GuardForm::CastToText}, // json, arrays as psqlODBC names them
        {"PostgreSQL", "xml", GuardForm::CastToText},
        {"SQLite", "text", GuardForm::Equals},
        {"SQLite", "json", GuardForm::Equals},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.dbms) + " " + c.typeName);
        Field f;
        f.typeName = c.typeName;
        EXPECT_EQ(cc::dataset::guardForm(f, c.dbms), c.form);
    }
}

} // namespace
