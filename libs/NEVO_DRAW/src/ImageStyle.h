#pragma once
// How an image looks in one view: filtering, fitting to the viewport, mirroring, shown channels and a
// per-channel colour transform. Paired with ImageRenderer and RasterRenderer.

#include <glm/glm.hpp>

#include "NEVO_DRAW/src/Style.h"
#include "nevo_draw_export.h"

namespace nevo::draw {

struct NEVO_DRAW_EXPORT ImageStyle : public Style {
    bool nearestFiltering = false;
    bool fitToViewport = true;
    // When fitting: one scale factor for both axes.
    bool keepAspectRatio = true;
    glm::bvec2 mirror{false, false};
    // Red, green, blue, alpha shown.
    glm::bvec4 channels{true, true, true, true};
    // Shown colour = texel * multiplier + offset, per channel.
    glm::vec4 colorOffset{0.0f};
    glm::vec4 colorMultiplier{1.0f};
    // Handed unchanged to the image program.
    bool programFlag = false;
    // Place and scale the image by the transform's position and scaling instead of centring it.
    bool useTransform = false;

    ImageStyle() = default;
    ImageStyle(const ImageStyle&) = default;
    ImageStyle& operator=(const ImageStyle&) = default;
    ~ImageStyle() override = default;

    // Base level, then version 2 and the fields, the flags first in the order fit, aspect, filtering.
    bool ReadFromStream(std::istream& stream) override;
    void WriteToStream(std::ostream& stream) override;
};

}  // namespace nevo::draw
