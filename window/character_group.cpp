/*
 * Builds one group box of the character map with Qt: a bold group box placed where the design
 * says, two row captions, and ten letter captions, each above a one-character edit box. The boxes
 * start from the design's Windows-1250 defaults turned into Qt text, and the caller gets the group
 * and its ten boxes in box order.
 */
#include "window/character_group.h"

#include "window/controls.h"
#include "window/cp1250_text.h"
#include "window/fonts.h"

#include <QGroupBox>
#include <QLineEdit>

namespace cc::window {

namespace {

// Column k of a row: its letter caption and, below it, its box.
constexpr std::array<int, 5> kCaptionLeft{24, 56, 88, 120, 152};
// Each caption's left edge sits 8 pixels right of its box's, so column 0 puts Č at 24 over a box
// at 16. Columns are 32 pixels apart.
constexpr std::array<int, 5> kBoxLeft{16, 48, 80, 112, 144};

struct Row {
    int captionTop; // the row caption
    int lettersTop;
    int boxesTop;
};
constexpr Row kUpper{24, 40, 64};
constexpr Row kLower{96, 112, 136};

const std::array<const char*, 10> kLetters{"Č", "Ž", "Š", "Ć", "Đ", "č", "ž", "š", "ć", "đ"};

} // namespace

CharacterGroup makeCharacterGroup(QWidget* parent, const CharacterGroupDesign& design)
{
    CharacterGroup result;
    auto* group = new QGroupBox(QString::fromUtf8(design.caption), parent);
    group->setObjectName(QString::fromLatin1(design.name));
    group->setFont(sansSerif(11, true));
    group->setGeometry(design.geometry);
    result.group = group;

    const QFont regular = sansSerif(11);
    const QFont letter = sansSerif(13, true);
    textLabel(group, design.upperRowCaption, QStringLiteral("Velike \u010Drke"), QRect(16, kUpper.captionTop, 53, 13),
              regular, Qt::AlignHCenter);
    textLabel(group, design.lowerRowCaption, QStringLiteral("Male \u010Drke"), QRect(16, kLower.captionTop, 47, 13),
              regular, Qt::AlignHCenter);

    // k 0 to 4 fill the upper row and 5 to 9 the lower, each in column k % 5. For k = 7 (š):
    // column 2, caption at 88 with top 112, box at 80 with top 136.
    for (std::size_t k = 0; k < 10; ++k) {
        const Row& row = k < 5 ? kUpper : kLower;
        const std::size_t column = k % 5;
        textLabel(group, design.letterCaptions[k], QString::fromUtf8(kLetters[k]),
                  QRect(kCaptionLeft[column], row.lettersTop, 0, 0), letter);
        result.boxes[k] = editBox(group, design.boxes[k], fromCp1250(design.defaults[k]),
                                  QRect(kBoxLeft[column], row.boxesTop, 25, 21), regular);
    }
    return result;
}

} // namespace cc::window
