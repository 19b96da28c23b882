/*
 * Swaps image and colour when the status changes and, while waiting, turns the icon from the
 * toolkit's per-frame update. Elapsed time is collected until it passes the redraw interval, then
 * applied as one turn with one redraw request. Leaving the wait for another known status sets the
 * icon upright again.
 */
#include "DAXO/src/StatusIcon.h"

#include <CEGUI/Quaternion.h>

#include "DAXO/src/internal/Turning.h"

namespace daxo {

const CEGUI::String StatusIcon::WidgetTypeName = "DarkNevo/StatusIcon";

StatusIcon::StatusIcon(const CEGUI::String& type, const CEGUI::String& name) : CEGUI::Window(type, name) {}

StatusIcon::~StatusIcon() = default;

void StatusIcon::SetStatus(Status status) {
    // Setting None on a new icon stops here, so the look's own image stays.
    if (status == status_) {
        return;
    }
    status_ = status;
    switch (status) {
    case None:
        setProperty("Image", "");
        break;
    case Waiting:
        accumulatedTime_ = 0.0f;
        setProperty("Image", "DarkNevoImg/WaitCircle");
        setProperty("Color", "FFFFFFFF");
        return;
    case Success:
        setProperty("Image", "Icons18px/check");
        setProperty("Color", "FF11B252");
        break;
    case Failure:
        setProperty("Image", "Icons18px/close");
        setProperty("Color", "FFF23C50");
        break;
    default:
        return;
    }
    setRotation(CEGUI::Quaternion::IDENTITY);
}

StatusIcon::Status StatusIcon::GetStatus() const {
    return status_;
}

void StatusIcon::update(float elapsed) {
    CEGUI::Window::update(elapsed);
    if (status_ == Waiting) {
        RotateSelf(elapsed);
    }
}

void StatusIcon::RotateSelf(float elapsed) {
    accumulatedTime_ += elapsed;
    // With two updates of 0.0015 s the first only collects; the second reaches 0.003 and turns by
    // 0.03 radians.
    if (accumulatedTime_ > internal::REDRAW_INTERVAL) {
        internal::TurnBy(*this, accumulatedTime_);
        internal::MarkGuiDirty();
        accumulatedTime_ = 0.0f;
    }
}

}  // namespace daxo
