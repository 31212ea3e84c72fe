#pragma once
// The window as designed: every control with its name, kind, place, size,
// text and font, in the order the controls are created (which is their tab
// order). Positions are pixels for 96 pixels per inch, from the client area's
// top-left corner, or from the group box's for a control inside one. Each
// toolkit creates its controls from this table.

#include <span>
#include <string>

namespace cc::window::design {

enum class Kind {
    Label,        // sized to its text from the design's left edge
    RightLabel,   // sized to its text, keeping the design's right edge
    CentredLabel, // sized to its text, centred
    FixedLabel,   // the design's size whatever its text
    StatusLabel,  // fixed size, one line, cut without an ellipsis, "&" underlines
    DataSourceBox,
    Edit,
    PasswordEdit, // one "*" for every character
    GroupBox,
    ProgressBar, // 0 to 100
    Button,
    TableList, // multi-line, vertical scroll bar, no word wrap
};

struct Rect {
    int left, top, width, height;
};

struct Font {
    int pixels; // character height
    bool bold;
};

struct Control {
    const char* name;
    Kind kind;
    Rect rect;
    const char* text; // UTF-8
    Font font;
    const char* parent; // the group box holding it; nullptr: the window
    bool tabStop;
    // A character box: 0 to 9 the source boxes, 10 to 19 the target boxes,
    // whose initial texts are the map's defaults; -1 for any other control.
    int mapBox = -1;
};

inline constexpr const char* kCaption = "Code converter";
// The outer size, frame and caption bar included, and the place it opens at.
inline constexpr Rect kWindow{193, 108, 738, 459};
// Its client area with a 4-pixel frame and a 19-pixel caption bar.
inline constexpr int kClientWidth = 730;
inline constexpr int kClientHeight = 432;

inline constexpr Font kWindowFont{11, false};
inline constexpr Font kBold{11, true};
inline constexpr Font kLetter{13, true};
// The window font's face, and the stand-ins where it is missing (the
// Arial-metric faces first, as they come closest in width).
inline constexpr const char* kFaces[] = {"MS Sans Serif", "Microsoft Sans Serif", "Liberation Sans", "Arimo", "Arial"};

// Every control, in creation and tab order.
std::span<const Control> controls();

// A control by its name; nullptr when the window has none of that name.
const Control* find(const char* name);

// The twenty character boxes' names, upper-case row first.
inline constexpr const char* kSourceBoxes[]
    = {"ffVC", "ffVZ", "ffVS", "ffVMC", "ffVDZ", "ffMC", "ffMZ", "ffMS", "ffMMC", "ffMDZ"};
inline constexpr const char* kTargetBoxes[]
    = {"ftVC", "ftVZ", "ftVS", "ftVMC", "ftVDZ", "ftMC", "ftMZ", "ftMS", "ftMMC", "ftMDZ"};

} // namespace cc::window::design
