/*
 * Clamps a run's progress position into the bar's 0 to 100 range.
 */
#include "window/form/form_observer.h"

#include <algorithm>

namespace cc::window {

void FormObserver::progress(long long position)
{
    view_.setProgress(static_cast<int>(std::clamp(position, 0LL, 100LL)));
}

} // namespace cc::window
