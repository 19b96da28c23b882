/*
 * Sets slider and spinner values already limited to their ranges, so that the widgets need not
 * correct them.
 */
#include "NEVO/gui/internal/WidgetRanges.h"

#include <algorithm>

#include <CEGUI/GUIContext.h>
#include <CEGUI/System.h>
#include <CEGUI/widgets/Slider.h>
#include <CEGUI/widgets/Spinner.h>

namespace nevo::gui::internal {

void SetSliderRange(CEGUI::Slider* slider, double maximum, double value)
{
    const float sliderMaximum = static_cast<float>(std::max(maximum, 0.0));
    const float limited = std::clamp(static_cast<float>(value), 0.0f, sliderMaximum);
    // Going from maximum 10 and value 8 to 5 and 3, the maximum first would force the value to 5
    // and then 3, two changes.
    if (sliderMaximum >= slider->getMaxValue()) {
        slider->setMaxValue(sliderMaximum);
        slider->setCurrentValue(limited);
    } else {
        slider->setCurrentValue(limited);
        slider->setMaxValue(sliderMaximum);
    }
}

void SetSpinnerValue(CEGUI::Spinner* spinner, double value)
{
    const double minimum = spinner->getMinimumValue();
    // std::clamp needs an upper bound not below the lower; a reversed range gives the minimum.
    spinner->setCurrentValue(std::clamp(value, minimum, std::max(minimum, spinner->getMaximumValue())));
}

void MarkGuiDirty()
{
    if (CEGUI::System* system = CEGUI::System::getSingletonPtr()) system->getDefaultGUIContext().markAsDirty();
}

}  // namespace nevo::gui::internal
