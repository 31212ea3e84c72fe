// The application title from the program file's name.

#include "window/qt/app_title.h"

#include <gtest/gtest.h>

namespace cc::window {
namespace {

TEST(ApplicationTitle, FileNameUpToItsFirstDotFurtherLettersInLowerCase)
{
    const struct {
        const char* path;
        const char* title;
    } cases[] = {
        {"TOOL.V2.EXE", "Tool"},
        {"C:\\Programi\\CODECONV.EXE", "Codeconv"},
        {"/usr/local/bin/codeconvert", "codeconvert"}, // the first character stays as it is
        {"build/CodeConvert", "Codeconvert"},
        {"xTOOL", "xtool"},
        {"/opt/\xC4\x8CRKE.exe", "\xC4\x8Crke"}, // ČRKE: national letters too
        {"/opt/v2.0/Tool", "Tool"},              // a dot in the directory does not count
        {".hidden", ""},
        {"/opt/", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(titleFromProgramFile(QString::fromUtf8(c.path)).toStdString(), c.title) << c.path;
}

} // namespace
} // namespace cc::window
