#pragma once
// The status label: one line from the left edge, cut at the label's width
// without an ellipsis; "&" underlines the character after it and "&&" draws
// one "&" (a plain label shows "&" as it is unless it has a buddy).

#include <QLabel>

namespace cc::window {

class StatusLabel : public QLabel {
    Q_OBJECT
public:
    using QLabel::QLabel;

    // The drawing flags, for whoever needs to measure the label's text.
    static constexpr int kTextFlags = Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine | Qt::TextShowMnemonic;

protected:
    void paintEvent(QPaintEvent* event) override;
};

} // namespace cc::window
