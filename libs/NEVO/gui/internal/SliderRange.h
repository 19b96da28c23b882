#pragma once
// The range arithmetic the sliding elements share: the toolkit's slider always starts at 0, so an
// element keeps its own minimum and gives the slider offsets from it.

namespace CEGUI {
class Slider;
}

namespace nevo::gui::internal {

// Gives the slider the maximum (an offset, 0 at least) and the value limited to [0, maximum], in the
// order that never passes through a value outside either range: the slider reports at most one change.
void SetSliderRange(CEGUI::Slider* slider, double maximum, double value);

// Marks the toolkit's default context dirty so that the next frame draws the moved thumb.
void MarkGuiDirty();

}  // namespace nevo::gui::internal
