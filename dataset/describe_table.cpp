#include "dataset/describe_table.h"

#include "dataset/table_dataset.h"
#include "text/ascii.h"
#include "text/table_name.h"

namespace cc::dataset {

std::vector<Field> describeColumns(datasource::Connection& connection, const std::string& table, int lockTimeoutSeconds)
{
    // A dataset of its own: the columns come out exactly as a run's dataset
    // describes them (C types, read whole or bound).
    TableDataset dataset(connection);
    dataset.setSql("SELECT * FROM " + text::tableSql(table) + " WHERE 1 = 0");
    dataset.TableLine = table;
    dataset.LockTimeoutSeconds = lockTimeoutSeconds;
    dataset.open();
    std::vector<Field> columns = dataset.fields();
    dataset.close();
    return columns;
}

} // namespace cc::dataset
