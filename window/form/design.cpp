/*
 * Describes every control of the main window as data. Each Control holds its object name, kind,
 * rectangle, text, font, parent group and whether it takes focus, and a character box also holds
 * its index in the map. build() appends the controls and uses addGroup to fill both character
 * groups with the same arrangement. controls() builds the list once and keeps it, and find() looks
 * up a control by its object name.
 */
#include "window/form/design.h"

#include <cstring>
#include <vector>

namespace cc::window::design {

namespace {

struct Group {
    const char* name;
    const char* caption;
    Rect rect;
    const char* upperRowCaption;
    const char* lowerRowCaption;
    const char* letterCaptions[10]; // in box order
    // Object names of the group's ten boxes, in box order. addGroup reads boxes[0] through
    // boxes[9].
    const char* const* boxes;
    // Index of the group's first box among the twenty map boxes: 0 for the source group and 10 for
    // the target group. Box k of a group is map box firstMapBox + k.
    int firstMapBox;
};

// Both group boxes hold the same arrangement: a caption per row, a letter
// caption above every box, upper-case row first, Č Ž Š Ć Đ left to right.
void addGroup(std::vector<Control>& out, const Group& g)
{
    constexpr int kCaptionLeft[] = {24, 56, 88, 120, 152};
    constexpr int kBoxLeft[] = {16, 48, 80, 112, 144};
    constexpr const char* kLetters[] = {"Č", "Ž", "Š", "Ć", "Đ", "č", "ž", "š", "ć", "đ"};
    // The group box has no parent. Every control that addGroup appends after it names the group as
    // its parent.
    out.push_back({g.name, Kind::GroupBox, g.rect, g.caption, kBold, nullptr, false});
    out.push_back({g.upperRowCaption, Kind::CentredLabel, {16, 24, 53, 13}, "Velike črke", kWindowFont, g.name, false});
    out.push_back({g.lowerRowCaption, Kind::CentredLabel, {16, 96, 47, 13}, "Male črke", kWindowFont, g.name, false});
    // For k = 6 (ž): the lower row, column 1, so the caption is at left 56 with top 112 and the
    // box at left 48 with top 136.
    for (int k = 0; k < 10; ++k) {
        const bool upper = k < 5;
        out.push_back({g.letterCaptions[k],
                       Kind::Label,
                       {kCaptionLeft[k % 5], upper ? 40 : 112, 0, 0},
                       kLetters[k],
                       kLetter,
                       g.name,
                       false});
        // The boxes start empty and take focus. Their last field is the map index, so the source
        // group's Ć box (k = 3) is map box 3 and the target group's is map box 13.
        out.push_back({g.boxes[k],
                       Kind::Edit,
                       {kBoxLeft[k % 5], upper ? 64 : 136, 25, 21},
                       "",
                       kWindowFont,
                       g.name,
                       true,
                       g.firstMapBox + k});
    }
}

std::vector<Control> build()
{
    std::vector<Control> c;
    c.push_back({"Button1", Kind::Button, {96, 400, 75, 25}, "Obdelaj", kWindowFont, nullptr, true});
    c.push_back({"bKonec", Kind::Button, {232, 400, 75, 25}, "Konec", kWindowFont, nullptr, true});
    c.push_back({"ProgressBar", Kind::ProgressBar, {8, 368, 409, 16}, "", kWindowFont, nullptr, false});
    addGroup(c,
             {"bConvertFrom",
              "Konverzija iz",
              {240, 8, 185, 169},
              "Label1",
              "Label14",
              {"Label3", "Label5", "Label6", "Label7", "Label8", "Label9", "Label10", "Label11", "Label12", "Label13"},
              kSourceBoxes,
              0});
    addGroup(c, {"GroupBox1",
                 "Konverzija v",
                 {240, 184, 185, 169},
                 "Label15",
                 "Label26",
                 {"Label16", "Label17", "Label18", "Label19", "Label20", "Label21", "Label22", "Label23", "Label24",
                  "Label25"},
                 kTargetBoxes,
                 10});
    c.push_back({"Label27", Kind::FixedLabel, {8, 7, 161, 13}, "Podatki Trelun", kWindowFont, nullptr, false});
    c.push_back({"fDataSource", Kind::DataSourceBox, {8, 23, 225, 21}, "", kWindowFont, nullptr, true});
    c.push_back({"Label28", Kind::Label, {8, 88, 65, 13}, "Ime strežnika:", kWindowFont, nullptr, false});
    c.push_back({"fServerName", Kind::Edit, {8, 104, 225, 21}, "", kWindowFont, nullptr, true});
    c.push_back({"Label29", Kind::Label, {8, 130, 94, 13}, "Ime baze podatkov:", kWindowFont, nullptr, false});
    c.push_back({"fDatabaseName", Kind::Edit, {8, 146, 225, 21}, "", kWindowFont, nullptr, true});
    // The password box comes before the user name box in the tab order,
    // although it lies below it.
    c.push_back({"Label30", Kind::Label, {8, 234, 30, 13}, "Geslo:", kWindowFont, nullptr, false});
    c.push_back({"fPassword", Kind::PasswordEdit, {8, 248, 225, 21}, "", kWindowFont, nullptr, true});
    c.push_back({"Label31", Kind::Label, {8, 192, 52, 13}, "Uporabnik:", kWindowFont, nullptr, false});
    c.push_back({"fUserName", Kind::Edit, {8, 208, 225, 21}, "sa", kWindowFont, nullptr, true});
    c.push_back({"Label2", Kind::RightLabel, {5, 336, 36, 13}, "Tabela:", kWindowFont, nullptr, false});
    c.push_back({"lStatus", Kind::StatusLabel, {48, 336, 185, 13}, "lStatus", kBold, nullptr, false});
    c.push_back({"Label32", Kind::FixedLabel, {432, 7, 161, 13}, "Tabele", kWindowFont, nullptr, false});
    c.push_back({"TableNames", Kind::TableList, {432, 24, 289, 401}, "", kWindowFont, nullptr, true});
    return c;
}

} // namespace

std::span<const Control> controls()
{
    // A function-local static: it is built on the first call only, so the span returned stays
    // valid for the rest of the program.
    static const std::vector<Control> all = build();
    return all;
}

const Control* find(const char* name)
{
    // A linear search with strcmp: the first control with that name wins, and a name not in the
    // list gives nullptr.
    for (const Control& c : controls())
        if (std::strcmp(c.name, name) == 0)
            return &c;
    return nullptr;
}

} // namespace cc::window::design
