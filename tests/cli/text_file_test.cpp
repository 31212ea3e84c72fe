// The runner's text files as Notepad saves them: "UTF-8", "UTF-8 with BOM"
// and "ANSI" (Windows-1250 bytes), for the tables file and the password file.

#include "cli/options.h"
#include "cli/password.h"
#include "cli/table_list.h"

#include "tests/support/temp_folder.h"

#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

namespace cc::cli {
namespace {

// "računi" in UTF-8 and in Windows-1250 ("ANSI" on a Slovenian Windows).
const std::string kUtf8Name = "ra\xC4\x8Duni";
const std::string kCp1250Name = "ra\xE8uni";
const std::string kBom = "\xEF\xBB\xBF";

struct FileCase {
    const char* saved;
    std::string file;
    std::string taken;   // what is read, in Windows-1250, when it is taken
    std::string refused; // the error, when it is refused
};

const std::vector<FileCase> kSaved = {
    {"UTF-8", kUtf8Name + "\r\n", kCp1250Name, ""},
    {"UTF-8 with BOM", kBom + kUtf8Name + "\r\n", kCp1250Name, ""},
    {"ANSI", kCp1250Name + "\r\n", "", "line 1 is not UTF-8 text (byte 3 is 0xE8): save the file as UTF-8"},
    {"ANSI after a BOM-less UTF-8 line", "a\r\n" + kCp1250Name, "", "line 2 is not UTF-8 text (byte 3 is 0xE8)"},
    {"a character Windows-1250 has not", "\xE4\xB8\xAD\n", "", "line 1: character U+4E2D"},
};

TEST(TextFiles, TheTablesFileAsNotepadSavesIt)
{
    for (const auto& c : kSaved) {
        SCOPED_TRACE(c.saved);
        try {
            const auto names = tableLines(c.file);
            EXPECT_EQ(c.refused, "") << "taken";
            EXPECT_EQ(names.back(), c.taken);
        } catch (const UsageError& e) {
            EXPECT_NE(c.refused, "") << e.what();
            EXPECT_NE(std::string(e.what()).find("--tables-file " + c.refused), std::string::npos) << e.what();
        }
    }
}

TEST(TextFiles, ThePasswordFileAsNotepadSavesItWithoutShowingTheSecret)
{
    const test::TempFolder dir;
    const std::string path = dir.file("password");
    for (const auto& c : kSaved) {
        SCOPED_TRACE(c.saved);
        if (c.refused.starts_with("line 2"))
            continue; // the password is the first line alone
        std::ofstream(path, std::ios::binary) << c.file;
        try {
            EXPECT_EQ(readPassword(path), c.taken);
            EXPECT_EQ(c.refused, "") << "taken";
        } catch (const UsageError& e) {
            const std::string message = e.what();
            EXPECT_NE(c.refused, "") << message;
            const bool notUtf8 = c.refused.find("not UTF-8") != std::string::npos;
            EXPECT_EQ(message,
                      notUtf8 ? "the password file is not UTF-8 text: save the file as UTF-8 (in Notepad: Save as, "
                                "Encoding UTF-8)"
                              : "the password holds a character that Windows-1250 cannot represent");
        }
    }
}

} // namespace
} // namespace cc::cli
