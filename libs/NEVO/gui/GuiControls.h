#pragma once
// The control groups several gadgets share in their settings panels: the channels of a colour, the
// lighting of a material and the choice of a colour map. Geometry, mesh and point cloud gadgets call them.

#include "NEVO/gui/GuiGenerator.h"
#include "nevo_export.h"

namespace zolt {
struct Color3f;
}

namespace nevo::shader {
struct Material;
}

namespace nevo {

// "Red", "Green" and "Blue" sliders from 0 to 1, each linked to its channel.
NEVO_EXPORT void AddGuiColor(GuiGenerator& generator, zolt::Color3f& color);

// The colour rows (when withColor), then "Use lighting", and "Metallic", "Specular" and "Shininess",
// which show only while lighting is on.
NEVO_EXPORT void AddGuiMaterial(GuiGenerator& generator, shader::Material& material, bool withColor);

// A "Color map" drop-down with every map but the bright colorful one, each item holding its
// zolt::ColorMap value; the caller links it to its field and subscribes what recomputes the colours.
NEVO_EXPORT gui::Droplist* AddGuiColorMap(GuiGenerator& generator);

}  // namespace nevo
