// Which Windows-1250 letters each encoding holds, checked against glibc's
// iconv as the independent reference (a conversion that fails, or that only
// succeeds by transliterating, means the encoding lacks the character).
#include "text/repertoire.h"

#include "text/cp1250.h"

#include <gtest/gtest.h>
#include <iconv.h>

#include <string>

namespace {

using namespace cc::text;

// Whether iconv converts the Windows-1250 byte into `encoding` exactly.
bool iconvHolds(const char* encoding, unsigned char byte)
{
    iconv_t cd = iconv_open(encoding, "CP1250");
    EXPECT_NE(cd, reinterpret_cast<iconv_t>(-1)) << encoding;
    char in[1] = {static_cast<char>(byte)};
    char out[8];
    char* inp = in;
    char* outp = out;
    std::size_t inLeft = 1, outLeft = sizeof out;
    const bool ok = iconv(cd, &inp, &inLeft, &outp, &outLeft) != static_cast<std::size_t>(-1);
    iconv_close(cd);
    return ok;
}

struct Encoding {
    Repertoire repertoire;
    const char* iconvName;
};

TEST(Repertoire, HoldsWhatIconvConvertsForEveryWindows1250Character)
{
    for (const Encoding& e : {Encoding{Repertoire::Latin2, "ISO-8859-2"}, Encoding{Repertoire::Windows1252, "CP1252"},
                              Encoding{Repertoire::Latin1, "ISO-8859-1"}, Encoding{Repertoire::Windows1250, "CP1250"}})
        for (int b = 0xA0; b <= 0xFF; ++b) // the letters and signs; C1 controls aside
            EXPECT_EQ(holds(e.repertoire, toUnicode(static_cast<unsigned char>(b))),
                      iconvHolds(e.iconvName, static_cast<unsigned char>(b)))
                << e.iconvName << " byte " << b;
    // 0x80 to 0x9F: the signs Windows-1250 defines there (€ ‚ „ … † ‡ ‰ Š ‹ Ś Ť Ž Ź ‘ ’ “ ” • – — ™ š › ś ť ž ź).
    for (const Encoding& e : {Encoding{Repertoire::Latin2, "ISO-8859-2"}, Encoding{Repertoire::Windows1252, "CP1252"},
                              Encoding{Repertoire::Latin1, "ISO-8859-1"}})
        for (int b = 0x80; b <= 0x9F; ++b) {
            const char32_t c = toUnicode(static_cast<unsigned char>(b));
            if (c < 0xA0)
                continue; // undefined in Windows-1250: no letter a map writes
            EXPECT_EQ(holds(e.repertoire, c), iconvHolds(e.iconvName, static_cast<unsigned char>(b)))
                << e.iconvName << " byte " << b;
        }
}

TEST(Repertoire, NamesTheLettersOfTheDefaultMapThatAreLost)
{
    const std::string letters = "\xC8\x8E\x8A\xC6\xD0\xE8\x9E\x9A\xE6\xF0"; // Č Ž Š Ć Đ č ž š ć đ
    struct Case {
        Repertoire repertoire;
        std::string lost;
    };
    for (const Case& c : {
             Case{Repertoire::Everything, ""},
             Case{Repertoire::NotChecked, ""},
             Case{Repertoire::Windows1250, ""},
             Case{Repertoire::Latin2, ""},
             Case{Repertoire::Windows1252, "\xC8\xC6\xD0\xE8\xE6\xF0"}, // Č Ć Đ č ć đ
             Case{Repertoire::Latin1, letters},
             Case{Repertoire::AsciiOnly, letters},
         })
        EXPECT_EQ(lettersNotHeld(c.repertoire, letters), c.lost) << static_cast<int>(c.repertoire);
    // The euro sign, once however often it comes; ASCII always survives.
    EXPECT_EQ(lettersNotHeld(Repertoire::Latin2, "a\x80\xE8\x80"), "\x80");
    EXPECT_EQ(lettersNotHeld(Repertoire::AsciiOnly, "abc"), "");
}

} // namespace
