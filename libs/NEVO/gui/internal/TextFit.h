#pragma once
// How a text and a label column fit the pixels a widget gives them: a title too long for its header is
// shortened with an ellipsis, a panel's label column takes its longest label. The panels and the GUI
// generator measure with the toolkit's fonts and lay out by these.

#include <functional>

#include <CEGUI/String.h>

namespace nevo::gui::internal {

// The pixel width of a text in the font it is drawn with.
using TextExtent = std::function<float(const CEGUI::String&)>;

// The text whole when it fits in `room` pixels; otherwise its longest head that fits with the ellipsis
// after it, cut between code points and without the spaces before the cut; the ellipsis alone when not
// even the first character fits beside it.
CEGUI::String ShortenToFit(const CEGUI::String& text, float room, const CEGUI::String& ellipsis,
                           const TextExtent& extent);

// A control beside a label keeps at least this many pixels (a spinner's arrows and a few digits).
constexpr float SMALLEST_LABELLED_CONTROL = 60.0f;

// The label column of a row `rowWidth` pixels wide whose panel's longest label needs `wanted` pixels:
// as wanted, but leaving the control beside it its smallest width while the row has room for that.
float LabelColumnWidth(float wanted, float rowWidth);

}  // namespace nevo::gui::internal
