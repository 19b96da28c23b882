/*
 * Adds ready-made groups of rows to a generator for a colour, a material and the choice of a
 * colour map. The rows are linked to the caller's own fields by address, so the colour or material
 * passed in must outlive them. The colour map list is handed back unlinked, for the caller to link
 * or subscribe to.
 */
#include "NEVO/gui/GuiControls.h"

#include <string>
#include <utility>
#include <vector>

#include "NEVO_DRAW/src/shader/Material.h"
#include "ZOLT/src/Color.h"
#include "ZOLT/src/ColorMap.h"

namespace nevo {

namespace {
// Five steps cross a channel's range of 0 to 1.
const float CHANNEL_STEP = 0.2f;
const float MIN_SHININESS = 1.0f;
const float MAX_SHININESS = 512.0f;

// The enum's number becomes the item's value, so what the droplist returns casts back to
// zolt::ColorMap and the items can be listed in any order.
std::pair<std::string, int> Item(const char* text, zolt::ColorMap map)
{
    return {text, static_cast<int>(map)};
}
}  // namespace

void AddGuiColor(GuiGenerator& generator, zolt::Color3f& color)
{
    // The array is local, but its pointers lead into the caller's colour, so the links stay valid
    // after the return.
    const std::pair<const char*, float*> channels[] = {{"Red", &color.r}, {"Green", &color.g}, {"Blue", &color.b}};
    for (const auto& [label, channel] : channels) {
        // The range first, so that linking shows the channel within it.
        generator.AddSlidingFloat(label)->SetMinMax(0.0f, 1.0f)->SetLink(channel)->SetStep(CHANNEL_STEP);
    }
}

void AddGuiMaterial(GuiGenerator& generator, shader::Material& material, bool withColor)
{
    // Without the colour rows, the lighting switch comes first; the three rows after it are shown
    // only while that switch is on.
    if (withColor) AddGuiColor(generator, material.color);
    generator.AddCheckbox("Use lighting")->SetLink(&material.useLighting);
    generator.AddCheckbox("Metallic")
        ->SetLink(&material.metallic)
        ->SetConditionBool(&material.useLighting, BoolFunc::IsTrue);
    generator.AddSlidingFloat("Specular")
        ->SetLink(&material.specular)
        ->SetConditionBool(&material.useLighting, BoolFunc::IsTrue);
    generator.AddNumericFloat("Shininess")
        ->SetMinMax(MIN_SHININESS, MAX_SHININESS)
        ->SetLink(&material.shininess)
        ->SetConditionBool(&material.useLighting, BoolFunc::IsTrue);
}

gui::Droplist* AddGuiColorMap(GuiGenerator& generator)
{
    gui::Droplist* droplist = generator.AddDroplist("Color map");
    droplist->AddItems({Item("Gray scale", zolt::ColorMap::GrayScale), Item("Rainbow", zolt::ColorMap::Rainbow),
                        Item("Blue To Red", zolt::ColorMap::BlueToRed),
                        Item("Red To Green", zolt::ColorMap::RedToGreen), Item("Thermal", zolt::ColorMap::Thermal),
                        Item("Colorful", zolt::ColorMap::Colorful), Item("Scattered", zolt::ColorMap::Scattered)});
    return droplist;
}

}  // namespace nevo
