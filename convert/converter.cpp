#include "convert/converter.h"

#include "convert/messages.h"
#include "convert/progress.h"
#include "convert/write_back.h"
#include "errors/errors.h"
#include "odbc/connection.h"
#include "text/ascii.h"
#include "text/cp1250.h"

namespace cc::convert {

namespace {
// Wide text for a report: Windows-1250, "?" where it cannot hold a character.
std::string narrow(const std::u16string& wide)
{
    std::string out;
    for (char16_t c : wide)
        out += static_cast<char>(text::fromUnicode(c).value_or('?'));
    return out;
}
} // namespace

Converter::Converter() = default;
Converter::~Converter() = default;

std::vector<std::string> Converter::fDataSourceChange(const std::string& dataSource, const std::string& userName,
                                                      const std::string& password)
{
    try {
        Database.disconnect();
        Database.Attributes.clear();
        Database.DataSource = dataSource;
        Database.UserName = userName;
        Database.Password = password;
        Database.connect();
    } catch (const std::exception& e) {
        // Swallowed: the listing below tries the connection once more and
        // reports what it finds.
        odbc::releaseError(e);
    } catch (...) {
    }
    oeCatalog.refresh();
    std::vector<std::string> names = oeCatalog.tableNames();
    oeCatalog.release();
    return names;
}

void Converter::Button1Click(const Boxes& source, const Boxes& target, const std::vector<std::string>& tableLines,
                             RunObserver& observer)
{
    if (!buildMap(source, target)) {
        observer.message(kMapRejected);
        throw EAbort();
    }
    useMap(FromChars, ToChars);

    tbTable.close();
    for (const auto& line : tableLines)
        convertTable(line, observer);
    observer.progress(100);
    observer.status(kRunCompleted);
}

void Converter::useMap(const std::string& from, const std::string& to) { map_ = std::make_unique<CharMap>(from, to); }

void Converter::convertTable(const std::string& line, RunObserver& observer)
{
    observer_ = &observer;
    observer.progress(0);
    observer.status(line);
    tbTable.close();
    tbTable.setSql("SELECT * FROM " + text::delimited(line));
    tbTable.TableLine = line;
    tbTable.LockTimeoutSeconds = Options.lockTimeoutSeconds;
    tbTable.BeforeRowWrite = Options.beforeWrite;
    tbTable.open();
    long long w = 1;
    const long long v = tbTable.rowCount();
    bool keysChecked = false;
    // The text columns to convert, in result order: the same for every row.
    std::vector<std::size_t> textColumns;
    for (std::size_t i = 0; i < tbTable.fields().size(); ++i) {
        const Field& field = tbTable.fields()[i];
        if (isText(field.type) && !(Options.excluded && Options.excluded(line, field.name)))
            textColumns.push_back(i);
    }
    while (!tbTable.eof()) {
        convertRow(textColumns);
        if (!Options.dryRun && tbTable.editing())
            writeRow(textColumns);
        if (Options.dryRun && rowChanged_ && !keysChecked) {
            tbTable.locateKeys();
            keysChecked = true;
        }
        reportChanges();
        if (!Options.dryRun)
            tbTable.settle();
        observer.rowDone(w, v, rowChanged_);
        observer.progress(progressPosition(w, v));
        ++w;
        tbTable.next();
    }
    tbTable.close();
}

void Converter::convertRow(const std::vector<std::size_t>& textColumns)
{
    rowChanged_ = false;
    changedFields_.clear();
    for (std::size_t i : textColumns)
        ConvertTableChar(tbTable.field(i));
}

// Posts the row. When the application changed the row since it was read,
// the row is read again, converted anew and written with the new values as
// its guard; a row that keeps changing stops the run.
void Converter::writeRow(const std::vector<std::size_t>& textColumns)
{
    for (int attempt = 1; tbTable.post() == WriteResult::Missed; ++attempt) {
        if (attempt == kWriteAttempts)
            throw EODBCExpress("Table \"" + tbTable.writeTable() + "\", row " + tbTable.keyText()
                               + ": read again by its key, the row held other values at each of "
                               + std::to_string(attempt)
                               + " attempts: another session kept changing it, or the key does not locate the row "
                                 "that was read (the row cannot be located). Nothing was written to it.");
        tbTable.reread();
        if (observer_)
            observer_->rowRetried();
        convertRow(textColumns);
        if (!tbTable.editing())
            return; // what the row holds now needs no change
    }
}

// The row's changed values, once its change is written (or, in a dry run,
// found): each field holds its value as read and its new one.
void Converter::reportChanges()
{
    if (!observer_)
        return;
    for (std::size_t i : changedFields_) {
        const Field& f = tbTable.field(i);
        const std::string& before = f.value;
        const std::string& after = f.newValue;
        if (f.wide) {
            observer_->valueChanged(f.name, narrow(tbTable.wideText(f, before)), narrow(tbTable.wideText(f, after)));
        } else {
            observer_->valueChanged(f.name, tbTable.shownText(f, before), tbTable.shownText(f, after));
        }
    }
}

std::vector<Field> Converter::describeTable(const std::string& line)
{
    tbTable.close();
    tbTable.setSql("SELECT * FROM " + text::delimited(line) + " WHERE 1 = 0");
    tbTable.TableLine = line;
    tbTable.open();
    std::vector<Field> columns = tbTable.fields();
    tbTable.close();
    return columns;
}

void Converter::ConvertTableChar(const std::string& name) { ConvertTableChar(tbTable.fieldByName(name)); }

void Converter::ConvertTableChar(Field& field)
{
    const CharMap& map = *map_;
    if (field.wide) {
        const std::u16string s = tbTable.readWideText(field);
        std::u16string t = map.convert(s);
        if (t != s && Options.convertText)
            keepWide(field.name, s, t);
        if (t == s)
            return;
        changed(field);
        if (!tbTable.editing())
            tbTable.edit();
        tbTable.writeWideText(field, t);
        return;
    }
    const std::string_view s = tbTable.textView(field);
    if (!map.changes(s))
        return;
    if (Options.convertText) {
        Options.convertText(field.name, s, converted_);
        if (converted_ == s)
            return; // the hook keeps every source character of the value
        changed(field);
        if (!tbTable.editing())
            tbTable.edit();
        tbTable.writeText(field, converted_);
        return;
    }
    changed(field);
    if (!tbTable.editing())
        tbTable.edit();
    tbTable.writeConverted(field, map);
}

void Converter::keepWide(const std::string& column, const std::u16string& s, std::u16string& t)
{
    const std::string narrowed = narrow(s);
    std::string out;
    Options.convertText(column, narrowed, out);
    for (std::size_t k = 0; k < t.size() && k < out.size(); ++k)
        if (out[k] == narrowed[k])
            t[k] = s[k];
}

void Converter::changed(const Field& field)
{
    rowChanged_ = true;
    changedFields_.push_back(static_cast<std::size_t>(&field - tbTable.fields().data()));
}

} // namespace cc::convert
