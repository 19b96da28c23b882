#pragma once
// Line-by-line status text in the top-left corner, each line 15 pixels below the previous one.
// Debug and status displays print through it into a text renderer.

#include <string>

#include <glm/vec2.hpp>

#include "nevo_draw_export.h"

namespace nevo::draw {

class TextRenderer;

class NEVO_DRAW_EXPORT TextPrinter {
public:
    // Sets the renderer's alignment to TOP_LEFT; the renderer is not owned.
    explicit TextPrinter(TextRenderer* renderer);

    // One grey line.
    void PrintStr(const std::string& text);
    // "label : true" in green or "label : false" in red.
    void PrintBool(const std::string& label, bool value);

private:
    void NewLine();
    glm::vec2 GetCurrentLineOrigin() const;

    float lineY = 10.0f;
    TextRenderer* renderer;
};

}  // namespace nevo::draw
