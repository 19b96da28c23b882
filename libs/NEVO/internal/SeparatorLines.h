#pragma once
// The lines between the views: their vertices from the view looks and their drawing over the frame.
// The engine builds them at start-up and draws them after the GUI in every drawn frame.

#include <memory>
#include <vector>

#include <glm/vec2.hpp>

#include "NEVO/ViewareaLook.h"

namespace qor {
class ArrayObject;
class ProgramList;
}  // namespace qor

namespace nevo::internal {

// Four lines per view (top, left, bottom, right), in fractions of the window with y downwards; the
// pixel offsets of the looks are not used.
std::vector<glm::vec2> SeparatorLineVertices(const std::vector<ViewareaLook>& views);

// Needs the context current; null when there is no view.
std::shared_ptr<qor::ArrayObject> BuildSeparatorLineArray(const std::vector<ViewareaLook>& views);

// Sets the GL viewport to the whole window.
void SetWindowViewport(unsigned int width, unsigned int height);

// Draws the lines into the window's frame buffer with the program "LINE_SHADER", without depth test.
void DrawSeparatorLines(const qor::ProgramList& programs, const qor::ArrayObject& lines, unsigned int width,
                        unsigned int height);

}  // namespace nevo::internal
