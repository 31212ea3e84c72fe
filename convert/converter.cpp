#include "convert/converter.h"

#include "convert/progress.h"
#include "convert/text_rules.h"
#include "errors/errors.h"
#include "errors/release.h"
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
        releaseError(e);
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
        observer.message("Napaka v nastavitvi konverzije !");
        throw EAbort();
    }
    useMap(FromChars, ToChars);

    tbTable.close();
    for (const auto& line : tableLines)
        convertTable(line, observer);
    observer.progress(100);
    observer.status("Popravljanje zaklju\xE8"
                    "eno");
}

void Converter::useMap(const std::string& from, const std::string& to) { map_ = std::make_unique<CharMap>(from, to); }

void Converter::convertTable(const std::string& line, RunObserver& observer)
{
    observer_ = &observer;
    observer.progress(0);
    observer.status(line);
    tbTable.close();
    tbTable.setSql("SELECT * FROM " + delimited(line));
    tbTable.TableLine = line;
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
        rowChanged_ = false;
        for (std::size_t i : textColumns)
            ConvertTableChar(tbTable.field(i));
        if (tbTable.editing())
            tbTable.post();
        if (Options.dryRun && rowChanged_ && !keysChecked) {
            tbTable.locateKeys();
            keysChecked = true;
        }
        observer.rowDone(w, v, rowChanged_);
        observer.progress(progressPosition(w, v));
        ++w;
        tbTable.next();
    }
    tbTable.close();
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
        changed(field.name, narrow(s), narrow(t));
        if (!Options.dryRun) {
            if (!tbTable.editing())
                tbTable.edit();
            tbTable.writeWideText(field, t);
        }
        return;
    }
    const std::string_view s = tbTable.textView(field);
    if (!map.changes(s))
        return;
    // Only changed values get this far; their copies reuse the run's room.
    original_.assign(s);
    if (Options.convertText) {
        Options.convertText(field.name, original_, converted_);
        if (converted_ == original_)
            return;
    } else {
        map.convertInto(s, converted_);
    }
    changed(field.name, original_, converted_);
    if (!Options.dryRun) {
        if (!tbTable.editing())
            tbTable.edit();
        tbTable.writeText(field, converted_);
    }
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

void Converter::changed(const std::string& column, const std::string& before, const std::string& after)
{
    rowChanged_ = true;
    if (observer_)
        observer_->valueChanged(column, before, after);
}

} // namespace cc::convert
