/*
 * Builds the sample header and rows the journal tests share, and writes and reads whole journal
 * files for them. Text given as UTF-8 literals is turned into Windows-1250 bytes by w1250, so the
 * tests carry the encoding a run carries. Values that must stay plain ASCII are kept as written.
 * writeJournal syncs after every row, and fileBytes returns a file's bytes unchanged.
 */
#include "tests/journal/journal_fixture.h"

#include "journal/writer.h"
#include "text/cp1250.h"

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <stdexcept>

namespace cc::test {

using namespace cc::journal;

namespace {

// Windows-1250 bytes of UTF-8 source text.
std::string w1250(const char* utf8) { return text::fromUtf8(utf8); }

} // namespace

Header sampleHeader()
{
    using namespace std::chrono;
    Header h;
    h.dataSource = w1250("Trelun Demo č");
    h.userName = w1250("Žiga");
    // Kept as plain ASCII bytes, with no conversion.
    h.from = "^@[]\\~`{}|";
    h.to = w1250("ČŽŠĆĐčžšćđ");
    h.started = sys_days(year(2026) / 12 / 14) + hours(10) + minutes(23) + seconds(7);
    h.program = "codeconvert-cli test";
    return h;
}

std::vector<RowRecord> sampleRows()
{
    // The third row has a key of two columns and a wide UTF-16 column beside text ones.
    return {
        {"partnerji",
         {{"id", textValue("1")}},
         {{"naziv", textValue("Kova~ d.o.o."), textValue(w1250("Kovač d.o.o."))},
          {"naslov", textValue("Pre{ernova 7"), textValue(w1250("Prešernova 7"))}}},
        {"partnerji", {{"id", textValue("2")}}, {{"naziv", textValue("@ELEZNINA"), textValue(w1250("ŽELEZNINA"))}}},
        {"artikli",
         {{"sifra", textValue("^A-1")}, {"skladisce", textValue("3")}},
         {{"sifra", textValue("^A-1"), textValue(w1250("ČA-1"))}, {"opis", wideValue(u"ko~a"), wideValue(u"koča")}}},
    };
}

void writeJournal(const std::filesystem::path& path, const Header& header, const std::vector<RowRecord>& rows)
{
    JournalWriter writer(path, header);
    for (const auto& row : rows) {
        writer.append(row);
        // Each row is flushed before the next is appended.
        writer.sync();
    }
}

std::string fileBytes(const std::filesystem::path& path)
{
    // Binary, so that line ends and high bytes come back exactly.
    std::ifstream in(path, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

} // namespace cc::test
