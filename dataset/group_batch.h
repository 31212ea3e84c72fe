#pragma once
// A group's statements (group_update.h, one per set of changed columns)
// sent to the database in one execute, where its driver sends statements
// joined in one text together: one round trip for all of them, its
// transaction's start included, instead of one (or more) per statement.
// The guard and the answers are each statement's own: the places of the
// rows it changed, read statement by statement.

#include "dataset/field.h"
#include "dataset/group_update.h"
#include "odbc/statement.h"

#include <memory>
#include <string>
#include <vector>

namespace cc::odbc {
class Connection;
}

namespace cc::dataset {

class GroupBatch {
public:
    // One statement's rows.
    struct Part {
        const GroupUpdate* update = nullptr;
        std::vector<const std::vector<Field>*> rows;
    };

    // The way for the database (by its SQL_DBMS_NAME), or null where its
    // driver has none known to send statements together.
    static std::unique_ptr<GroupBatch> make(odbc::Connection& connection, const std::string& dbmsName,
                                            int queryTimeoutSeconds);
    GroupBatch(odbc::Connection& connection, std::string separator, int queryTimeoutSeconds);

    // Prepares the parts' statements joined as one text; false where the
    // driver refuses it (the caller then sends each on its own). Raises for
    // a lost connection.
    bool prepare(const std::vector<Part>& parts);
    // Sends the prepared parts in one execute: per part, the rows each
    // row's UPDATE changed (see GroupUpdate::execute). Raises what the
    // driver raises, and when its results are not one per statement.
    std::vector<std::vector<SQLLEN>> execute(const std::vector<Part>& parts);
    // Ends what the last execute left open (a failed one too); never throws.
    void close() noexcept;

private:
    odbc::Connection& connection_;
    std::string separator_;
    int queryTimeoutSeconds_;
    std::unique_ptr<odbc::Statement> statement_;
    std::string text_; // the text prepared last
};

} // namespace cc::dataset
