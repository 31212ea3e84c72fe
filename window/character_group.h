#pragma once
// One of the two group boxes of the character map: a caption per row
// ("Velike črke", "Male črke"), a letter caption above every box, and ten
// one-character boxes, upper-case row first, Č Ž Š Ć Đ from left to right.

#include "convert/charmap.h"

#include <QRect>

#include <array>

class QGroupBox;
class QLineEdit;
class QWidget;

namespace cc::window {

struct CharacterGroupDesign {
    const char* name;
    const char* caption; // UTF-8
    QRect geometry;
    const char* upperRowCaption; // object names of the row captions
    const char* lowerRowCaption;
    std::array<const char*, 10> letterCaptions; // object names, in box order
    std::array<const char*, 10> boxes;
    const convert::Boxes& defaults; // Windows-1250 bytes
};

struct CharacterGroup {
    QGroupBox* group = nullptr;
    std::array<QLineEdit*, 10> boxes{};
};

CharacterGroup makeCharacterGroup(QWidget* parent, const CharacterGroupDesign& design);

} // namespace cc::window
