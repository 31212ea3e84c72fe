#include "convert/converter.h"

#include "convert/progress.h"
#include "convert/text_rules.h"
#include "errors/errors.h"
#include "errors/release.h"

namespace cc::convert {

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
    map_ = std::make_unique<CharMap>(FromChars, ToChars);

    tbTable.close();
    for (const auto& line : tableLines)
        runTable(line, observer);
    observer.progress(100);
    observer.status("Popravljanje zaklju\xE8" "eno");
}

void Converter::runTable(const std::string& line, RunObserver& observer)
{
    observer.progress(0);
    observer.status(line);
    tbTable.setSql("SELECT * FROM " + delimited(line));
    tbTable.TableLine = line;
    tbTable.open();
    long long w = 1;
    const long long v = tbTable.rowCount();
    while (!tbTable.eof()) {
        for (const auto& field : tbTable.fields())
            if (isText(field.type))
                ConvertTableChar(field.name);
        if (tbTable.editing())
            tbTable.post();
        observer.progress(progressPosition(w, v));
        ++w;
        tbTable.next();
    }
    tbTable.close();
}

void Converter::ConvertTableChar(const std::string& name)
{
    const CharMap& map = *map_;
    Field& field = tbTable.fieldByName(name);
    if (field.wide) {
        const std::u16string s = tbTable.readWideText(name);
        std::u16string t = map.convert(s);
        if (t == s)
            return;
        if (!tbTable.editing())
            tbTable.edit();
        tbTable.writeWideText(name, t);
        return;
    }
    const std::string s = tbTable.readText(name);
    std::string t = map.convert(s);
    if (t == s)
        return;
    if (!tbTable.editing())
        tbTable.edit();
    tbTable.writeText(name, t);
}

} // namespace cc::convert
