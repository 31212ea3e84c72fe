#pragma once
// The application title: the caption of the message boxes. The program sets
// none, so it follows from the program file's name.

#include <QString>

namespace cc::window {

// The file name without its directory and without everything from its first
// dot on; the first character unchanged, every further letter in lower case
// ("C:\\TOOLS\\TOOL.V2.EXE" gives "Tool").
QString titleFromProgramFile(const QString& path);

// The title of this process, from its executable's file.
QString applicationTitle();

} // namespace cc::window
