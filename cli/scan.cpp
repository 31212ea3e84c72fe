/*
 * Serves the hook that a run gets for --scan and --protect, and finds the dictionaries a scan
 * uses. For each table the order is: beginTable; then, for each row, rowStarted, keepText for each
 * text value, and rowRead (or rowRetried when the row is read again); collisionsByCollation after
 * the last row; and the fill calls last. keepText classifies a value and marks its protected
 * spans, and the span counts stay per row until rowRead settles them. rowRead also records the
 * row's key as read and as the run would write it, both for the collision tally and for the later
 * lookup of converted keys under the database's collation.
 */
#include "cli/scan.h"

#include "dataset/field.h"
#include "odbc/connection.h"
#include "odbc/read_value.h"
#include "odbc/statement.h"
#include "text/ascii.h"
#include "text/table_name.h"
#include "text/cp1250.h"

#include <algorithm>

namespace cc::cli {

// Returns empty, with `because` left alone, when there is no scan. --no-dictionaries is checked
// before build support, so it never raises.
std::vector<classify::DictionaryFiles> scanDictionaries(const Options& options, std::string& because)
{
    std::vector<classify::DictionaryFiles> files;
    if (!options.scan)
        return files;
    if (options.noDictionaries) {
        because = "--no-dictionaries";
        return files;
    }
    if (!classify::dictionariesSupported()) {
        if (!options.dictionaries.empty())
            throw UsageError("--dictionary: this build reads no dictionaries (it was built without Hunspell); "
                             "it judges by shapes alone");
        because = "this build reads no dictionaries";
        return files;
    }
    // The system's files come first; each --dictionary is appended unless a file with the same
    // .dic is already there, and a failed dictionaryAt becomes a UsageError.
    files = classify::systemDictionaries();
    for (const auto& path : options.dictionaries) {
        try {
            auto f = classify::dictionaryAt(path);
            if (std::none_of(files.begin(), files.end(), [&](const auto& g) { return g.dic == f.dic; }))
                files.push_back(std::move(f));
        } catch (const std::invalid_argument& e) {
            throw UsageError(std::string("--dictionary: ") + e.what());
        }
    }
    // `because` is set only when nothing was found, so a scan with any dictionary has an empty
    // reason.
    if (files.empty())
        because = "no Slovenian, Croatian, Bosnian or Serbian (Latin) dictionary in the system's dictionary folders "
                  "(packages hunspell-sl, hunspell-hr, hunspell-bs, hunspell-sr) and no --dictionary";
    return files;
}

Scan::Scan(const convert::CharMap& map, classify::SpanKinds protect, bool classify,
           std::function<bool(const std::string&, const std::string&)> excluded, const classify::Dictionaries* words)
    : map_(map),
      classifier_(map_, words),
      protect_(protect),
      classify_(classify),
      excluded_(std::move(excluded))
{
}

void Scan::keepText(const std::string& column, std::string_view value, const convert::KeepPart& keep)
{
    // operator[] creates the column's figures at its first value, so columns_ holds only the
    // columns the hook saw.
    Figures& f = columns_[column];
    // Read first: the engine may map the value where it lies as parts are kept.
    if (classify_) {
        // The summary is made lazily with the protect kinds and whether the classifier uses words.
        if (!f.summary)
            f.summary.emplace(protect_, classifier_.usesWords());
        f.summary->add(value, classifier_.classify(value));
    }
    const classify::Spans spans = classify::keptSpans(map_, value, protect_);
    // The spans go to rowSpans, not protectedSpans: rowRead settles them and rowRetried drops
    // them, so a retried row counts once.
    f.rowSpans += static_cast<long long>(spans.size());
    for (const classify::Span& s : spans)
        keep(s.begin, s.end);
}

void Scan::beginTable(const std::string& table)
{
    table_ = table;
    // Every per-table field is reset, so a table without a key or without a scan leaves no key
    // names or collisions from the table before.
    columns_.clear();
    keysLooked_ = keysTracked_ = noKey_ = false;
    keys_.clear();
    keyNames_.clear();
    keyFields_.clear();
    changed_.clear();
    collisions_.reset();
}

void Scan::findKeys(dataset::TableDataset& rows)
{
    // Set first, so a table whose key lookup failed is not looked at again for each row.
    keysLooked_ = true;
    try {
        keys_ = rows.keyFields();
    } catch (const std::exception& e) {
        // No key to compare: the dry run itself reports the table as one a
        // run could not write, at its first row that changes.
        odbc::releaseError(e);
        noKey_ = true;
        return;
    }
    // Collision tracking exists only once a key was found.
    collisions_.emplace();
    for (std::size_t i : keys_) {
        const dataset::Field& f = rows.fields()[i];
        keyNames_.push_back(f.name);
        keyFields_.push_back(f);
        // Only a key with text the run converts can change.
        keysTracked_ = keysTracked_ || (dataset::isText(f.type) && !(excluded_ && excluded_(table_, f.name)));
    }
}

void Scan::rowStarted(dataset::TableDataset& rows)
{
    // rowRead calls findKeys too, so the key is found even when rowStarted is not called.
    if (classify_ && !keysLooked_)
        findKeys(rows);
}

void Scan::rowRetried()
{
    for (auto& [name, f] : columns_)
        f.rowSpans = 0;
}

void Scan::rowRead(dataset::TableDataset& rows)
{
    // Settled for every column even without --scan, as --protect alone counts spans.
    for (auto& [name, f] : columns_) {
        f.protectedSpans += f.rowSpans;
        f.rowSpans = 0;
    }
    if (!classify_)
        return;
    if (!keysLooked_)
        findKeys(rows);
    // A key with no converted text cannot change, so there is nothing to compare.
    if (!keysTracked_)
        return;
    classify::Key before, after;
    for (std::size_t i : keys_) {
        const dataset::Field& f = rows.fields()[i];
        // A NULL component is an empty optional on both sides, and a non-text component is copied
        // unchanged.
        if (f.isNull) {
            before.emplace_back();
            after.emplace_back();
            continue;
        }
        if (!dataset::isText(f.type)) {
            before.emplace_back(f.value);
            after.emplace_back(f.value);
            continue;
        }
        std::string text;
        // Wide text is narrowed to Windows-1250 one character at a time, with '?' for a character
        // that has no byte.
        if (f.wide) {
            for (char16_t c : rows.readWideText(f))
                text += static_cast<char>(text::fromUnicode(c).value_or('?'));
        } else {
            text.assign(rows.textView(f));
        }
        // An excluded column, or a value the map leaves alone, is copied as read; otherwise the
        // value is converted outside the protected spans into the reused buffer.
        if (!(excluded_ && excluded_(table_, f.name)) && map_.changes(text))
            classify::convertProtected(map_, text, protect_, converted_);
        else
            converted_ = text;
        before.emplace_back(std::move(text));
        after.emplace_back(converted_);
    }
    // Only changed keys are kept for the collation lookup, but add() sees every key.
    if (before != after)
        changed_.emplace_back(before, after);
    collisions_->add(before, after);
}

void Scan::collisionsByCollation(odbc::Connection& connection)
{
    if (!collisions_ || changed_.empty())
        return;
    // Wide keys are read as Windows-1250 here: their bytes are not the
    // database's, so they are left to the comparison of add().
    for (const auto& f : keyFields_)
        if (f.wide)
            return;
    std::string select = "SELECT ";
    for (std::size_t n = 0; n < keyFields_.size(); ++n)
        select += (n ? ", " : "") + text::delimited(keyFields_[n].name);
    select += " FROM " + text::tableSql(table_) + " WHERE ";
    for (const auto& [before, after] : changed_) {
        std::string text = select;
        for (std::size_t n = 0; n < keyFields_.size(); ++n)
            text += (n ? " AND " : "") + text::delimited(keyFields_[n].name) + (after[n] ? " = ?" : " IS NULL");
        odbc::Statement st(connection);
        st.makeReadOnlyForwardOnly();
        st.prepare(text);
        std::vector<SQLLEN> lengths(keyFields_.size());
        // The number counts only bound parameters, because a NULL component has no placeholder;
        // lengths has one element per key field, so each pointer passed stays valid through
        // execute.
        SQLUSMALLINT number = 0;
        for (std::size_t n = 0; n < keyFields_.size(); ++n) {
            if (!after[n])
                continue;
            const dataset::Field& f = keyFields_[n];
            lengths[n] = static_cast<SQLLEN>(after[n]->size());
            // A GUID is bound as VARCHAR text. The column size is the larger of the field size and
            // the value length, and at least 1, so an empty string still binds.
            const SQLSMALLINT sqlType = f.sqlType == SQL_GUID ? SQL_VARCHAR : f.sqlType;
            st.bindParameter(++number, f.cType, sqlType, std::max<SQLULEN>(std::max<SQLULEN>(f.size, after[n]->size()), 1),
                             f.digits, after[n]->data(), lengths[n], &lengths[n]);
        }
        st.execute();
        while (st.fetch()) {
            // As the rows' keys are read for add(): without trailing blanks.
            classify::Key other;
            for (std::size_t n = 0; n < keyFields_.size(); ++n) {
                auto value = odbc::readWhole(st, static_cast<SQLUSMALLINT>(n + 1), keyFields_[n].cType);
                if (value && keyFields_[n].type == dataset::FieldType::ftString)
                    value = text::trimTrailing(*value);
                other.push_back(std::move(value));
            }
            if (other == before)
                continue; // the row itself
            // A row whose own key the run changes is compared by add().
            bool changes = false;
            // A row counts as changed when any non-NULL text component is one the map changes.
            for (std::size_t n = 0; n < other.size(); ++n)
                changes = changes || (other[n] && dataset::isText(keyFields_[n].type) && map_.changes(*other[n]));
            if (!changes)
                collisions_->addByCollation(other, before, after);
        }
    }
}

void Scan::fill(ColumnStats& column) const
{
    const auto it = columns_.find(column.name);
    if (it != columns_.end()) {
        // A column the hook never saw keeps zero protected spans.
        column.protectedSpans = it->second.protectedSpans;
        column.scan = it->second.summary;
    }
    if (classify_ && !column.excluded && !column.scan)
        column.scan.emplace(protect_, classifier_.usesWords()); // no value with a source character
}

void Scan::fill(TableStats& table) const
{
    // The collisions are empty when the table had no key or there was no scan.
    table.keyColumns = keyNames_;
    table.collisions = collisions_;
    table.noKey = noKey_;
}

} // namespace cc::cli
