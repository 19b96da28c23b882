#pragma once
// The debugger's shapes and message with their remaining seconds, and their per-frame expiry. Owned by
// nevo::Debugger; its gadgets add the shapes to every view and print the message.

#include <memory>
#include <string>
#include <vector>

#include "NEVO_DRAW/src/Renderer.h"
#include "NEVO_DRAW/src/Style.h"

namespace nevo::internal {

// One shape: shared by the scenes of every view. It is shown while its style is visible.
struct DebugObject {
    std::shared_ptr<draw::Renderer> renderer;
    std::shared_ptr<draw::Style> style;
    // Seconds left; the shape goes at the first update at which this is below 0.
    float lifetime = -1.0f;
    // Counting down, also while there is nothing to show (a line set without lines).
    bool active = false;
};

struct DebuggerState {
    // By index: the box, the sphere, the lines.
    enum ObjectIndex { BOX = 0, SPHERE = 1, LINES = 2 };

    std::vector<std::unique_ptr<DebugObject>> objects;
    std::string message;
    float messageLifetime = -1.0f;

    // Starts an object's countdown; it is shown when it has something to show.
    void Show(ObjectIndex index, float seconds, bool visible)
    {
        DebugObject& object = *objects[index];
        object.active = true;
        object.lifetime = seconds;
        object.style->visible = visible;
    }

    // One frame: hides what ran out and counts down the rest. True when something was hidden, so the
    // next frame must be drawn.
    bool Expire(float seconds)
    {
        bool changed = false;
        for (const auto& object : objects) {
            if (!object->active) {
                continue;
            }
            if (object->lifetime < 0.0f) {
                object->active = false;
                object->style->visible = false;
                changed = true;
            } else {
                object->lifetime -= seconds;
            }
        }
        if (!message.empty()) {
            if (messageLifetime < 0.0f) {
                message.clear();
                changed = true;
            } else {
                messageLifetime -= seconds;
            }
        }
        return changed;
    }
};

}  // namespace nevo::internal
