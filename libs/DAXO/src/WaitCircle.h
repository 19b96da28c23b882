#pragma once
// A wait circle that turns from its creation to its destruction, asking the GUI for redraws while it
// turns. Layouts and hosts create it by the skin's type name "DarkNevo/WaitCircle".

#include <CEGUI/Window.h>

#include "daxo_export.h"

namespace daxo {

class DAXO_EXPORT WaitCircle : public CEGUI::Window {
public:
    static const CEGUI::String WidgetTypeName;

    WaitCircle(const CEGUI::String& type, const CEGUI::String& name);
    ~WaitCircle() override;

    // Turns by 10 radians per second of elapsed time at every update; marks the GUI dirty once more
    // than 2 milliseconds have gone by since it last did.
    void update(float elapsed) override;

private:
    float accumulatedTime_ = 0.0f;
};

}  // namespace daxo
