#pragma once
// What a run shows in the window: the status label and the progress bar,
// each redrawn at once, and the plain message box.

#include "convert/run_observer.h"
#include "window/form/form_view.h"

namespace cc::window {

class FormObserver : public convert::RunObserver {
public:
    explicit FormObserver(FormView& view) : view_(view) {}

    void status(const std::string& text) override { view_.setStatus(text); }
    // The bar runs from 0 to 100; a position above 100 (a table that yields
    // more rows than its count said) shows a full bar.
    void progress(long long position) override;
    void message(const std::string& text) override { view_.showPlainMessage(text); }

private:
    FormView& view_;
};

} // namespace cc::window
