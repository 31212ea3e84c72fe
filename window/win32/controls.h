#pragma once
// Making the window's controls from the design (window/form/design.h) with
// the standard controls: static labels, edit boxes, the editable drop-down
// list, the multi-line table list, buttons, group boxes and the common
// controls' progress bar. Positions are the design's pixels; a control in a
// group box is made a child of the window at the group box's offset (a
// group box only draws a frame: controls inside one would send it their
// notifications).

#include "window/form/design.h"

#include <windows.h>

namespace cc::window::win32 {

// The command identifier of the control at index i of the design.
inline int controlId(std::size_t i) { return 100 + static_cast<int>(i); }

HWND createControl(HWND window, HINSTANCE instance, const design::Control& c, int id);

} // namespace cc::window::win32
