#pragma once
// A small icon showing the state of a task: nothing, a turning wait circle, a green check mark or a
// red cross. Layouts and hosts create it by the type name "DarkNevo/StatusIcon".

#include <cstdint>

#include <CEGUI/Window.h>

#include "daxo_export.h"

namespace daxo {

class DAXO_EXPORT StatusIcon : public CEGUI::Window {
public:
    enum Status : std::int32_t { None = 0, Waiting = 1, Success = 2, Failure = 3 };

    static const CEGUI::String WidgetTypeName;

    // Shows the look's defaults until the first SetStatus.
    StatusIcon(const CEGUI::String& type, const CEGUI::String& name);
    ~StatusIcon() override;

    // Sets the image and colour of the status; every status but waiting stands upright. A value
    // outside the four is stored and changes nothing else.
    void SetStatus(Status status);
    Status GetStatus() const;

    // While waiting, turns at 10 radians per second and asks the GUI for a redraw.
    void update(float elapsed) override;

private:
    void RotateSelf(float elapsed);

    Status status_ = None;
    // Seconds of turning not yet applied.
    float accumulatedTime_ = 0.0f;
};

}  // namespace daxo
