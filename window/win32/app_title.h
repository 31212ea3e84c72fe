#pragma once
// The application title, the caption of the message boxes: the program file's
// name without its directory and without everything from its first dot on,
// the first character unchanged and every further letter in lower case
// ("C:\TOOLS\TOOL.V2.EXE" gives "Tool").

#include <string>

namespace cc::window::win32 {

std::wstring titleFromProgramFile(std::wstring path);

// The title of this process, from its executable's file.
const std::wstring& applicationTitle();

} // namespace cc::window::win32
