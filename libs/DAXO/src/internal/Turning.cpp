/*
 * Rotates windows step by step and requests redraws of the default GUI context.
 */
#include "DAXO/src/internal/Turning.h"

#include <CEGUI/GUIContext.h>
#include <CEGUI/Quaternion.h>
#include <CEGUI/System.h>

namespace daxo::internal {

void TurnBy(CEGUI::Window& window, float seconds) {
    // A step of 0.016 seconds turns by 0.16 radians; successive steps add up because each builds
    // on the current rotation.
    const CEGUI::Quaternion turn = CEGUI::Quaternion::eulerAnglesRadians(0.0f, 0.0f, TURN_RATE * seconds);
    window.setRotation(window.getRotation() * turn);
}

void MarkGuiDirty() {
    CEGUI::System::getSingleton().getDefaultGUIContext().markAsDirty();
}

}  // namespace daxo::internal
