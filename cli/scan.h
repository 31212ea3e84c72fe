#pragma once
// What --scan and --protect add to a run. The engine's text hook converts
// each value the map changes except inside the protected spans, counting
// them, and in a scan classifies the value too; after each row of a scan
// the row's key is read, as read and as the run would write it, to find key
// values the run would make equal.

#include "classify/dictionaries.h"
#include "classify/key_collisions.h"
#include "classify/protect.h"
#include "classify/value_class.h"
#include "cli/options.h"
#include "cli/run_stats.h"
#include "convert/charmap.h"
#include "convert/converter.h"
#include "convert/run_observer.h"
#include "dataset/table_dataset.h"

#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace cc::cli {

// The dictionaries a scan looks words up in: the system's for the four
// languages and those of --dictionary, none with --no-dictionaries; a
// UsageError naming a --dictionary that is missing or that this build
// cannot read. `because` tells why there are none.
std::vector<classify::DictionaryFiles> scanDictionaries(const Options& options, std::string& because);

class Scan {
public:
    // map: the map in force; classify: --scan; excluded(table, column): the
    // run's column exclusions; words: the dictionaries for a scan, or none
    // (they must outlive the scan).
    Scan(const convert::CharMap& map, classify::SpanKinds protect, bool classify,
         std::function<bool(const std::string&, const std::string&)> excluded,
         const classify::Dictionaries* words = nullptr);

    // Whether the run needs the hook: a scan, or something to protect.
    bool active() const { return classify_ || !protect_.empty(); }
    // The engine's hook (Converter::RunOptions::keepText).
    void keepText(const std::string& column, std::string_view value, const convert::KeepPart& keep);

    void beginTable(const std::string& table);
    // After each row, while the row is current: the row's protected spans
    // count, and in a scan its key is read.
    void rowRead(dataset::TableDataset& rows);
    // Before each row is converted: in a scan, the table's key is looked
    // for once (a table without one then fails at its first changed row).
    void rowStarted(dataset::TableDataset& rows);
    // The row is read again to be converted anew: what the hook counted of
    // it is dropped, so that the row counts once.
    void rowRetried();
    // The table's figures into its stats, before the table is shown.
    void fill(ColumnStats& column) const;
    void fill(TableStats& table) const;
    // After the table's last row, in a scan: each key the run would change
    // is looked up in the database by its converted value, under the key's
    // own collation (what its unique index refuses), for a row that keeps
    // another key equal to it.
    void collisionsByCollation(odbc::Connection& connection);

private:
    struct Figures {
        long long protectedSpans = 0;
        long long rowSpans = 0; // of the current row, until it is settled
        std::optional<classify::ColumnSummary> summary;
    };
    void findKeys(dataset::TableDataset& rows);

    convert::CharMap map_;
    classify::Classifier classifier_;
    classify::SpanKinds protect_;
    bool classify_;
    std::function<bool(const std::string&, const std::string&)> excluded_;

    // The table in progress.
    std::string table_;
    std::map<std::string, Figures> columns_;
    bool keysLooked_ = false, keysTracked_ = false, noKey_ = false;
    std::vector<std::size_t> keys_;
    std::vector<std::string> keyNames_;
    std::optional<classify::KeyCollisions> collisions_;
    std::vector<dataset::Field> keyFields_;                       // as the table describes them
    std::vector<std::pair<classify::Key, classify::Key>> changed_; // keys as read and once converted
    std::string converted_; // room for a key's conversion
};

// Passes every call on to the next observer; calls afterRow after each row
// (before the next one is read) and onRetry when a row is read again.
class RowWatcher : public convert::RunObserver {
public:
    RowWatcher(convert::RunObserver& next, std::function<void()> afterRow, std::function<void()> onRetry,
               std::function<void()> beforeRow = {})
        : next_(next),
          afterRow_(std::move(afterRow)),
          onRetry_(std::move(onRetry)),
          beforeRow_(std::move(beforeRow))
    {
    }
    void status(const std::string& text) override { next_.status(text); }
    void progress(long long position) override { next_.progress(position); }
    void message(const std::string& text) override { next_.message(text); }
    void valueChanged(const std::string& column, std::string_view before, std::string_view after) override
    {
        next_.valueChanged(column, before, after);
    }
    void rowRead(long long w) override
    {
        if (beforeRow_)
            beforeRow_();
        next_.rowRead(w);
    }
    void tableRead(bool filtered, const std::string& readWholeBecause) override
    {
        next_.tableRead(filtered, readWholeBecause);
    }
    void columnLeft(const std::string& column, const std::string& why) override { next_.columnLeft(column, why); }
    void rowRetried() override
    {
        onRetry_();
        next_.rowRetried();
    }
    void rowDone(long long w, long long v, bool changed) override
    {
        afterRow_();
        next_.rowDone(w, v, changed);
    }

private:
    convert::RunObserver& next_;
    std::function<void()> afterRow_;
    std::function<void()> onRetry_;
    std::function<void()> beforeRow_;
};

} // namespace cc::cli
