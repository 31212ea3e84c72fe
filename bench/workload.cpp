#include "bench/workload.h"

#include <algorithm>
#include <stdexcept>

namespace cc::bench {

namespace {

std::string literal(const std::string& text)
{
    std::string out = "'";
    for (char c : text)
        out += c == '\'' ? std::string("''") : std::string(1, c);
    return out + "'";
}

// One of the texts, chosen by an integer expression from 0 to texts.size() - 1.
std::string pick(const std::string& index, const std::vector<std::string>& texts)
{
    std::string out = "CASE " + index;
    for (std::size_t n = 0; n < texts.size(); ++n)
        out += " WHEN " + std::to_string(n) + " THEN " + literal(texts[n]);
    return out + " END";
}

std::string columnsDefinition(const Engine& engine)
{
    // "int primary key" on SQLite keeps the key a real column; "integer
    // primary key" would make it the rowid. PostgreSQL's autovacuum would
    // start on a table at a random moment of a timed run (it counts the
    // updates): the benchmark times the conversion, not that.
    return std::string("(id ") + (engine.pg ? "integer" : "int")
           + " PRIMARY KEY, naziv varchar(60), kraj varchar(40), posta char(10), opomba text, "
             "znesek numeric(12,2), cas timestamp, priloga "
           + (engine.pg ? "bytea) WITH (autovacuum_enabled = off)" : "blob)");
}

// `text` repeated `times` times (SQLite has no repeat()).
std::string repeated(const Engine& engine, const std::string& text, const std::string& times)
{
    if (engine.pg)
        return "repeat(" + text + ", " + times + ")";
    return "replace(hex(zeroblob(" + times + ")), '00', " + text + ")";
}

// The row numbers 1..rows as column i, and y: whether row i holds YUSCII
// (yusciiRowCount counts them the same way). (i * 37) % 100 runs through
// every remainder once in each hundred rows.
std::string numbers(const Engine& engine, long long rows, int sharePercent)
{
    const std::string y = "((i * 37) % 100) < " + std::to_string(sharePercent) + " AS y";
    if (engine.pg)
        return "SELECT i, " + y + " FROM generate_series(1, " + std::to_string(rows) + ") AS s(i)";
    return "WITH RECURSIVE s(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM s WHERE i < " + std::to_string(rows)
           + ") SELECT i, " + y + " FROM s";
}

} // namespace

long long yusciiRowCount(long long rows, int sharePercent)
{
    long long count = 0;
    for (long long i = 1; i <= rows; ++i)
        count += (i * 37) % 100 < sharePercent ? 1 : 0;
    return count;
}

const WorkloadTexts& workloadTexts()
{
    // Between them the names hold all ten YUSCII characters.
    static const WorkloadTexts texts = {
        {"Kova~ d.o.o.", "Mesarija ^ampa", "@ELEZNINA Novak", "Novak Ga{per s.p.", "`ivila Pomurje d.d.",
         "\\URO KNE@EVI] s.p.", "^evljarstvo [u{tar", "Pekarna \\urovi}", "Me|a gradnje d.o.o.", "Mizarstvo Kne`evi]"},
        {"Novak d.o.o.", "Kmetija Zupan", "Trgovina Horvat", "Avtoservis Krajnc", "Gostilna Potocnik", "Mlinar s.p.",
         "Tiskarna Kolar", "Elektro Vidmar"},
        {"[kofja Loka", "Ko~evje", "Dom`ale", "^rnomelj", "Ptuj", "Ljubljana", "@alec", "Kr{ko"},
        {"Ljubljana", "Maribor", "Celje", "Kranj", "Koper", "Ptuj", "Novo mesto"},
        {"^", "@", "[", "]", "\\", "~", "`", "{", "}", "|"},
        "Dostava ~evljev in mle~nih izdelkov v Ko~evje, pla~ilo po povzetju. ",
        "Dostava blaga v skladisce, placilo v tridesetih dneh po prejemu racuna. ",
    };
    return texts;
}

namespace {

std::string rowValues(const Engine& engine)
{
    const WorkloadTexts& t = workloadTexts();
    const auto& [yusciiNames, plainNames, yusciiPlaces, plainPlaces, yusciiChars, yusciiNoteText, plainNoteText] = t;
    const std::string yusciiNote = literal(yusciiNoteText);
    const std::string plainNote = literal(plainNoteText);

    const std::string naziv
        = "CASE WHEN y THEN " + pick("i % 10", yusciiNames) + " ELSE " + pick("i % 8", plainNames) + " END || ' ' || i";
    const std::string kraj = "CASE WHEN y THEN " + pick("(i / 7) % 8", yusciiPlaces) + " ELSE "
                             + pick("(i / 7) % 7", plainPlaces) + " END";
    // Short values: PostgreSQL pads them to ten, SQLite keeps them as they are.
    const std::string posta
        = "'SI-' || CASE WHEN y THEN " + pick("i % 10", yusciiChars) + " ELSE '' END || (1000 + i % 9000)";
    // Mostly a few hundred bytes, one row in 97 a few KB, one in 4999 over
    // 32 KB (read and written in pieces); some NULLs.
    const std::string opomba = "CASE WHEN i % 23 = 5 THEN NULL ELSE "
                               + repeated(engine, "CASE WHEN y THEN " + yusciiNote + " ELSE " + plainNote + " END",
                                          "CASE WHEN i % 4999 = 0 THEN 600 WHEN i % 97 = 0 THEN 35 ELSE 1 + i % 4 END")
                               + " || '#' || i END";
    const std::string znesek = "CASE WHEN i % 17 = 0 THEN NULL ELSE (((i % 100000) * 7919) % 10000000) / 100.0 END";
    // Whole seconds, and milliseconds in every third row.
    const std::string cas
        = engine.pg
              ? "CASE WHEN i % 19 = 0 THEN NULL ELSE timestamp '2003-01-01 00:00:00' + (i * 37) * interval '1 second'"
                " + CASE WHEN i % 3 = 0 THEN (i % 1000) * interval '1 millisecond' ELSE interval '0' END END"
              : "CASE WHEN i % 19 = 0 THEN NULL WHEN i % 3 = 0 THEN"
                " strftime('%Y-%m-%d %H:%M:%f', '2003-01-01 00:00:00', '+' || (i * 37) || ' seconds',"
                " '+' || ((i % 1000) / 1000.0) || ' seconds')"
                " ELSE datetime('2003-01-01 00:00:00', '+' || (i * 37) || ' seconds') END";
    const std::string priloga
        = engine.pg ? "CASE WHEN i % 4999 = 0 THEN decode(repeat('5e407e7c00ff0d0a', 6000), 'hex')"
                      " WHEN i % 4 = 0 THEN NULL"
                      " WHEN i % 4 = 1 THEN decode('5e405b5d5c7e607b7d7c00ff0d0a', 'hex')"
                      " WHEN i % 4 = 2 THEN convert_to('bin-' || i, 'WIN1250')"
                      " ELSE decode(md5(i::text), 'hex') END"
                    : "CASE WHEN i % 4999 = 0 THEN CAST(replace(hex(zeroblob(5000)), '00', '^@[]\\~`{}|') AS blob)"
                      " WHEN i % 4 = 0 THEN NULL"
                      " WHEN i % 4 = 1 THEN X'5E405B5D5C7E607B7D7C00FF0D0A'"
                      " WHEN i % 4 = 2 THEN CAST('bin-' || i AS blob)"
                      " ELSE CAST(printf('%016x', i * 2654435761) AS blob) END";
    return "i, " + naziv + ", " + kraj + ", " + posta + ", " + opomba + ", " + znesek + ", " + cas + ", " + priloga;
}

// The long value's text and what the map makes of it, 8 bytes each.
const std::string kLongPiece = "Ko~evje ";
const std::string kLongPieceConverted = "Ko\xE8"
                                        "evje ";

// A shape's value as SQL: a head, a piece repeated, a middle piece repeated
// as often, and a tail.
struct Shape {
    std::string name, head, piece, middle, tail;
};

const std::vector<Shape>& shapes()
{
    static const std::vector<Shape> list = {
        {"yuscii", "", kLongPiece, "", ""},
        {"json", "[", "{\"kraj\":\"Ko~evje\",\"n\":[1,2],\"ok\":true},", "", "{}]"},
        {"markup", "<div>", "<p class=\"k\">Ko~evje</p> ", "", "</div>"},
        {"nested", "", "<b>Ko~evje ", "</b>", ""},
    };
    return list;
}

} // namespace

const std::vector<std::string>& longValueShapes()
{
    static const std::vector<std::string> names = [] {
        std::vector<std::string> out;
        for (const auto& s : shapes())
            out.push_back(s.name);
        return out;
    }();
    return names;
}

void mapInPlace(std::string& text)
{
    for (char& c : text)
        if (const auto at = kMapFrom.find(c); at != std::string::npos)
            c = kMapTo[at];
}

const std::vector<std::string>& textColumns()
{
    static const std::vector<std::string> names = {"naziv", "kraj", "posta", "opomba"};
    return names;
}

void dropTable(Link& link, const std::string& table) { link.exec("DROP TABLE IF EXISTS " + table); }

void makeWorkload(Link& link, const Engine& engine, const std::string& table, long long rows, int sharePercent)
{
    dropTable(link, table);
    link.exec("CREATE TABLE " + table + " " + columnsDefinition(engine));
    link.exec("INSERT INTO " + table + " SELECT " + rowValues(engine) + " FROM (" + numbers(engine, rows, sharePercent)
              + ") AS g");
}

void copyTable(Link& link, const Engine& engine, const std::string& from, const std::string& to)
{
    dropTable(link, to);
    link.exec("CREATE TABLE " + to + " " + columnsDefinition(engine));
    link.exec("INSERT INTO " + to + " SELECT * FROM " + from);
    // Every method then reads a table in the same state: PostgreSQL's first
    // read of new rows would otherwise also mark them (and write the pages).
    if (engine.pg)
        link.exec("VACUUM ANALYZE " + to);
}

void makeLongValue(Link& link, const Engine& engine, const std::string& table, long long bytes,
                   const std::string& shape)
{
    const auto s = std::find_if(shapes().begin(), shapes().end(), [&](const Shape& x) { return x.name == shape; });
    if (s == shapes().end())
        throw std::invalid_argument("no long value of the shape \"" + shape + "\"");
    dropTable(link, table);
    link.exec("CREATE TABLE " + table + " (id " + (engine.pg ? "integer" : "int") + " PRIMARY KEY, opomba text)"
              + (engine.pg ? " WITH (autovacuum_enabled = off)" : ""));
    const std::string times = std::to_string(bytes / static_cast<long long>(s->piece.size() + s->middle.size()));
    std::string value = literal(s->head) + " || " + repeated(engine, literal(s->piece), times);
    if (!s->middle.empty())
        value += " || " + repeated(engine, literal(s->middle), times);
    link.exec("INSERT INTO " + table + " VALUES (1, " + value + " || " + literal(s->tail) + ")");
}

bool longValueConverted(Link& link, const Engine& engine, const std::string& table, long long bytes)
{
    const std::string times = std::to_string(bytes / static_cast<long long>(kLongPiece.size()));
    return link.scalar("SELECT CASE WHEN opomba = " + repeated(engine, literal(kLongPieceConverted), times)
                       + " THEN 'yes' ELSE 'no' END FROM " + table + " WHERE id = 1")
           == "yes";
}

} // namespace cc::bench
