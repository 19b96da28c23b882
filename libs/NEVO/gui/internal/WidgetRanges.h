#pragma once
// The range handling the number elements share: spinners limit a value before taking it, and the
// toolkit's slider always starts at 0, so a sliding element keeps its own minimum and gives offsets.

namespace CEGUI {
class Slider;
class Spinner;
}  // namespace CEGUI

namespace nevo::gui::internal {

// Gives the slider the maximum (an offset, 0 at least) and the value limited to [0, maximum], in the
// order that never passes through a value outside either range: the slider reports at most one change.
void SetSliderRange(CEGUI::Slider* slider, double maximum, double value);

// Gives the spinner the value limited to its range first: a value that the spinner would limit to the
// one it shows raises nothing.
void SetSpinnerValue(CEGUI::Spinner* spinner, double value);

// Marks the toolkit's default context dirty so that the next frame draws the moved thumb.
void MarkGuiDirty();

}  // namespace nevo::gui::internal
