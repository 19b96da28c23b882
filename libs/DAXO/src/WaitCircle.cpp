/*
 * Turns the window at each toolkit update, but asks for a redraw only after enough time has
 * gathered, so very short frames do not each cause one.
 */
#include "DAXO/src/WaitCircle.h"

#include "DAXO/src/internal/Turning.h"

namespace daxo {

const CEGUI::String WaitCircle::WidgetTypeName = "WaitCircle";

WaitCircle::WaitCircle(const CEGUI::String& type, const CEGUI::String& name) : CEGUI::Window(type, name) {}

WaitCircle::~WaitCircle() = default;

void WaitCircle::update(float elapsed) {
    CEGUI::Window::update(elapsed);
    internal::TurnBy(*this, elapsed);
    // The turn is already applied; this time counts toward the redraw only.
    accumulatedTime_ += elapsed;
    if (accumulatedTime_ > internal::REDRAW_INTERVAL) {
        internal::MarkGuiDirty();
        accumulatedTime_ = 0.0f;
    }
}

}  // namespace daxo
